#!/usr/bin/env bash
# The demo data's runs as a user starts them, through the built `vuz` (never a test harness):
#   exit   `vuz --level horror4 --input exit.input`: the hero walks the corridor to the end television,
#          the level ends through the tally and the hub is loaded (seen in the --hash output's level
#          lines); --frames N prints exactly N frame lines, and no movie plays before the level.
#   loop   `vuz --input loop.input` from the title, after the boot movie: the title, the hub, the
#          corridor and the hub again, in that order.
#   themes `vuz --level L --input L.input` for each themed level L of the demo data (`vuztool
#          demo-levels`): the walk runs its frames and exits 0, in that level to the end or, where the
#          walk wins the level, in it and then in the levels it goes on to (the hub after the tally;
#          the ending's credits, then the title, for the final level).
#   exit, loop and themes run their walks twice through scripts/check-traces.sh, once through the
#   optimised vuz and once through VUZ (the sanitizer build): vuz's frame hashes must be those of the
#   walk's golden trace (tests/golden/trace), and the two build types print the same lines.
#   game   `vuz --input game.input` from the title: the whole game as far as the demo's levels let it go
#          (`vuztool demo-game` names the levels in order); two runs through the optimised vuz print
#          the same lines, and its hashes are those of the golden trace (tests/golden/trace/
#          demo_game.trace). `make check-game` plays it through the sanitizer build as well. Then the
#          game twice in one run (game.input twice in one input file) goes through the same levels in
#          the same order twice: a finished game can be played again from the title.
#   hubwalks `vuz --input` of `vuztool demo-hub-walk ROW` for each themed row: from a new game, the hub
#          walk from the start enters an ordinary level's television (its level loads); a boss level's
#          is closed and behind a gate, and the hero stays in the hub. Each walk runs twice through the
#          optimised vuz; the two runs print the same lines.
#   save   two runs: save.input wins the corridor's red remote and saves from the hub's save screen
#          (a file in the data directory, none beside it); then load.input loads it from the title and
#          goes on to the hub, which shows the remote taken: the same run on the save with that
#          remote's bit cleared shows another hub.
#   run    `make run`'s script without a display: the headless run writes its last picture.
# usage: demo_runs.sh exit|loop|themes|game|hubwalks|save|run VUZ VUZTOOL OUTDIR [RUN_SCRIPT]
# VUZ_RELEASE names the optimised vuz (make test builds it in build/test-release); without it VUZ plays
# those runs too. VUZ_SHARD=I/N plays only a share of the themed levels' or the hub walks' runs: of the
# walks sorted longest first, every N-th from the I-th (from 0), so that ctest spreads the shares.
set -uo pipefail
mode="$1"; vuz="$2"; vuztool="$3"; out="$4"; runner="${5:-}"
fast="${VUZ_RELEASE:-}"
if [ -z "$fast" ]; then
    fast="$vuz"
elif [ ! -x "$fast" ]; then
    echo "FAILED: no optimised vuz at $fast (make test builds it: make release-vuz)"; exit 1
fi
shard="${VUZ_SHARD:-0/1}"
rm -rf "$out"
mkdir -p "$out"
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/share" ASAN_OPTIONS=detect_leaks=0
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
levels() { grep '^level ' "$1" | cut -d' ' -f3 | tr '\n' ' ' | sed 's/ $//'; }
# The lines of a "NAME FRAMES ..." list in this shard's share (the longest first), in the list's order.
share() {
    local i="${shard%/*}" n="${shard#*/}"
    awk '{ print NR, $0 }' "$1" | sort -k3,3nr -k1,1n -s | awk -v i="$i" -v n="$n" '(NR - 1) % n == i' |
        sort -k1,1n | cut -d' ' -f2-
}

case "$mode" in
exit)
    frames=1090
    # The walk runs twice through scripts/check-traces.sh (vuz --level horror4 --input exit.input --frames
    # 1090 --hash); the checks below read its first run.
    bash "$(dirname "$0")/../../scripts/check-traces.sh" --jobs 2 --second "$vuz" "$fast" "$vuztool" "$out/traces" exit \
        >"$out/traces.txt" 2>&1
    cat "$out/traces.txt"
    run="$out/traces/exit.1.txt"
    expect "the run exits 0, its hashes match the golden trace, on two runs" 'grep -q "^ok: exit:" "$out/traces.txt"'
    expect "it prints exactly $frames frame lines, numbered from 0" \
        '[ "$(grep -c "^frame " "$run")" = $frames ] && [ "$(grep "^frame " "$run" | tail -1 | cut -d" " -f2)" = $((frames - 1)) ]'
    expect "no movie plays before the level" '! grep -q "^movie " "$run"'
    expect "the corridor ends and the hub is loaded" '[ "$(levels "$run")" = "horror4 map5" ]'
    ;;
