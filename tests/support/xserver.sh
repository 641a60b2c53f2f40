# A virtual X server and a window manager of a smoke script's own, sourced after checks.sh (its
# wait_for and wait_seconds). Nothing is taken that another test run on the machine may take too:
#   - the server picks its own display number (Xvfb -displayfd: the first number whose sockets it can
#     bind, which no other server then holds). A number looked for beforehand among the lock files in
#     /tmp (xvfb-run -a's search) can be found free by several runs starting together; xvfb-run tries
#     the next number when its server finds the one it chose taken, and after ten such tries runs its
#     command on a display where its server never started, so the window manager, the game and every
#     check find no display at all;
#   - it lets in only the clients holding its cookie (an authority file of its own), so a client that
#     reached another server by mistake is refused there rather than acting on it;
#   - the window manager keeps its files (openbox writes its log under the cache directory) in the
#     server's directory, not under the user's home.
# The server never resets (-noreset). One that resets each time its last client leaves (as each of
# wmctrl's polls leaves it before openbox has connected) can drop a client that connects meanwhile:
# openbox was once seen ending with "Failed to open the display" on a server that wmctrl reached.
# Each server has a directory of its own, kept after the run: the server's output (xvfb.log), the
# window manager's output of each start (openbox.N.log), wmctrl's last answer and the cookie. What
# fails says why: the program's exit status and output are printed.
#
#   x_start DIR SIZE [XVFB OPTION...]  starts a server with one screen of SIZE (e.g. 800x600x24); sets
#                                       x_pid and exports DISPLAY and XAUTHORITY. A server that ends
#                                       before it gives its display number is started again, up to
#                                       x_starts times; returns 1 when none gave one.
#   x_stop                              ends the server (and its window manager).
#   wm_start                            starts openbox on the server and waits until it answers
#                                       (`wmctrl -m`); one that ends before it answers is started
#                                       again, up to wm_starts times. Sets wm_pid; returns 1 when it
#                                       never answered.
#   wm_stop                             ends the window manager.
# The starts of a program share one wait of wait_seconds (a program's start on a busy machine can take
# tens of seconds; one that ends, ends at once), so that a test's time limit counts one wait for each.
x_pid="" x_dir="" wm_pid=""
x_starts=3 wm_starts=3

# Prints a program's output file, indented under what the caller said.
said() { sed 's/^/    /' "$1"; }

x_start() {
    local dir=$1 size=$2 try rc cookie began=$SECONDS
    shift 2
    mkdir -p "$dir"
    x_dir=$dir
    export XAUTHORITY="$dir/xauthority"
    : > "$XAUTHORITY"
    # The server takes every cookie in its file, whatever display an entry names: the entry the clients
    # look for, under the display's own number, is added once the server has given it.
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
    for try in $(seq "$x_starts"); do
        local wait_seconds=$((wait_seconds - (SECONDS - began)))
        [ "$wait_seconds" -gt 0 ] || { echo "no time is left to start Xvfb again"; return 1; }
        began=$SECONDS
        : > "$dir/display"
        Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 "$size" "$@" \
            3> "$dir/display" > "$dir/xvfb.log" 2>&1 &
        x_pid=$!
        if ! wait_for "Xvfb to give its display number" x_numbered_or_ended; then
            echo "Xvfb (pid $x_pid) is still running but gave no display number; it said:"
            said "$dir/xvfb.log"
            x_stop
            return 1
        fi
        if [ -s "$dir/display" ]; then
            export DISPLAY=":$(head -1 "$dir/display")"
            xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
            return 0
        fi
        rc=0
        wait "$x_pid" || rc=$?
        x_pid=""
        echo "Xvfb ended with status $rc before it gave its display number (start $try of $x_starts); it said:"
        said "$dir/xvfb.log"
    done
    return 1
}
x_numbered_or_ended() { [ -s "$x_dir/display" ] || ended "$x_pid"; }

# Ends process $1 (TERM, then KILL if it has not ended within 10 s) and reaps it.
end_process() {
    local wait_seconds=10
    kill "$1" 2>/dev/null || true
    wait_for "process $1 to end" ended "$1" >/dev/null || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

x_stop() {
    wm_stop
    if [ -n "$x_pid" ]; then
        end_process "$x_pid"
        x_pid=""
    fi
}

wm_answers() { wmctrl -m > "$x_dir/wmctrl.out" 2>&1; }
wm_answers_or_ended() { wm_answers || ended "$wm_pid"; }

wm_start() {
    local try rc log began=$SECONDS
    for try in $(seq "$wm_starts"); do
        local wait_seconds=$((wait_seconds - (SECONDS - began)))
        [ "$wait_seconds" -gt 0 ] || { echo "no time is left to start openbox again"; return 1; }
        began=$SECONDS
        log="$x_dir/openbox.$try.log"
        # Its settings come from XDG_CONFIG_HOME (the test's own) or else the system's.
        XDG_CACHE_HOME="$x_dir/cache" openbox --sm-disable > "$log" 2>&1 &
        wm_pid=$!
        if ! wait_for "openbox to answer on $DISPLAY" wm_answers_or_ended; then
            echo "openbox (pid $wm_pid, start $try of $wm_starts) is still running but does not answer; wmctrl -m says:"
            said "$x_dir/wmctrl.out"
            echo "openbox said:"
            said "$log"
            wm_stop
            return 1
        fi
        wm_answers && return 0
        rc=0
        wait "$wm_pid" || rc=$?
        wm_pid=""
        echo "openbox ended with status $rc before it answered on $DISPLAY (start $try of $wm_starts); it said:"
        said "$log"
        if ended "$x_pid"; then
            echo "the X server has ended; it said:"
            said "$x_dir/xvfb.log"
            return 1
        fi
    done
    return 1
}

wm_stop() {
    if [ -n "$wm_pid" ]; then
        end_process "$wm_pid"
        wm_pid=""
    fi
}
