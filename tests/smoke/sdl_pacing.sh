#!/usr/bin/env bash
# The paced frame through the built vuz in a window (SDL's dummy video and audio drivers): the game
# waits asleep between its frames, so it takes the processor its work needs, not a whole core, and
# still runs a frame every 34 to 36 ms. Measured in the demo corridor (300 frames), on the title, in
# the pause menu (a new game, then Escape in the hub, pressed by an input script) and on the hint
# screen before a level (the demo's loop walks from the title into a hub television; in a window no
# key then comes, so the screen stays up).
#
# The measures, taken from /proc while the game runs: the process's CPU time (all its threads), the
# wall time, and its main thread's time running, waiting for a processor (ready to run: the
# scheduler's run-queue delay) and asleep (the rest). A loaded machine stretches the wall time of
# both a wait that sleeps and one that spins, and a spinning wait gets no more of a core than the load
# leaves it, so the checks that hold however loaded the machine are: frames never come faster than
# one each 34 ms, and the main thread sleeps for at least a quarter of its own time (running or
# asleep; a spinning wait runs all of it; judged unless the game waited for a processor over three
# quarters of the time, when nearly every frame is late and has nothing to sleep). Where the machine
# left the game the processor it asked for (it waited for one at most a quarter of the time), a frame
# also takes at most 36 ms less those waits; and where it has no more work than processors (load
# average at most their number: else a processor's threads share it and each frame's work takes
# longer), the CPU time is at most three quarters of the wall time. A frame's work takes about a fifth
# of the frame on the cores these were first measured on (17 to 19 % of a core in all), so the bounds
# leave a machine whose cores are four times slower room, while a wait that spins runs the whole
# frame and fails both. What is not judged is said. Skipped (exit 77) without the SDL back-end, an
# optimised vuz or the scheduler's statistics.
# usage: sdl_pacing.sh VUZ VUZTOOL HAVE_SDL2 OUTDIR (VUZ an optimised build; empty: skipped)
set -euo pipefail
vuz="$1"; vuztool="$2"; have_sdl="$3"; out="$4"
[ "$have_sdl" = ON ] || { echo "SKIP: built without SDL2"; exit 77; }
[ -n "$vuz" ] || { echo "SKIP: no optimised vuz (VUZ_RELEASE_VUZ) to measure"; exit 77; }
[ -r /proc/self/schedstat ] || { echo "SKIP: no scheduler statistics in /proc"; exit 77; }

mkdir -p "$out"
work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
"$vuztool" demo-data "$work/data" >/dev/null
hz=$(getconf CLK_TCK)
cores=$(nproc)

# The samples spawn no process (a spawn on a loaded machine can take longer than a frame): bash's own
# clock, /proc read with its own read, the frames' file with mapfile.

# Microseconds of the wall clock.
nowUs() {
    NOW=${EPOCHREALTIME/[.,]/}
}

# The last game frame printed, in LAST; -1 before the first.
readLastFrame() {
    local lines words
    LAST=-1
    mapfile -t lines < "$work/frames"
    [ "${#lines[@]}" -gt 0 ] || return 0
    read -r -a words <<< "${lines[${#lines[@]} - 1]}"
    if [ "${words[0]:-}" = frame ] && [ -n "${words[2]:-}" ]; then LAST=${words[1]}; fi
}
lastFrame() {
    readLastFrame
    echo "$LAST"
}

# One sample of the running game, in SAMPLE: wall µs, CPU ticks (user + system, all threads), the
# main thread's run-queue delay in ns, the last game frame printed and the main thread's CPU ns. With "align" it is taken as
# the next frame line appears, so that two samples hold whole frames between them.
sample() {
    local stat fields sched run first
    if [ "$1" = align ]; then
        readLastFrame
        first=$LAST
        while readLastFrame; [ "$LAST" = "$first" ]; do
            kill -0 "$pid" 2>/dev/null || return 1
        done
    else
        readLastFrame
    fi
    nowUs
    read -r stat < "/proc/$pid/stat" || return 1
    read -r -a fields <<< "${stat##*) }"
    read -r run sched _ < "/proc/$pid/schedstat" || return 1
    SAMPLE="$NOW $((fields[11] + fields[12])) $sched $LAST $run"
}

start() { # ARGS...: the game in its window, printing its frames, until it is stopped
    : > "$work/frames"
    XDG_CONFIG_HOME="$work/config" DISPLAY=none SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        stdbuf -oL "$vuz" --data "$work/data" --hash "$@" > "$work/frames" 2> "$work/stderr" &
    pid=$!
}

waitFor() { # SECONDS CONDITION...: true once the condition holds, false when the game ended first
    local until=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || return 1
        [ "$(date +%s)" -lt "$until" ] || return 1
        sleep 0.05
    done
}
frameReached() { [ "$(lastFrame)" -ge "$1" ]; }
# The frames have stopped: none printed for a second, past frame N.
framesStopped() {
    local a b
    a=$(lastFrame)
    sleep 1
    b=$(lastFrame)
    [ "$a" = "$b" ] && [ "$b" -ge "$1" ]
}