loop)
    bash "$(dirname "$0")/../../scripts/check-traces.sh" --jobs 2 --second "$vuz" "$fast" "$vuztool" "$out/traces" loop \
        >"$out/traces.txt" 2>&1
    cat "$out/traces.txt"
    run="$out/traces/loop.1.txt"
    expect "the run exits 0, its hashes match the golden trace, on two runs" 'grep -q "^ok: loop:" "$out/traces.txt"'
    expect "the boot movie plays first" '[ "$(head -1 "$run" | cut -d" " -f1-2)" = "movie 0" ]'
    expect "it prints exactly 842 frame lines" '[ "$(grep -c "^frame " "$run")" = 842 ]'
    expect "title, hub, corridor, hub" '[ "$(levels "$run")" = "map7 map5 horror4 map5" ]'
    ;;
themes)
    # Each walk runs twice through scripts/check-traces.sh (the optimised vuz and VUZ), which compares
    # vuz's frame hashes with the walk's golden trace and the two runs with each other; the level lines
    # of its first run follow.
    "$vuztool" demo-levels >"$out/all-levels.txt" || exit 1
    expect "the demo has themed levels" '[ -s "$out/all-levels.txt" ]'
    share "$out/all-levels.txt" >"$out/levels.txt"
    echo "shard $shard: $(cut -d' ' -f1 "$out/levels.txt" | tr '\n' ' ')"
    if [ -s "$out/levels.txt" ]; then
        bash "$(dirname "$0")/../../scripts/check-traces.sh" --jobs 2 --second "$vuz" "$fast" "$vuztool" "$out/traces" \
            $(cut -d' ' -f1 "$out/levels.txt") >"$out/traces.txt" 2>&1
        cat "$out/traces.txt"
    fi
    while read -r level frames ends; do
        run="$out/traces/$level.1.txt"
        expect "$level: the walk's hashes match its golden trace, on two runs" 'grep -q "^ok: $level:" "$out/traces.txt"'
        expect "$level: it prints $frames frame lines" '[ "$(grep -c "^frame " "$run")" = "$frames" ]'
        if [ "$ends" = "$level" ]; then
            expect "$level: it stays in its level" '[ "$(levels "$run")" = "$level" ]'
        else
            expect "$level: it wins the level and goes on to $ends" '[ "$(levels "$run")" = "$level $ends" ]'
        fi
    done <"$out/levels.txt"
    ;;
game)
    "$vuztool" demo-game >"$out/game-plan.txt" || exit 1
    frames=$(head -1 "$out/game-plan.txt"); planned=$(sed -n 2p "$out/game-plan.txt")
    # Two runs through the optimised vuz (scripts/check-traces.sh): both exit 0 and print the same
    # lines, and their hashes are those of the golden trace (tests/golden/trace/demo_game.trace).
    bash "$(dirname "$0")/../../scripts/check-traces.sh" --jobs 2 "$fast" "$vuztool" "$out/traces" game >"$out/traces.txt" 2>&1
    rc=$?
    cat "$out/traces.txt"
    run="$out/traces/game.1.txt"
    expect "two runs exit 0 and print the same lines; the hashes are the golden trace's" '[ $rc = 0 ]'
    expect "it prints $frames frame lines" '[ "$(grep -c "^frame " "$run")" = "$frames" ]'
    expect "it goes through $planned" '[ "$(levels "$run")" = "$planned" ]'
    # The game is played to its end: every boss beaten, the final level won, its credits and the title.
    expect "it plays every boss level, then the final level, the credits and the title" \
        '[ "$(levels "$run" | grep -o "gillig1 .*" | tr " " "\n" | grep -v map5 | tr "\n" " ")" = "gillig1 mooshu1 vuzzil9 final01 map8 map7 " ]'
    # A finished game is played again from the title it ends on: game.input twice in one input file,
    # through the optimised vuz, goes through the same levels in the same order twice.
    cat "$out/traces/data/game.input" "$out/traces/data/game.input" >"$out/twice.input"
    "$fast" --headless --data "$out/traces/data" --input "$out/twice.input" --frames $((2 * frames)) --hash \
        >"$out/twice.txt" 2>"$out/twice.err"
    rc=$?
    expect "the game played twice in one run exits 0 and goes through $planned, then again from the title" \
        '[ $rc = 0 ] && [ "$(levels "$out/twice.txt")" = "$planned ${planned#map7 }" ]'
    ;;
