#!/usr/bin/env bash
# Runs every demo walk through a built vuz and compares its state hashes with the golden traces that the
# in-process test suite keeps (tests/golden/trace/demo_<name>.trace): the built program and the test
# harness must play the same game, whatever the build type.
#   usage: check-traces.sh VUZ VUZTOOL [OUTDIR] [NAME...]
# NAME picks walks: "exit" (the corridor to the hub), "loop" (the title, the hub, the corridor and the hub
# again), "game" (game.input, the game script from the title) and the themed levels of `vuztool demo-levels`; all of them when none is named. Each walk runs
# twice; the two runs must print the same lines.
#
# A trace line "N HASH ..." is the state after the run's N-th game frame; vuz --hash numbers its frames
# from 0, so it is vuz's line "frame N-1 HASH". The first differing frame is printed.
# VUZ_TRACE_KNOWN_DIFF="NAME ..." names walks whose hashes are known to differ from their trace (the
# difference is printed as "known:" and not counted as a failure; the two runs must still agree).
set -uo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 VUZ VUZTOOL [OUTDIR] [NAME...]" >&2
    exit 2
fi
vuz="$1"; vuztool="$2"; out="${3:-$(mktemp -d)}"
shift $(($# < 3 ? $# : 3))
golden="$(cd "$(dirname "$0")/.." && pwd)/tests/golden/trace"
rm -rf "$out"
mkdir -p "$out"
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/share" ASAN_OPTIONS=detect_leaks=0
"$vuztool" demo-data "$out/data" >/dev/null || { echo "FAILED: vuztool demo-data"; exit 1; }
"$vuztool" demo-levels >"$out/levels.txt" || { echo "FAILED: vuztool demo-levels"; exit 1; }

# name, frames, trace, vuz arguments: the walks the goldens keep.
walks=()
walks+=("exit 1090 demo_exit --level horror4 --input $out/data/exit.input")
walks+=("loop 760 demo_loop --input $out/data/loop.input")
walks+=("game $("$vuztool" demo-game | head -1) demo_game --input $out/data/game.input")
while read -r level frames _; do
    walks+=("$level $frames demo_$level --level $level --input $out/data/$level.input")
done <"$out/levels.txt"

wanted=" $* "
passes=0 failures=0
for walk in "${walks[@]}"; do
    read -r name frames trace args <<<"$walk"
    [ $# -gt 0 ] && [[ "$wanted" != *" $name "* ]] && continue
    for run in 1 2; do
        # shellcheck disable=SC2086 # the arguments are words without blanks
        "$vuz" --headless --data "$out/data" $args --frames "$frames" --hash >"$out/$name.$run.txt" \
            2>"$out/$name.$run.err"
        rc=$?
        if [ $rc != 0 ]; then
            echo "FAILED: $name: run $run exits $rc"; tail -5 "$out/$name.$run.err"
            failures=$((failures + 1)); continue 2
        fi
    done
    if ! cmp -s "$out/$name.1.txt" "$out/$name.2.txt"; then
        echo "FAILED: $name: two runs differ, first at: $(diff "$out/$name.1.txt" "$out/$name.2.txt" | sed -n 2p)"
        failures=$((failures + 1)); continue
    fi
    # vuz's "frame N HASH" as the trace's "N+1 HASH", beside the golden's first two columns.
    awk '$1 == "frame" { print $2 + 1, $3 }' "$out/$name.1.txt" >"$out/$name.hashes"
    awk '{ print $1, $2 }' "$golden/$trace.trace" >"$out/$name.golden"
    first=$(awk 'NR == FNR { h[$1] = $2; next } !($1 in h) || h[$1] != $2 { print $1, $2, ($1 in h) ? h[$1] : "none"; exit }' \
        "$out/$name.hashes" "$out/$name.golden")
    if [ -n "$first" ]; then
        read -r frame want got <<<"$first"
        if [[ " ${VUZ_TRACE_KNOWN_DIFF:-} " == *" $name "* ]]; then
            echo "ok: $name: known: frame $((frame - 1)) (trace line $frame) hashes $got, the golden $want; two runs alike"
            passes=$((passes + 1)); continue
        fi
        echo "FAILED: $name: frame $((frame - 1)) (trace line $frame) hashes $got, the golden $want"
        failures=$((failures + 1)); continue
    fi
    echo "ok: $name: $(wc -l <"$out/$name.golden") traced frames of $frames match $trace, twice"
    passes=$((passes + 1))
done
echo "walks: $passes matched, $failures failed"
[ $failures = 0 ] && [ $passes -gt 0 ]
