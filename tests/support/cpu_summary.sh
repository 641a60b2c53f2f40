#!/usr/bin/env bash
# Names, at the end of a test run, the entries whose CPU seconds went past their figures
# (tests/support/cpu_check.sh marks each on a "cpu-check-past:" line of ctest's log) and how many more
# took longer while the machine was too busy to judge them. It never fails the run: on slower cores than the ones the figures were
# measured on every entry takes longer, and the time limits leave room for that.
#   usage: cpu_summary.sh LOG   (a ctest tree's Testing/Temporary/LastTest.log)
set -u
log=${1:?usage: cpu_summary.sh LOG}
if [ ! -r "$log" ]; then
    echo "cpu-check: no test log at $log, so no figures to name"
    exit 0
fi
past=$(grep -o 'cpu-check-past: .*' "$log" | sed 's/^cpu-check-past: /  /' | sort)
judged=$(grep -c 'cpu-check: .* took .* CPU seconds, figure' "$log")
busy=$(grep -c 'so the figure was not judged' "$log")
if [ "$busy" != 0 ]; then
    echo "cpu-check: $busy entries took more CPU seconds than their figures allow while the machine was" \
         "busy (a load above one and a half times its cores), so their figures were not judged"
fi
if [ -z "$past" ]; then
    echo "cpu-check: each of the $judged entries that passed and was judged kept within its CPU figure"
    exit 0
fi
count=$(wc -l <<<"$past")
echo "cpu-check: $count of the $judged entries that passed took more CPU seconds than their figures allow:"
echo "$past"
echo "cpu-check: on slower cores than the ones the figures were measured on this is expected and harmless;" \
     "on such a machine at rest, measure these entries again (their cpu-check lines in $log) and raise" \
     "their figures in tests/CMakeLists.txt"
exit 0
