#!/usr/bin/env bash
# `vuz --level NAME` as a user runs it, headless, with an input script that sends Escape as a key
# (keydown 27) and chooses in the pause menu with S (down) and J (JUMP). A name of the level table runs
# as that level: its level line (--hash) gives the table's number, and the pause menu opens and its
# choices work: EXIT TO MAP loads the hub, RESUME goes back to play (a second Escape then opens the menu
# again), QUIT GAME ends the run with exit 0 before its frames are played, and in the hub (map5) the
# second choice, OPTIONS, leads to the title. So for every level of the demo (`vuztool demo-levels`:
# horror2, the galleries, ...), the corridor (horror4) and the hub, the README's examples. The name is
# compared without regard to case (HORROR2). A name outside the table says on the terminal that it is
# no level of the game and runs with no level number (255), where Escape does nothing.
# usage: level_option.sh VUZ VUZTOOL OUTDIR
# VUZ_RELEASE names an optimised vuz of the same sources (make test builds it in build/test-release):
# it plays the runs of every level, and VUZ the others; without it VUZ plays them all.
set -uo pipefail
vuz="$1"; vuztool="$2"; out="$3"
fast="${VUZ_RELEASE:-$1}"
rm -rf "$out"
mkdir -p "$out"
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/share" ASAN_OPTIONS=detect_leaks=0
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
"$vuztool" demo-data "$out/data" >/dev/null || exit 1
"$vuztool" demo-levels >"$out/levels.txt" || exit 1

# Escape at frame $escape (150: the pause menu is drawn the frame after), then one key tap every $gap
# frames (10), the first $first frames after Escape (20).
escape=150 first=20 gap=10
script() { # the keys after Escape, one letter each
    local f=$((escape + first))
    printf '%d keydown 27\n%d keyup 27\n' $escape $((escape + 1))
    for key in "$@"; do
        if [ "$key" = Esc ]; then key=27; fi
        printf '%d keydown %s\n%d keyup %s\n' $f "$key" $((f + 1)) "$key"
        f=$((f + gap))
    done
}
frames=250
# Runs NAME through $game with the keys after Escape; its output in $out/NAME.KEYS.{txt,err,rc}.
game="$vuz"
run() {
    local name="$1"; shift
    local tag="$name.$(tr ' ' '-' <<<"$*")"
    script "$@" >"$out/$tag.input"
    "$game" --headless --data "$out/data" --level "$name" --input "$out/$tag.input" --frames $frames --hash \
        >"$out/$tag.txt" 2>"$out/$tag.err"
    echo $? >"$out/$tag.rc"
    last="$out/$tag"
}
levels() { grep '^level ' "$1.txt" | cut -d' ' -f2 | tr '\n' ' ' | sed 's/ $//'; }
frameLines() { grep -c '^frame ' "$1.txt"; }

# Every level the demo has a walk for, the corridor and the hub: EXIT TO MAP (OPTIONS in the hub).
while read -r name _; do echo "$name"; done <"$out/levels.txt" >"$out/names.txt"
echo horror4 >>"$out/names.txt"
game="$fast"
while read -r name; do
    run "$name" S J
    number=$(grep -m1 "^level [0-9]* $name\$" "$last.txt" | cut -d' ' -f2)
    expect "$name runs with a level number of the table" '[ -n "$number" ] && [ "$number" -lt 31 ]' ||
        echo "  its level lines: $(grep '^level ' "$last.txt" | tr '\n' ' ')"
    expect "$name: Escape, EXIT TO MAP: the hub follows" '[ "$(cat "$last.rc")" = 0 ] && [ "$(levels "$last")" = "$number 30" ]'
    expect "$name: nothing is said of the name" '[ ! -s "$last.err" ]'
done <"$out/names.txt"
game="$vuz"

run map5 S J
expect "the hub is level 30; Escape, OPTIONS: the title follows" '[ "$(levels "$last")" = "30 255" ]'
run HORROR2 S J
expect "HORROR2 runs as horror2 (level 2); Escape, EXIT TO MAP: the hub follows" '[ "$(levels "$last")" = "2 30" ]'
run horror2 J Esc S J
expect "RESUME goes back to play: Escape again, EXIT TO MAP, the hub follows" '[ "$(levels "$last")" = "2 30" ]'
run horror2 S S J
expect "QUIT GAME ends the run with exit 0" '[ "$(cat "$last.rc")" = 0 ]'
expect "it ends in the level, before its $frames frames" '[ "$(levels "$last")" = 2 ] && [ "$(frameLines "$last")" -lt $frames ]'

# While a script plays the hero (the map theme's gallery, kungfu4, from frame 47 to 115, as its lock torch
# lights), the pause menu answers the player's keys: Escape at 50, S at 58, J at 66 leave for the hub.
escape=50 first=8 gap=8
run kungfu4 S J
expect "kungfu4 under its script: Escape, EXIT TO MAP: the hub follows" '[ "$(levels "$last")" = "20 30" ]' ||
    echo "  its level lines: $(grep '^level ' "$last.txt" | tr '\n' ' ')"
escape=150 first=20 gap=10

# The corridor's files under a name outside the table.
for ext in dfx vfx; do cp "$out/data/level/horror4.$ext" "$out/data/level/corridor.$ext"; done
cp "$out/data/audio/horror4.tad" "$out/data/audio/corridor.tad"
run corridor S J
expect "a name outside the table runs with no level number; Escape does nothing" \
    '[ "$(cat "$last.rc")" = 0 ] && [ "$(levels "$last")" = 255 ] && [ "$(frameLines "$last")" = $frames ]'
expect "the terminal says it is no level of the game" \
    'grep -qxF "vuz: --level: \"corridor\" is no level of the game (its level table has no such name): it runs with no level number, and the pause menu does not open there" "$last.err"' ||
    echo "  it said: $(head -1 "$last.err")"

echo "checks: $passes passed, $failures failed"
if [ $failures != 0 ]; then
    for f in "$out"/*.err; do [ -s "$f" ] && { echo "--- $f"; tail -5 "$f"; }; done
fi
[ $failures = 0 ]
