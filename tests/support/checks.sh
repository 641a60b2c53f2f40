# The checks of a smoke script, sourced by it: `expect NAME CONDITION` evaluates CONDITION (a shell
# expression), prints "ok: NAME" or "FAILED: NAME" and counts it in $passes or $failures. A failed check
# returns 1, so that `expect ... || echo "  it said: ..."` adds what was seen.
passes=0 failures=0
expect() { # name, condition
    if eval "$2"; then echo "ok: $1"; passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); return 1; fi
}

# How long a smoke script waits for something outside the game under test: the virtual X server, the
# window manager, a window to appear, change or close, a process to end. A machine busy with other
# builds (loads of 11 to 22 on 8 cores) can take tens of seconds to start a program or answer; the
# limit is there only to end a test that would never get it. tests/CMakeLists.txt gives the same figure
# (VUZ_TEST_WAIT_SECONDS, passed down to the scripts) and sizes each entry's time limit with it. The
# waits that measure the game itself (its paced frames, a movie's length) keep their own.
wait_seconds=${VUZ_TEST_WAIT_SECONDS:-120}
# `wait_for WHAT COMMAND...` runs COMMAND every tenth of a second until it succeeds; when it has not
# within wait_seconds, says so ("gave up waiting for WHAT after N s") and returns 1.
wait_for() {
    local what="$1" start=$SECONDS
    shift
    until "$@"; do
        if [ $((SECONDS - start)) -ge "$wait_seconds" ]; then
            echo "gave up waiting for $what after $((SECONDS - start)) s"
            return 1
        fi
        sleep 0.1
    done
}
# True once process PID has ended: a condition for wait_for.
ended() { ! kill -0 "$1" 2>/dev/null; }
