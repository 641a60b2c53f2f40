#!/usr/bin/env bash
# An input script played in the SDL window on a virtual X server plays the game it plays headless: the
# circuit level's walk, which ends back in the hub, gives the same state hash after every game frame and
# the same picture of frame 70 in the window as without one, although keys are pressed on the window
# meanwhile (a player's keys do not reach a scripted game). The window shows it at the game's own speed
# (the run takes the frames' real time), and it is heard (through SDL's disk audio driver). Skipped
# (exit 77) where Xvfb, xauth, the SDL back-end or the X helper is missing. The X server is one of its
# own (tests/support/xserver.sh; its output kept in OUTDIR/x).
# usage: sdl_input_script.sh VUZ VUZTOOL XSMOKE HAVE_SDL2 OUTDIR
set -uo pipefail
vuz="$1"; vuztool="$2"; xsmoke="$3"; have_sdl="$4"; out="$5"
skip() { echo "SKIP: $*"; exit 77; }
[ "$have_sdl" = ON ] || skip "built without SDL2"
for tool in Xvfb xauth; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/deps.sh installs it)"
done
[ -x "$xsmoke" ] || skip "the X helper was not built"

mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"
work=$(mktemp -d)
trap 'x_stop; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" ASAN_OPTIONS=detect_leaks=0
"$vuztool" demo-data "$work/data" >/dev/null || exit 1
# The walk reaches the hub at about frame 360; a game frame lasts 34 ms.
frames=380 frame_ms=34
walk=(--data "$work/data" --level circuit5 --input "$work/data/circuit5.input" --frames $frames --hash)

"$vuz" --headless "${walk[@]}" --shot 70 "$work/headless.png" > "$out/headless.out" 2> "$out/headless.err"
headless_rc=$?

cat > "$work/run.sh" <<INNER
set -uo pipefail
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
start=\$(date +%s%N)
"$vuz" ${walk[@]@Q} --shot 70 "$work/window.png" > "$out/window.out" 2> "$out/window.err" &
pid=\$!
id=\$("$xsmoke" find "Vuz: Enter the Mirlo" $((wait_seconds * 1000))) || { kill \$pid; echo "no window"; exit 3; }
# A player's keys while the script plays: the pause menu, its rows, a jump, a tail whip.
sleep 2
"$xsmoke" key "\$id" Escape Down Return j k Escape || { kill \$pid; exit 3; }
wait \$pid
rc=\$?
echo \$(( (\$(date +%s%N) - start) / 1000000 )) > "$work/elapsed"
exit \$rc
INNER
window_rc=1
if x_start "$out/x" 1280x1024x24; then
    bash "$work/run.sh"
    window_rc=$?
fi
x_stop

# The state lines: each level's start and each frame's hash.
states() { grep -E '^(level|frame) ' "$1"; }
shot() { awk '$1 == "shot" { print $2, $3 }' "$1"; }
expect "the headless run exits 0" '[ $headless_rc = 0 ]'
expect "the windowed run exits 0" '[ $window_rc = 0 ]' || cat "$out/window.err"
expect "the headless walk reaches the hub" 'grep -qx "level 30 map5" "$out/headless.out"'
expect "the windowed walk reaches the hub" 'grep -qx "level 30 map5" "$out/window.out"'
expect "both play $frames frames" '[ "$(grep -c "^frame " "$out/window.out")" = $frames ] &&
    [ "$(grep -c "^frame " "$out/headless.out")" = $frames ]'
expect "the window plays the same game frame for frame" \
    'diff <(states "$out/headless.out") <(states "$out/window.out") > "$out/states.diff"' ||
    head -5 "$out/states.diff"
expect "frame 70 shows the same picture" '[ -n "$(shot "$out/window.out")" ] &&
    [ "$(shot "$out/window.out")" = "$(shot "$out/headless.out")" ]'
# The device's file holds what the last opening of the device played: not silence.
expect "the walk is heard" '[ "$(tr -d "\\000" < "$work/sound.raw" | wc -c)" -gt 0 ]'
elapsed=$(cat "$work/elapsed" 2>/dev/null || echo 0)
echo "the windowed run took $elapsed ms"
# Held back to real time: no faster than the frames' time, less the sound's lead and a margin.
expect "the window shows the walk at the game's speed" '[ "$elapsed" -ge $((frames * frame_ms * 3 / 4)) ]'
echo "checks: $passes passed, $failures failed"
[ $failures = 0 ]
