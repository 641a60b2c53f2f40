#!/usr/bin/env bash
# The SDL window under a window manager (openbox) on a virtual X server, as a player meets it:
#   place       the window opens whole inside the desktop's usable area, its frame and title bar on the
#               screen: a size saved on a bigger desktop (1598 x 1160 on 800 x 600) is fitted with its
#               shape kept and stays saved for a bigger desktop; the first start on a 1366 x 768 laptop
#               gets the largest picture-shaped window that fits; a saved size that fits is kept; a
#               window framed late (openbox started 5 s after it) is fitted inside its frame then.
#   maximise    a maximised window stays maximised when the focus goes to another window and comes back.
#   fullscreen  Alt+Enter's full screen comes back at the next start, and so does its window; --fullscreen
#               forces full screen without changing what Alt+Enter chose.
# Each screen is a virtual X server of its own with openbox on it (tests/support/xserver.sh: its output
# and openbox's are kept in OUTDIR/x_NAME). Skipped (exit 77) where Xvfb, xauth, openbox, wmctrl,
# xdotool, the SDL back-end or the X helper is missing.
# usage: sdl_window_wm.sh MODE VUZ VUZTOOL XSMOKE HAVE_SDL2 OUTDIR
set -euo pipefail
mode="$1"; vuz="$2"; vuztool="$3"; xsmoke="$4"; have_sdl="$5"; out="$6"
skip() { echo "SKIP: $*"; exit 77; }
[ "$have_sdl" = ON ] || skip "built without SDL2"
for tool in Xvfb xauth openbox wmctrl xdotool; do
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
# The demo data: the game waits on its title screen while the window is checked.
"$vuztool" demo-data "$work/data" >/dev/null

# What every run on the virtual server shares: the game and checks of its window.
export XDG_CONFIG_HOME="$work/config"
cat > "$work/lib.sh" <<LIB
set -euo pipefail
source "$checks"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
xsmoke="$xsmoke"
title="Vuz: Enter the Mirlo"
settings="$work/config/vuz/registry.txt"
fail() { echo "FAIL: \$*"; exit 1; }
# Starts the game with the given options; sets pid and id (its window).
start() {
    "$vuz" --data "$work/data" "\$@" >> "$out/\$log.log" 2>&1 &
    pid=\$!
    id=\$("\$xsmoke" find "\$title" \$((wait_seconds * 1000))) || fail "no window"
}
# Closes the window as its close button does and waits for the game to end.
stop() {
    "\$xsmoke" close "\$id"
    wait_for "the game to end after its close button" ended \$pid || { kill \$pid; fail "the game did not close"; }
    wait \$pid || fail "the game ended with an error"
}
# Reads the window's geometry: client x y w h, frame left right top bottom, usable area ax ay aw ah.
geometry() {
    read -r x y w h left right top bottom ax ay aw ah < <("\$xsmoke" geometry "\$id")
}
# The window and its frame lie inside the usable area.
whole() {
    geometry
    [ \$((x - left)) -ge \$ax ] && [ \$((y - top)) -ge \$ay ] &&
        [ \$((x + w + right)) -le \$((ax + aw)) ] && [ \$((y + h + bottom)) -le \$((ay + ah)) ] &&
        [ \$((top + bottom + left + right)) -gt 0 ]
}
# Waits for a condition (a command) on the window to hold, then checks that it still holds a second later.
settle() {
    wait_for "\\"\$*\\" to hold" "\$@" || true
    sleep 1
    "\$@"
}
state() { "\$xsmoke" state "\$id"; }
has_state() { state | grep -qw "\$1"; }
lacks_state() { ! has_state "\$1"; }
active() { [ "\$(xdotool getactivewindow 2>/dev/null)" = "\$((id))" ]; }
activate() {
    wmctrl -i -a "\$id"
    settle active || fail "the game's window did not get the focus"
}
# A number the settings file holds under the window's key (a dword, decimal or hex), empty when none.
saved() {
    local v
    v=\$(grep -a "^\$1=dword:" "\$settings" 2>/dev/null | head -1 | sed 's/^[^:]*://')
    [ -n "\$v" ] && echo \$((v)) || true
}
# Starts openbox on the screen (for a check that runs without it at first); it ends with the server.
late_wm() {
    source "$support/xserver.sh"
    x_dir=\$1 x_pid=\$2
    wm_start || fail "openbox did not start (its output and the server's: \$x_dir)"
}
show() { geometry; echo "\$1: window \${w}x\${h} at (\$x,\$y), frame \$left \$right \$top \$bottom, usable \${aw}x\${ah} at (\$ax,\$ay); state: \$(state)"; }
LIB

# Runs a script of checks on a virtual screen of the given size, with openbox on it. With "late", the
# script starts openbox itself (late_wm), once the game's window is open.
on_screen() {
    local size="$1" name="$2" when="${3:-}" rc=0
    : > "$out/$name.log"
    echo "== $name ($size)"
    x_start "$out/x_$name" "${size}x24" -wr || { echo "FAIL: no X server"; exit 1; }
    if [ "$when" != late ]; then
        wm_start || { echo "FAIL: openbox did not start (its output and the server's: $out/x_$name)"; exit 1; }
    fi
    bash -c "log=$name; x_dir='$out/x_$name'; x_pid=$x_pid; source '$work/lib.sh'; source '$work/$name.sh'" || rc=$?
    x_stop
    [ "$rc" = 0 ] || exit "$rc"
}

