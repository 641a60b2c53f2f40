#!/usr/bin/env bash
# Smoke test of the ways out of the SDL game while its sound plays: SDL's disk audio driver runs a real
# mixing thread without a sound card (its file must grow, so the mixer's callback runs), on a virtual
# X server of its own for each (tests/support/xserver.sh; its output kept in OUTDIR/x_CASE). Each way
# must end the process by itself, with no sanitizer report:
#   display  the X server dies under the game (a lost remote session): the X library ends the process;
#   fatal    the hub's level file is damaged: the title's new game stops with the fatal message, whose
#            box is closed as a player closes it;
#   close    the window's close button.
# (The pause menu's quit is the fatal routine without a message: sdl_fatal_exit.cpp plays it.)
# Skipped (exit 77) where Xvfb, xauth, the SDL back-end or the X helper is missing.
# usage: sdl_exit.sh VUZ VUZTOOL XSMOKE HAVE_SDL2 OUTDIR [CASE...]
set -euo pipefail
vuz="$1"; vuztool="$2"; xsmoke="$3"; have_sdl="$4"; out="$5"; shift 5
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(display fatal close)
skip() { echo "SKIP: $*"; exit 77; }
[ "$have_sdl" = ON ] || skip "built without SDL2"
for tool in Xvfb xauth; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/deps.sh installs it)"
done
[ -x "$xsmoke" ] || skip "the X helper was not built"
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"

mkdir -p "$out"
work=$(mktemp -d)
gamepid=""
cleanup() {
    [ -z "$gamepid" ] || kill "$gamepid" 2>/dev/null || true
    x_stop
    rm -rf "$work"
}
trap cleanup EXIT
"$vuztool" demo-data "$work/data" >/dev/null
# The fatal case's data: the hub's level file cut short.
cp -r "$work/data" "$work/damaged"
hub=map5.dfx
head -c 100 "$work/data/level/$hub" > "$work/damaged/level/$hub"
# The title's track (3, the track of a level past the table) made a minute long, so that it has not
# ended by the time the box is closed, should it play on into the hub's load: silence, 16-bit mono at
# 11025 Hz.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
bytes=$((11025 * 2 * 60))
{
    printf "RIFF$(le32 $((36 + bytes)))WAVEfmt $(le32 16)\\x01\\x00\\x01\\x00$(le32 11025)$(le32 22050)\\x02\\x00\\x10\\x00"
    printf "data$(le32 $bytes)"
    head -c $bytes /dev/zero
} > "$work/damaged/music/track03.wav"

export XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=10
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1

# Waits for the game to end; its exit code in $rc, or fails.
waitGame() {
    if ! wait_for "the game to end" ended "$gamepid"; then
        echo "$1: the game did not end"
        # A game waiting on its error box does not take SIGTERM: it is killed outright after a while,
        # so that the test reports it rather than waits on it.
        kill "$gamepid"
        for i in $(seq 50); do kill -0 "$gamepid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$gamepid" 2>/dev/null || true
        wait "$gamepid" || true
        gamepid=""
        return 1
    fi
    rc=0
    wait "$gamepid" || rc=$?
    gamepid=""
}

# True once the mixing thread has written $2 bytes to the disk file $1 (it runs while sound plays).
mixed() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$2" ]; }

failed=0
for c in "${cases[@]}"; do
    log="$out/sdl_exit_$c.log"
    raw="$work/$c.raw"
    export SDL_DISKAUDIOFILE="$raw"
    # A virtual X server of its own for each case, so that the display case can end it.
    x_start "$out/x_$c" 1280x1024x24 || { echo "$c: no X server"; exit 1; }
    data="$work/data"
    level=horror4
    if [ "$c" = fatal ]; then data="$work/damaged"; level=map7; fi
    "$vuz" --data "$data" --level "$level" > "$log" 2>&1 &
    gamepid=$!
    id=$("$xsmoke" find "Vuz: Enter the Mirlo" $((wait_seconds * 1000)))
    # A second of sound (mono 16-bit at 22050 Hz) before the way out is taken.
    wait_for "a second of sound mixed into $raw" mixed "$raw" 44100
    expect=0
    case "$c" in
    display)
        x_stop
        expect=any
        ;;
    fatal)
        # Return skips the boot movies and starts the new game on the title's television, which loads
        # the damaged hub. The fatal message's box has the game's title: it is closed as a player
        # closes it. The load runs through the sanitizer build, which a busy machine slows to minutes:
        # the keys go on until the game has ended (up to five minutes; 100 s seen at a load of 8 on 8 cores).
        # They are half a second apart, as a player hurrying the game on presses it: the first press the
        # title's menu takes starts the new game, and the menu closes so that the later ones cannot start it
        # again (they only hurry the title's camera on).
        pressed_from=$SECONDS
        while [ $((SECONDS - pressed_from)) -lt 300 ]; do
            kill -0 "$gamepid" 2>/dev/null || break
            if grep -q "Unable to load" "$log"; then
                box=$("$xsmoke" find "Vuz: Enter the Mirlo" 1000 2>/dev/null || true)
                [ -z "$box" ] || "$xsmoke" close "$box"
            else
                "$xsmoke" key "$id" Return 2>/dev/null || true
            fi
            sleep 0.5
        done
        expect=1
        ;;
    close)
        "$xsmoke" close "$id"
        ;;
    esac
    if ! waitGame "$c"; then failed=1; x_stop; continue; fi
    x_stop
    problem=""
    if grep -q -e "ERROR: AddressSanitizer" -e "runtime error:" -e "ERROR: LeakSanitizer" "$log"; then
        problem="a sanitizer report"
    elif [ "$expect" = any ] && [ "$rc" -ge 128 ]; then
        problem="killed by signal $((rc - 128))"
    elif [ "$expect" != any ] && [ "$rc" != "$expect" ]; then
        problem="exit code $rc, not $expect"
    elif [ "$c" = fatal ] && ! grep -q "Unable to load .*$hub" "$log"; then
        problem="no fatal message naming $hub"
    fi
    if [ -n "$problem" ]; then
        echo "$c: $problem (log: $log)"
        sed -n 1,60p "$log"
        failed=1
    else
        echo "$c: ended cleanly with code $rc after $(stat -c %s "$raw") bytes of sound"
    fi
done
exit $failed