failed=0
# judge NAME A B FRAMES: the checks between two samples; FRAMES 0 for a screen without game frames.
judge() {
    local name=$1 frames=$4 verdict load
    local t0 c0 w0 f0 r0 t1 c1 w1 f1 r1
    read -r t0 c0 w0 f0 r0 <<< "$2"
    read -r t1 c1 w1 f1 r1 <<< "$3"
    [ "$frames" = 0 ] || frames=$((f1 - f0))
    read -r load _ < /proc/loadavg
    verdict=$(awk -v name="$name" -v wall=$((t1 - t0)) -v cpu=$((c1 - c0)) -v hz="$hz" -v wait=$((w1 - w0)) \
        -v run=$((r1 - r0)) -v frames="$frames" -v load="$load" -v cores="$cores" 'BEGIN {
        wall /= 1e3; wait /= 1e6; run /= 1e6; cpu = cpu * 1000 / hz; asleep = wall - run - wait
        printf "%s: %.0f ms, CPU %.0f ms (%.1f %% of a core); main thread: ran %.0f ms, waited for a processor %.0f ms (%.0f %%), asleep %.0f ms (%.0f %%)", name, wall, cpu, 100 * cpu / wall, run, wait, 100 * wait / wall, asleep, 100 * asleep / wall
        if (frames > 0) printf "; %d frames, %.2f ms a frame, %.2f less the waits for a processor", frames, wall / frames, (wall - wait) / frames
        printf "; load %s on %d processors\n", load, cores
        bad = 0
        if (frames > 0 && wall / frames < 34) { printf "  FAIL: frames come faster than one each 34 ms\n"; bad = 1 }
        if (wait > wall * 3 / 4) {
            printf "  sleep not judged: the game waited for a processor over three quarters of the time\n"
        } else if (run > 3 * asleep) { printf "  FAIL: the main thread slept for less than a quarter of its own time\n"; bad = 1 }
        if (wait > wall / 4) {
            printf "  frame time and CPU share not judged: the machine kept the game waiting for a processor over a quarter of the time\n"
        } else {
            if (frames > 0 && (wall - wait) / frames > 36) { printf "  FAIL: frames slower than one each 36 ms\n"; bad = 1 }
            if (load > cores) {
                printf "  CPU share not judged: more work than processors makes each frame'"'"'s work take longer\n"
            } else if (cpu > wall * 3 / 4) { printf "  FAIL: more than three quarters of a core\n"; bad = 1 }
        }
        if (bad) print "verdict failed"
    }')
    echo "$verdict" | grep -v "^verdict" | tee -a "$out/pacing.txt"
    case "$verdict" in *"verdict failed"*) failed=1 ;; esac
}

stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}

# measureFrames NAME FROM TO ARGS...: the game frames FROM..TO of a run with ARGS.
measureFrames() {
    local name=$1 from=$2 to=$3 a b
    shift 3
    start "$@"
    waitFor 300 frameReached "$from" || { echo "$name: frame $from never came"; cat "$work/stderr"; failed=1; stop; return; }
    sample align || { echo "$name: the game ended before it was measured"; failed=1; stop; return; }
    a=$SAMPLE
    waitFor 300 frameReached "$to" || { echo "$name: frame $to never came"; cat "$work/stderr"; failed=1; stop; return; }
    sample align || { echo "$name: the game ended before it was measured"; failed=1; stop; return; }
    b=$SAMPLE
    judge "$name" "$a" "$b" 1
    stop
}

: > "$out/pacing.txt"
# The corridor, measured from frame 30 (the level loaded and running) to frame 300 or a little past
# it (the samples are taken as the frames are seen), then the game is stopped.
measureFrames corridor 30 300 --level horror4
# The title, after its movie: no key is pressed, so it stays up.
measureFrames title 30 300
# The pause menu: a new game from the title (JUMP in frame 150, as the demo's loop), and Escape in
# the hub in frame 262; the menu is up from there to the end.
printf '150 keydown J\n156 keyup J\n262 keydown 27\n264 keyup 27\n' > "$work/pause.input"
measureFrames pause-menu 300 570 --input "$work/pause.input"

# The hint screen: the loop's walk into the hub's television, the script cut before the JUMP that
# would choose the hint; past its end the window stays on the screen, waiting for a key.
awk '/^[0-9]/ && $1 >= 500 { exit } { print }' "$work/data/loop.input" > "$work/hint.input"
start --input "$work/hint.input"
if waitFor 300 framesStopped 400 && sample now && a=$SAMPLE && sleep 5 && sample now && b=$SAMPLE; then
    judge hint-screen "$a" "$b" 0
    read -r _ _ _ fa _ <<< "$a"
    read -r _ _ _ fb _ <<< "$b"
    [ "$fa" = "$fb" ] || { echo "hint-screen: game frames ran while the screen was measured"; failed=1; }
else
    echo "hint-screen: the walk never reached the screen"
    cat "$work/stderr"
    failed=1
fi
stop
exit $failed
