#!/usr/bin/env bash
# Runs every demo walk through a built vuz and compares its state hashes with the golden traces that the
# in-process test suite keeps (tests/golden/trace/demo_<name>.trace): the built program and the test
# harness must play the same game, whatever the build type.
#   usage: check-traces.sh [--second VUZ2] [--jobs N] [--update] VUZ VUZTOOL [OUTDIR] [NAME...]
# NAME picks walks: "exit" (the corridor to the hub), "loop" (the title, the hub, the corridor and the hub
# again), "game" (game.input, the game script from the title) and the themed levels of `vuztool
# demo-levels`; all of them when none is named. Each walk runs twice; the two runs must print the same
# lines. The second run goes through VUZ2 when it is given (another build type of the same game: the
# optimised and the sanitizer build must print the same lines), else through VUZ again.
#   --jobs N   runs up to N runs at a time (the longest walks first); the results are printed in order.
#   --update   writes each picked walk's golden trace from its runs (once the two agree) in place of
#              comparing with it: for the walks whose trace no in-process test writes ("game", too long a
#              walk for the sanitizer test binary). The lines have the trace's first columns (frame,
#              hash, level); vuz does not print the hero's.
#
# A trace line "N HASH ..." is the state after the run's N-th game frame; vuz --hash numbers its frames
# from 0, so it is vuz's line "frame N-1 HASH". The first differing frame is printed, and any
# difference from the trace fails.
set -uo pipefail
second="" jobs=1 update=0
while [ $# -gt 0 ]; do
    case "$1" in
    --second) second="${2:-}"; shift 2 ;;
    --jobs) jobs="${2:-1}"; shift 2 ;;
    --update) update=1; shift ;;
    *) break ;;
    esac
done
if [ $# -lt 2 ] || ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [--second VUZ2] [--jobs N] [--update] VUZ VUZTOOL [OUTDIR] [NAME...]" >&2
    exit 2
fi
vuz="$1"; vuztool="$2"; out="${3:-$(mktemp -d)}"
vuz2="${second:-$vuz}"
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
walks+=("loop 842 demo_loop --input $out/data/loop.input")
walks+=("game $("$vuztool" demo-game | head -1) demo_game --input $out/data/game.input")
while read -r level frames _; do
    walks+=("$level $frames demo_$level --level $level --input $out/data/$level.input")
done <"$out/levels.txt"

wanted=" $* "
picked=()
for walk in "${walks[@]}"; do
    read -r name _ <<<"$walk"
    [ $# -gt 0 ] && [[ "$wanted" != *" $name "* ]] && continue
    picked+=("$walk")
done

# Each run writes NAME.RUN.txt (vuz's output), .err and .rc (its exit status).
run() { # name, run, vuz, frames, vuz arguments
    local name="$1" n="$2" bin="$3" frames="$4"; shift 4
    "$bin" --headless --data "$out/data" "$@" --frames "$frames" --hash >"$out/$name.$n.txt" 2>"$out/$name.$n.err"
    echo $? >"$out/$name.$n.rc"
}
# The longest walks start first, so that a short one ends the parallel runs.
while read -r _ walk; do
    read -r name frames trace args <<<"$walk"
    for n in 1 2; do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
        bin="$vuz"; [ $n = 2 ] && bin="$vuz2"
        # shellcheck disable=SC2086 # the arguments are words without blanks
        run "$name" $n "$bin" "$frames" $args &
    done
done < <(for walk in "${picked[@]}"; do read -r _ frames _ <<<"$walk"; echo "$frames $walk"; done | sort -k1,1nr -s)
wait

passes=0 failures=0
for walk in "${picked[@]}"; do
    read -r name frames trace args <<<"$walk"
    for n in 1 2; do
        rc=$(cat "$out/$name.$n.rc" 2>/dev/null || echo none)
        if [ "$rc" != 0 ]; then
            echo "FAILED: $name: run $n exits $rc"; tail -5 "$out/$name.$n.err"
            failures=$((failures + 1)); continue 2
        fi
    done
    if ! cmp -s "$out/$name.1.txt" "$out/$name.2.txt"; then
        echo "FAILED: $name: two runs differ, first at: $(diff "$out/$name.1.txt" "$out/$name.2.txt" | sed -n 2p)"
        failures=$((failures + 1)); continue
    fi
    if [ $update = 1 ]; then
        # Every 10th frame, as the in-process traces: the frame, the hash and the game's level (255,
        # outside the level table, is -1). vuz prints a level's number before its first frame; the
        # frame before it, which asked for that level, already holds it as the game's level.
        awk 'NR == FNR { if ($1 == "frame") last = $2; else if ($1 == "level" && last != "") asks[last] = $2; next }
             $1 == "level" { level = $2 }
             $1 == "frame" && ($2 + 1) % 10 == 0 {
                 l = ($2 in asks) ? asks[$2] : level
                 printf "%6u %s level %3d\n", $2 + 1, $3, l == 255 ? -1 : l }' \
            "$out/$name.1.txt" "$out/$name.1.txt" >"$golden/$trace.trace"
        echo "ok: $name: $(wc -l <"$golden/$trace.trace") lines written to $golden/$trace.trace"
        passes=$((passes + 1)); continue
    fi
    # vuz's "frame N HASH" as the trace's "N+1 HASH", beside the golden's first two columns.
    awk '$1 == "frame" { print $2 + 1, $3 }' "$out/$name.1.txt" >"$out/$name.hashes"
    awk '{ print $1, $2 }' "$golden/$trace.trace" >"$out/$name.golden"
    first=$(awk 'NR == FNR { h[$1] = $2; next } !($1 in h) || h[$1] != $2 { print $1, $2, ($1 in h) ? h[$1] : "none"; exit }' \
        "$out/$name.hashes" "$out/$name.golden")
    if [ -n "$first" ]; then
        read -r frame want got <<<"$first"
        echo "FAILED: $name: frame $((frame - 1)) (trace line $frame) hashes $got, the golden $want"
        failures=$((failures + 1)); continue
    fi
    echo "ok: $name: $(wc -l <"$out/$name.golden") traced frames of $frames match $trace, twice$([ "$vuz2" != "$vuz" ] && echo " (two builds)")"
    passes=$((passes + 1))
done
echo "walks: $passes matched, $failures failed"
[ $failures = 0 ] && [ $passes -gt 0 ]
