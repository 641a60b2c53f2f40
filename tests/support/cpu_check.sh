#!/usr/bin/env bash
# Runs one ctest entry's command and compares the CPU seconds it took (user + system, its children's
# too) with the figure its time limit is sized from, so that a figure left behind by tests added since
# it was measured is named by the run that shows it, long before the limit itself is reached on a busy
# machine.
#   usage: cpu_check.sh NAME FIGURE TOLERANCE COMMAND [ARG...]
# An entry that took more than TOLERANCE times FIGURE seconds and 5 more (a small entry's start-up,
# with the sanitizers, is a few seconds of its own; VUZ_CPU_CHECK_SLACK) is named on a "cpu-check-past:"
# line, which tests/support/cpu_summary.sh gathers at the end of the run; the entry still passes, as
# the same entry takes more CPU seconds on slower cores than the ones its figure was measured on, and a
# slower machine is no fault of the tests. CPU time itself grows on a machine busy with other work (the
# cores' shared caches and hyperthreads: about 1.9 times at a load of three times the cores), so an
# entry is judged only where the load average stayed at most one and a half times the cores while it
# ran; above that it says it was not judged.
# The entry's own exit status is always kept.
set -u
name=$1 figure=$2 tolerance=$3
shift 3

# The load average's file (a test of this script names a file of its own).
loadavg=${VUZ_CPU_CHECK_LOADAVG:-/proc/loadavg}
cores=$(nproc 2>/dev/null || echo 1)
load_start=$(cut -d" " -f1 "$loadavg" 2>/dev/null || echo 0)

"$@"
rc=$?
[ "$rc" = 0 ] || exit "$rc"

load_end=$(cut -d" " -f1 "$loadavg" 2>/dev/null || echo 0)
# The second line of `times` is the user and system time of every child waited for, their own
# children's included: the command's whole tree. It is read in this shell (a pipe or a command
# substitution would run it in a child of its own, which has waited for nothing).
times_file=$(mktemp)
times > "$times_file"
cpu=$(awk 'NR == 2 {
    n = split($0, f, " ")
    s = 0
    for (i = 1; i <= n; i++) {
        split(f[i], p, "m"); sub("s", "", p[2]); s += p[1] * 60 + p[2]
    }
    printf "%.1f", s
}' "$times_file")
rm -f "$times_file"

verdict=$(awk -v cpu="$cpu" -v figure="$figure" -v tol="$tolerance" -v cores="$cores" \
              -v slack="${VUZ_CPU_CHECK_SLACK:-5}" -v l0="$load_start" -v l1="$load_end" 'BEGIN {
    busy = (l0 > cores * 1.5 || l1 > cores * 1.5)
    if (cpu <= figure * tol + slack) print "ok"
    else if (busy) print "busy"
    else print "over"
}')
# One line for every entry, kept in ctest's log (Testing/Temporary/LastTest.log): new figures are read
# from there.
echo "cpu-check: $name took $cpu CPU seconds, figure $figure (load $load_start, then $load_end, on $cores cores)"
case $verdict in
    over)
        echo "cpu-check-past: $name took $cpu CPU seconds, more than $tolerance times its figure of $figure" ;;
    busy)
        echo "$name took $cpu CPU seconds against a figure of $figure; the machine was busy (load" \
             "$load_start, then $load_end, on $cores cores), so the figure was not judged" ;;
esac
exit 0
