#!/usr/bin/env bash
# The CPU check every ctest entry runs through (tests/support/cpu_check.sh): an entry that passed but
# took more CPU seconds than its figure allows fails and says which figure to raise; within the figure
# it passes; a failure or a skip keeps its own exit status; on a busy machine the figure is not held
# against it.
set -u
check=$(dirname "$0")/../support/cpu_check.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
echo "0.50 0.40 0.30 1/100 1" > "$work/quiet"
echo "$((cores * 3)).00 0.40 0.30 1/100 1" > "$work/busy"
# Some CPU time, in a child of a child: the check counts the whole tree.
spin="bash -c 'awk \"BEGIN { for (i = 0; i < 3e6; i++) s += i }\"'"

failed=0
# name | load file | figure | command | exit status | text the output must hold ('' for none)
while IFS='|' read -r name load figure command want text; do
    out=$(VUZ_CPU_CHECK_SLACK=0 VUZ_CPU_CHECK_LOADAVG="$work/$load" bash "$check" Entry "$figure" 1 bash -c "$command" 2>&1)
    rc=$?
    if [ "$rc" != "$want" ]; then
        echo "FAIL $name: exit $rc, expected $want"; echo "$out"; failed=1
    elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
        echo "FAIL $name: no \"$text\" in:"; echo "$out"; failed=1
    else
        echo "ok   $name"
    fi
done <<EOF2
past its figure fails and names it|quiet|0|$spin|1|Entry took
past its figure says what to do|quiet|0|$spin|1|raise its figure in tests/CMakeLists.txt
within its figure passes|quiet|10|$spin|0|cpu-check: Entry took
a failure keeps its status|quiet|0|$spin; exit 3|3|
a skip keeps its status|quiet|0|$spin; exit 77|77|
a busy machine is not held against it|busy|0|$spin|0|was not checked
EOF2
exit $failed