settings_file() {
    mkdir -p "$work/config/vuz"
    printf '[vuz\\window]\nWidth=dword:%d\nHeight=dword:%d\n' "$1" "$2" > "$work/config/vuz/registry.txt"
}

case "$mode" in
place)
    # A size saved on a bigger desktop: fitted whole, its shape kept, as large as fits; the settings
    # file keeps it for the bigger desktop.
    settings_file 1598 1160
    cat > "$work/big_saved.sh" <<'CHECK'
start
settle whole || { show "big saved size"; fail "the window is not whole on the desktop"; }
show "big saved size"
[ $((w * 1160 - h * 1598)) -le 1598 ] && [ $((h * 1598 - w * 1160)) -le 1160 ] || fail "the saved size's shape is lost"
[ $((w + left + right)) -eq $aw ] || [ $((h + top + bottom)) -eq $ah ] || fail "the window is smaller than fits"
stop
[ "$(saved Width)" = 1598 ] && [ "$(saved Height)" = 1160 ] || fail "the saved size was lost"
CHECK
    on_screen 800x600 big_saved
    # The first start on a laptop's screen: the picture's shape (4:3), as large as fits.
    rm -rf "$work/config"
    cat > "$work/first_start.sh" <<'CHECK'
start
settle whole || { show "first start"; fail "the window is not whole on the desktop"; }
show "first start"
[ $((w * 3 - h * 4)) -le 4 ] && [ $((h * 4 - w * 3)) -le 3 ] || fail "the window is not the picture's shape"
[ $((h + top + bottom)) -eq $ah ] || fail "the window is smaller than fits"
stop
CHECK
    on_screen 1366x768 first_start
    # A saved size that fits is kept as it is.
    settings_file 700 500
    cat > "$work/fits.sh" <<'CHECK'
start
settle whole || { show "saved size that fits"; fail "the window is not whole on the desktop"; }
show "saved size that fits"
[ "$w" -eq 700 ] && [ "$h" -eq 500 ] || fail "the saved size 700x500 was not kept"
stop
CHECK
    on_screen 1280x1024 fits
    # A window manager that frames the window late (a busy machine, or one started after the game): the
    # window is fitted inside the frame when it comes, however late.
    settings_file 1598 1160
    cat > "$work/late_frame.sh" <<'CHECK'
start
sleep 5
late_wm "$x_dir" "$x_pid"
settle whole || { show "frame come late"; fail "the window was not fitted inside the frame that came late"; }
show "frame come late"
[ $((w + left + right)) -eq $aw ] || [ $((h + top + bottom)) -eq $ah ] || fail "the window is smaller than fits"
stop
CHECK
    on_screen 800x600 late_frame late
    ;;
maximise)
    cat > "$work/maximise.sh" <<'CHECK'
maximised() { has_state _NET_WM_STATE_MAXIMIZED_VERT && has_state _NET_WM_STATE_MAXIMIZED_HORZ; }
start
activate
wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
settle maximised || fail "the window manager did not maximise the window"
show "maximised"
# The focus goes to another window (the game pauses) and comes back.
"$xsmoke" window "another window" &
other=$!
"$xsmoke" find "another window" $((wait_seconds * 1000)) >/dev/null || fail "no other window"
wmctrl -a "another window"
settle eval '! active' || fail "the focus did not leave the game"
activate
sleep 2
show "focus back"
maximised || fail "the window was un-maximised when the focus came back"
geometry
[ $((w + left + right)) -eq $aw ] && [ $((h + top + bottom)) -eq $ah ] || fail "the window no longer fills the desktop"
kill $other
stop
CHECK
    on_screen 800x600 maximise
    ;;
fullscreen)
    cat > "$work/fullscreen.sh" <<'CHECK'
full() { has_state _NET_WM_STATE_FULLSCREEN; }
windowed() { ! full; }
alt_enter() {
    activate
    xdotool key alt+Return
}
# Alt+Enter switches to full screen; the next start comes back in it.
start
settle windowed || fail "the first start is not a window"
alt_enter
settle full || fail "Alt+Enter did not switch to full screen"
stop
[ "$(saved Fullscreen)" = 1 ] || fail "full screen was not saved: $(saved Fullscreen)"
start
settle full || { show "restart"; fail "full screen was forgotten at the next start"; }
show "restart after Alt+Enter"
# Alt+Enter back to the window; the next start is a window.
alt_enter
settle windowed || fail "Alt+Enter did not leave full screen"
stop
[ "$(saved Fullscreen)" = 0 ] || fail "the window was not saved: $(saved Fullscreen)"
start
settle windowed || { show "restart"; fail "the next start is not a window"; }
show "restart after Alt+Enter back"
stop
# --fullscreen forces full screen and leaves Alt+Enter's choice as it was.
start --fullscreen
settle full || fail "--fullscreen did not start in full screen"
stop
[ "$(saved Fullscreen)" = 0 ] || fail "--fullscreen changed the saved choice"
CHECK
    on_screen 800x600 fullscreen
    ;;
*)
    echo "unknown mode $mode"; exit 2 ;;
esac
echo "ok: $mode"