hubwalks)
    "$vuztool" demo-data "$out/data" >/dev/null || exit 1
    "$vuztool" demo-levels >"$out/levels.txt" || exit 1
    # Each row's walk and its frames; this shard plays its share of them, two at a time, each twice.
    row=0
    while read -r level _; do
        "$vuztool" demo-hub-walk $row >"$out/walk$row.input" || exit 1
        echo "$row $(grep '^# frames ' "$out/walk$row.input" | cut -d' ' -f3) $level"
        row=$((row + 1))
    done <"$out/levels.txt" >"$out/all-walks.txt"
    share "$out/all-walks.txt" >"$out/walks.txt"
    echo "shard $shard: rows $(cut -d' ' -f1 "$out/walks.txt" | tr '\n' ' ')"
    while read -r row n _; do
        for run in 1 2; do echo "$row $n $run"; done
    done <"$out/walks.txt" | xargs -P 2 -n 3 sh -c '"$0" --headless --data "$1/data" --input "$1/walk$2.input" \
        --frames "$3" --hash >"$1/walk$2.$4.txt" 2>"$1/walk$2.$4.err"; echo $? >"$1/walk$2.$4.rc"' "$fast" "$out"
    while read -r row n level; do
        expect "$level's hub walk: two runs exit 0 and print the same lines" \
            '[ "$(cat "$out/walk$row.1.rc" "$out/walk$row.2.rc")" = "$(printf "0\n0")" ] &&
             cmp -s "$out/walk$row.1.txt" "$out/walk$row.2.txt"'
        cp "$out/walk$row.1.txt" "$out/walk$row.txt"
        cp "$out/walk$row.1.err" "$out/walk$row.err"
        if grep -q '^# a boss television' "$out/walk$row.input"; then
            expect "$level's television is closed in a new game: the walk stays in the hub" \
                '[ "$(levels "$out/walk$row.txt")" = "map7 map5" ]'
        else
            expect "the hub walk enters $level's television" '[[ "$(levels "$out/walk$row.txt")" == "map7 map5 $level"* ]]'
        fi
    done <"$out/walks.txt"
    ;;
save)
    "$vuztool" demo-data "$out/data" >/dev/null || exit 1
    framesOf() { grep '^# frames ' "$1" | cut -d' ' -f3; }
    "$vuz" --headless --data "$out/data" --input "$out/data/save.input" --frames "$(framesOf "$out/data/save.input")" \
        --hash >"$out/save.txt" 2>"$out/save.err"; rc=$?
    expect "the saving run exits 0" '[ $rc = 0 ]'
    expect "it wins the corridor and comes back to the hub" '[ "$(levels "$out/save.txt")" = "map7 map5 horror4 map5" ]'
    saves=("$out"/data/VUZ2*.VUZ)
    expect "one save file in the data directory" '[ ${#saves[@]} = 1 ] && [ -f "${saves[0]}" ]'
    expect "none in the fallback save folder" '[ ! -d "$out/share/vuz/saves" ] || [ -z "$(ls -A "$out/share/vuz/saves")" ]'
    expect "the save is 168 bytes" '[ "$(stat -c %s "${saves[0]}")" = 168 ]'
    # Byte 21: the red remote bits of level 1, the corridor; its end television's remote is bit 0.
    expect "it holds the corridor's red remote" '[ $(( $(od -An -tu1 -j21 -N1 "${saves[0]}") & 1 )) = 1 ]'
    load=$(framesOf "$out/data/load.input")
    "$vuz" --headless --data "$out/data" --input "$out/data/load.input" --frames "$load" --hash \
        --shot $((load - 1)) "$out/loaded.png" >"$out/load.txt" 2>"$out/load.err"; rc=$?
    expect "the loading run exits 0" '[ $rc = 0 ]'
    expect "it loads from the title and goes on to the hub" '[ "$(levels "$out/load.txt")" = "map7 map5" ]'
    # The same run on a save without the remote: the hub it reaches is another.
    cp "${saves[0]}" "$out/kept.VUZ"
    printf '\000' | dd of="${saves[0]}" bs=1 seek=21 conv=notrunc status=none
    "$vuz" --headless --data "$out/data" --input "$out/data/load.input" --frames "$load" --hash \
        >"$out/load-without.txt" 2>"$out/load-without.err"
    hub() { sed -n '/^level 30 /,$p' "$1" | grep '^frame ' | tail -20; }
    expect "the hub shows the saved remote (without it, another hub)" \
        '[ -n "$(hub "$out/load.txt")" ] && [ "$(hub "$out/load.txt")" != "$(hub "$out/load-without.txt")" ]'
    expect "the title is the same in both runs until the load" \
        '[ "$(grep "^frame " "$out/load.txt" | head -100)" = "$(grep "^frame " "$out/load-without.txt" | head -100)" ]'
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
    for f in "$out"/*.err "$out"/traces/*.1.err "$out"/run.txt; do [ -s "$f" ] && { echo "--- $f"; tail -20 "$f"; }; done
fi
[ $failures = 0 ]
