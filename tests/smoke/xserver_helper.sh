#!/usr/bin/env bash
# The window tests' own virtual X server and window manager (tests/support/xserver.sh), with Xvfb and
# openbox replaced by stand-ins that fail as they can on a busy machine: a program that ends before it
# answers is started again and what it said is printed with its exit status; one that never answers,
# or ends at every start, fails the start and says why. Two servers started side by side have
# displays of their own, each letting in only the clients that hold its cookie, and openbox writes its
# files in the server's directory. Skipped (exit 77) where Xvfb, xauth, openbox or wmctrl is missing.
# usage: xserver_helper.sh OUTDIR
set -uo pipefail
out="$1"
for tool in Xvfb xauth openbox wmctrl; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
done
support="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)"
source "$support/checks.sh"
source "$support/xserver.sh"
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'x_stop; rm -rf "$work"' EXIT

# A stand-in for each program: its Nth start does what line N of plan.PROGRAM says:
#   ends   says "stand-in PROGRAM: start N refused" and ends with status 3;
#   hangs  says "stand-in PROGRAM: start N hangs" and runs on without doing anything;
#   real   runs the real program.
mkdir -p "$work/bin"
for program in Xvfb openbox; do
    cat > "$work/bin/$program" <<STANDIN
#!/usr/bin/env bash
n=\$((\$(cat "$work/count.$program" 2>/dev/null || echo 0) + 1))
echo \$n > "$work/count.$program"
case "\$(sed -n "\${n}p" "$work/plan.$program")" in
ends) echo "stand-in $program: start \$n refused"; exit 3 ;;
hangs) echo "stand-in $program: start \$n hangs"; exec sleep 600 ;;
*) exec "$(command -v "$program")" "\$@" ;;
esac
STANDIN
    chmod +x "$work/bin/$program"
done
export PATH="$work/bin:$PATH"

# judge NAME RC WANT PHRASE...: a start (its output in OUTDIR/NAME.out) returned RC; it must return
# WANT and its output hold each PHRASE (a PHRASE starting with ! must not be there).
judge() {
    local name=$1 rc=$2 want=$3 phrase
    shift 3
    expect "$name: the start returns $want" '[ $rc = $want ]' || sed 's/^/  /' "$out/$name.out"
    for phrase; do
        if [ "${phrase:0:1}" = "!" ]; then
            expect "$name: does not say \"${phrase:1}\"" '! grep -qF -- "${phrase:1}" "$out/$name.out"'
        else
            expect "$name: says \"$phrase\"" 'grep -qF -- "$phrase" "$out/$name.out"'
        fi || sed 's/^/  /' "$out/$name.out"
    done
}
# reaches DISPLAY AUTHORITY: a client holding the cookies of file AUTHORITY is let in on DISPLAY
# (refused, wmctrl says it cannot open the display).
reaches() {
    local said
    said=$(DISPLAY=$1 XAUTHORITY=$2 wmctrl -m 2>&1)
    ! echo "$said" | grep -q "Cannot open display"
}
# plan PROGRAM WHAT...: what the stand-in does at each of its next starts.
plan() {
    printf '%s\n' "${@:2}" > "$work/plan.$1"
    rm -f "$work/count.$1"
}

# x_case NAME XVFB_PLAN WANT PHRASE...: starts a server; a server that started is kept for what follows.
x_case() {
    local name=$1 rc=0
    plan Xvfb $2
    x_start "$out/$name" 640x480x24 > "$out/$name.out" 2>&1 || rc=$?
    judge "$name" $rc "${@:3}"
}
x_case xvfb-ends-always "ends ends ends" 1 \
    "(start 3 of 3); it said:" "stand-in Xvfb: start 3 refused"
x_case xvfb-ends-once "ends real" 0 \
    "Xvfb ended with status 3 before it gave its display number (start 1 of 3); it said:" \
    "stand-in Xvfb: start 1 refused" "!(start 2 of 3)"
expect "the server started lets its clients in" '[ -n "$x_pid" ] && reaches "$DISPLAY" "$XAUTHORITY"'

# wm_case NAME OPENBOX_PLAN WAIT WANT PHRASE...: starts openbox on that server, waiting up to WAIT
# seconds, then asks it (wmctrl -m) and ends it.
wm_case() {
    local name=$1 wait=$3 rc=0
    plan openbox $2
    (
        wait_seconds=$wait
        wm_start && wmctrl -m
        rc=$?
        wm_stop
        exit $rc
    ) > "$out/$name.out" 2>&1 || rc=$?
    judge "$name" $rc "${@:4}"
}
# Nothing will ever answer: a short wait serves. (First, while no window manager has been on the
# server: wmctrl then finds none.)
wm_case openbox-never-answers hangs 3 1 \
    "gave up waiting for openbox to answer on :" "still running but does not answer; wmctrl -m says:" \
    "Cannot get window manager info" "stand-in openbox: start 1 hangs"
wm_case openbox-ends-always "ends ends ends" 120 1 \
    "(start 1 of 3); it said:" "stand-in openbox: start 2 refused" "(start 3 of 3); it said:" \
    "stand-in openbox: start 3 refused"
wm_case openbox-ends-once "ends real" 120 0 \
    "openbox ended with status 3 before it answered on :" "(start 1 of 3); it said:" \
    "stand-in openbox: start 1 refused" "Name: Openbox" "!(start 2 of 3)"
expect "openbox keeps its log in the server's directory" '[ -f "$out/xvfb-ends-once/cache/openbox/openbox.log" ]'

# Two servers side by side (the one started above and another): displays of their own, and each
# refuses the other's cookie.
first=$DISPLAY first_auth=$XAUTHORITY first_pid=$x_pid
plan Xvfb real
x_start "$out/second" 640x480x24
expect "two servers have displays of their own" '[ -n "$first" ] && [ -n "$DISPLAY" ] && [ "$first" != "$DISPLAY" ]'
expect "a client with the first server's cookie reaches it" 'reaches "$first" "$first_auth"'
expect "a client with the second server's cookie is refused by the first" '! reaches "$first" "$XAUTHORITY"'
expect "a client with no cookie is refused" '! reaches "$DISPLAY" /dev/null'
x_stop
x_pid=$first_pid
x_stop

echo "checks: $passes passed, $failures failed"
[ "$failures" = 0 ]
