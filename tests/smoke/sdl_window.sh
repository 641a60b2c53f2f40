#!/usr/bin/env bash
# Smoke test of the SDL back-end on a virtual X server: the window titled "Vuz: Enter the Mirlo" opens,
# a screenshot shows it (the board's picture on the white root), and its close button ends the game
# cleanly. The X server is one of its own (tests/support/xserver.sh; its output kept in OUTDIR/x).
# Skipped (exit 77) where Xvfb, xauth, the SDL back-end or the X helper is missing.
# usage: sdl_window.sh VUZ VUZTOOL XSMOKE HAVE_SDL2 OUTDIR
set -euo pipefail
vuz="$1"; vuztool="$2"; xsmoke="$3"; have_sdl="$4"; out="$5"
skip() { echo "SKIP: $*"; exit 77; }
[ "$have_sdl" = ON ] || skip "built without SDL2"
for tool in Xvfb xauth; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/deps.sh installs it)"
done
[ -x "$xsmoke" ] || skip "the X helper was not built"

mkdir -p "$out"
support="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)"
checks="$support/checks.sh"
source "$checks"
source "$support/xserver.sh"
work=$(mktemp -d)
trap 'x_stop; rm -rf "$work"' EXIT
# Data that gets through boot and the level load: images and a pack made by the writers.
"$vuztool" corpus levelfile "$work/corpus" >/dev/null
"$vuztool" corpus herofile "$work/corpus-hero" >/dev/null
mkdir -p "$work/data/level"
# A hero without a model: the window must show nothing but the clear colour.
cp "$work/corpus-hero/hero-bare.dfx" "$work/data/vuz.dfx"
cp "$work/corpus/image.dfx" "$work/data/level/map7.dfx"
cp "$work/corpus/pack-formats.vfx" "$work/data/level/map7.vfx"
"$vuztool" font "$work/data/font.3df"

cat > "$work/run.sh" <<INNER
set -euo pipefail
source "$checks"
export XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
"$vuz" --data "$work/data" > "$out/sdl_window.log" 2>&1 &
pid=\$!
id=\$("$xsmoke" find "Vuz: Enter the Mirlo" \$((wait_seconds * 1000)))
# The first picture, looked for a second apart (each look writes the whole screen).
picture() { sleep 1; "$xsmoke" shot "\$id" "$out/sdl_window.ppm"; }
wait_for "the window's first picture" picture
"$xsmoke" close "\$id"
if ! wait_for "the game to end after its close button" ended \$pid; then kill \$pid; exit 1; fi
wait \$pid
INNER
x_start "$out/x" 1280x1024x24 -wr || { echo "no X server"; exit 1; }
bash "$work/run.sh"
echo "screenshot: $out/sdl_window.ppm"
