#!/usr/bin/env bash
# Smoke test of what a run without sound says: SDL's audio driver is one that cannot open and the
# corridor's music track is missing from the demo data. The missing device is said once on standard
# error (though the game asks for it at start-up, for the CD player and at the level), and the
# diagnostic log (--log) names the missing track's file in one line. SDL's dummy video driver stands
# in for the display. Skipped (exit 77) without the SDL back-end.
# usage: sdl_nosound.sh VUZ VUZTOOL HAVE_SDL2 OUTDIR
set -euo pipefail
vuz="$1"; vuztool="$2"; have_sdl="$3"; out="$4"
[ "$have_sdl" = ON ] || { echo "SKIP: built without SDL2"; exit 77; }

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vuztool" demo-data "$work/data" >/dev/null
# No music at all: whatever track the corridor plays is missing.
rm -f "$work/data/music/"*
XDG_CONFIG_HOME="$work/config" DISPLAY=none SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=none-such \
    ASAN_OPTIONS=detect_leaks=0 "$vuz" --data "$work/data" --level horror4 --frames 90 --log \
    > "$out/nosound.out" 2> "$out/nosound.err"

failed=0
nosound=$(grep -c "no sound" "$out/nosound.err" || true)
echo "lines saying no sound: $nosound"
[ "$nosound" = 1 ] || { echo "the missing device was said $nosound times, not once"; failed=1; }
missing=$(grep -c "^$work/data/music/track[0-9][0-9]\.wav: no such file" "$out/nosound.out" || true)
echo "log lines naming a missing track's file: $missing"
grep "music" "$out/nosound.out" || true
[ "$missing" = 1 ] || { echo "the missing track was named $missing times, not once"; failed=1; }
exit $failed
