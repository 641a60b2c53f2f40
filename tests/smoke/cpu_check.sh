#!/usr/bin/env bash
# The CPU check every ctest entry runs through (tests/support/cpu_check.sh) and the summary the test
# command prints after the run (tests/support/cpu_summary.sh): an entry that passed but took more CPU
# seconds than its figure allows still passes, and is named once at the end with what to do; within
# its figure it passes unnamed; a failure or a skip keeps its own exit status; on a busy machine the
# figure is not judged.
set -u
check=$(dirname "$0")/../support/cpu_check.sh
summary=$(dirname "$0")/../support/cpu_summary.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
echo "0.50 0.40 0.30 1/100 1" > "$work/quiet"
echo "$((cores * 3)).00 0.40 0.30 1/100 1" > "$work/busy"
# Some CPU time, in a child of a child: the check counts the whole tree.
spin="bash -c 'awk \"BEGIN { for (i = 0; i < 3e6; i++) s += i }\"'"

failed=0
check_out() {  # name, exit status, wanted status, output, text it must hold ('' for none), text it must not
    if [ "$2" != "$3" ]; then
        echo "FAIL $1: exit $2, expected $3"; echo "$4"; failed=1
    elif [ -n "$5" ] && ! grep -qF -- "$5" <<<"$4"; then
        echo "FAIL $1: no \"$5\" in:"; echo "$4"; failed=1
    elif [ -n "$6" ] && grep -qF -- "$6" <<<"$4"; then
        echo "FAIL $1: \"$6\" in:"; echo "$4"; failed=1
    else
        echo "ok   $1"
    fi
}

# Each case runs one entry through the check, then the summary over the log of that one entry.
# name | load file | figure | command | exit status | text the entry's output and summary must hold |
# text they must not hold ('' for none)
while IFS='|' read -r name load figure command want text without; do
    out=$(VUZ_CPU_CHECK_SLACK=0 VUZ_CPU_CHECK_LOADAVG="$work/$load" bash "$check" Entry "$figure" 1 bash -c "$command" 2>&1)
    rc=$?
    echo "$out" > "$work/LastTest.log"
    out="$out
$(bash "$summary" "$work/LastTest.log" 2>&1)"
    check_out "$name" "$rc" "$want" "$out" "$text" "$without"
done <<EOF2
past its figure passes|quiet|0|$spin|0|cpu-check: Entry took|
past its figure is named at the end|quiet|0|$spin|0|1 of the 1 entries that passed took more CPU seconds|
the summary names the entry and its figure|quiet|0|$spin|0|  Entry took|
the summary says what to do|quiet|0|$spin|0|raise their figures in tests/CMakeLists.txt|
within its figure passes unnamed|quiet|10|$spin|0|each of the 1 entries that passed and was judged kept within its CPU figure|Entry took more
a failure keeps its status|quiet|0|$spin; exit 3|3||cpu-check-past
a skip keeps its status|quiet|0|$spin; exit 77|77||cpu-check-past
a busy machine's entry is not judged|busy|0|$spin|0|1 entries took more CPU seconds than their figures allow while the machine was busy|cpu-check-past
EOF2

# A whole run's log: two entries past their figures among others are both named, once each, in one
# summary, and the summary itself never fails the run.
{
    for n in Quick Slow1 Fine Slow2; do
        fig=10; [ "${n#Slow}" != "$n" ] && fig=0
        VUZ_CPU_CHECK_SLACK=0 VUZ_CPU_CHECK_LOADAVG="$work/quiet" bash "$check" "$n" "$fig" 1 bash -c "$spin"
    done
} > "$work/LastTest.log" 2>&1
out=$(bash "$summary" "$work/LastTest.log" 2>&1)
rc=$?
check_out "a run's summary counts its entries" "$rc" 0 "$out" "2 of the 4 entries that passed" ""
for n in Slow1 Slow2; do
    [ "$(grep -c "^  $n took" <<<"$out")" = 1 ] || { echo "FAIL $n is not named once:"; echo "$out"; failed=1; }
done
check_out "an entry within its figure is not named" 0 0 "$out" "" "Quick took"
out=$(bash "$summary" "$work/none.log" 2>&1)
check_out "no log is said, and passes" "$?" 0 "$out" "no test log at" ""
exit $failed
