#!/usr/bin/env bash
# The demo data's runs as a user starts them, through the built `vuz` (never a test harness):
#   exit   `vuz --level horror4 --input exit.input`: the hero walks the corridor to the end television,
#          the level ends through the tally and the hub is loaded (seen in the --hash output's level
#          lines); --frames N prints exactly N frame lines, and no movie plays before the level.
#   loop   `vuz --input loop.input` from the title, after the boot movie: the title, the hub, the
#          corridor and the hub again, in that order.
#   themes `vuz --level L --input L.input` for each themed level L of the demo data (`vuztool
#          demo-levels`): the walk runs its frames and exits 0, in that level to the end or, where the
#          walk wins the level, in it and then in the levels it goes on to (the ending's credits, then
#          the title, for the final level).
#   run    `make run`'s script without a display: the headless run writes its last picture.
# usage: demo_runs.sh exit|loop|run VUZ VUZTOOL OUTDIR [RUN_SCRIPT]
set -uo pipefail
mode="$1"; vuz="$2"; vuztool="$3"; out="$4"; runner="${5:-}"
rm -rf "$out"
mkdir -p "$out"
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/share" ASAN_OPTIONS=detect_leaks=0
passes=0 failures=0
expect() { # name, condition
    if eval "$2"; then echo "ok: $1"; passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
levels() { grep '^level ' "$1" | cut -d' ' -f3 | tr '\n' ' ' | sed 's/ $//'; }

case "$mode" in
exit)
    "$vuztool" demo-data "$out/data" >/dev/null || exit 1
    frames=1090
    "$vuz" --headless --data "$out/data" --level horror4 --input "$out/data/exit.input" --frames $frames \
        --hash >"$out/exit.txt" 2>"$out/exit.err"; rc=$?
    expect "the run exits 0" '[ $rc = 0 ]'
    expect "it prints exactly $frames frame lines, numbered from 0" \
        '[ "$(grep -c "^frame " "$out/exit.txt")" = $frames ] && [ "$(grep "^frame " "$out/exit.txt" | tail -1 | cut -d" " -f2)" = $((frames - 1)) ]'
    expect "no movie plays before the level" '! grep -q "^movie " "$out/exit.txt"'
    expect "the corridor ends and the hub is loaded" '[ "$(levels "$out/exit.txt")" = "horror4 map5" ]'
    ;;
loop)
    "$vuztool" demo-data "$out/data" >/dev/null || exit 1
    "$vuz" --headless --data "$out/data" --input "$out/data/loop.input" --frames 760 --hash \
        >"$out/loop.txt" 2>"$out/loop.err"; rc=$?
    expect "the run exits 0" '[ $rc = 0 ]'
    expect "the boot movie plays first" '[ "$(head -1 "$out/loop.txt" | cut -d" " -f1-2)" = "movie 0" ]'
    expect "it prints exactly 760 frame lines" '[ "$(grep -c "^frame " "$out/loop.txt")" = 760 ]'
    expect "title, hub, corridor, hub" '[ "$(levels "$out/loop.txt")" = "map7 map5 horror4 map5" ]'
    ;;
themes)
    "$vuztool" demo-data "$out/data" >/dev/null || exit 1
    "$vuztool" demo-levels >"$out/levels.txt" || exit 1
    expect "the demo has themed levels" '[ -s "$out/levels.txt" ]'
    while read -r level frames ends; do
        "$vuz" --headless --data "$out/data" --level "$level" --input "$out/data/$level.input" --frames "$frames" \
            --hash >"$out/$level.txt" 2>"$out/$level.err"; rc=$?
        expect "$level: the walk exits 0" '[ $rc = 0 ]'
        expect "$level: it prints $frames frame lines" '[ "$(grep -c "^frame " "$out/$level.txt")" = "$frames" ]'
        if [ "$ends" = "$level" ]; then
            expect "$level: it stays in its level" '[ "$(levels "$out/$level.txt")" = "$level" ]'
        else
            expect "$level: it wins the level and goes on to $ends" '[ "$(levels "$out/$level.txt")" = "$level $ends" ]'
        fi
    done <"$out/levels.txt"
    ;;
run)
    # The build folder holds vuz and vuztool, as make run's does.
    build="$out/build"
    mkdir -p "$build"
    ln -s "$(realpath "$vuz")" "$build/vuz"
    ln -s "$(realpath "$vuztool")" "$build/vuztool"
    env -u DISPLAY -u WAYLAND_DISPLAY bash "$runner" "$build" >"$out/run.txt" 2>&1; rc=$?
    expect "the run exits 0" '[ $rc = 0 ]'
    expect "it says where the picture goes" 'grep -qF "the last frame goes to $build/last-frame.png" "$out/run.txt"'
    expect "the picture is a PNG file" '[ "$(head -c 8 "$build/last-frame.png" | od -An -tx1 | tr -d " ")" = 89504e470d0a1a0a ]'
    expect "the run names the frame it kept" 'grep -qE "^shot 299 [0-9a-f]{16} $build/last-frame.png$" "$out/run.txt"'
    ;;
*)
    echo "unknown mode $mode"; exit 2 ;;
esac
echo "checks: $passes passed, $failures failed"
if [ $failures != 0 ]; then
    for f in "$out"/*.err "$out"/run.txt; do [ -s "$f" ] && { echo "--- $f"; tail -20 "$f"; }; done
fi
[ $failures = 0 ]
