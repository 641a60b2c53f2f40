#!/usr/bin/env bash
# A damaged level image, texture pack or font in the data directory, as a user would meet it: the built
# vuz ends with exit 1 and, on standard error, a message that names the file with '/' as it lies on
# disk and says what is wrong with it, after the game's own text.
# usage: damaged_files.sh VUZ VUZTOOL
set -uo pipefail
vuz="$1"; vuztool="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" ASAN_OPTIONS=detect_leaks=0
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

"$vuztool" demo-data "$work/demo" >/dev/null || { echo "FAILED: demo data"; exit 1; }
# The data's own names of the corridor's files and the font, whatever their case.
image=$(find "$work/demo" -ipath "$work/demo/level/horror4.dfx")
pack=$(find "$work/demo" -ipath "$work/demo/level/horror4.vfx")
font=$(find "$work/demo" -maxdepth 1 -iname font.3df)
expect "the demo data has the corridor's files and the font" '[ -f "$image" ] && [ -f "$pack" ] && [ -f "$font" ]'

# run NAME FILE DAMAGE EXPECTED: damages a copy of the demo data's FILE, plays the corridor and checks
# that stderr holds EXPECTED (with its file's path in place of @) and the exit code is 1.
run() {
    local name="$1" file="$2" damage="$3" want="$4"
    rm -rf "$work/data" && cp -a "$work/demo" "$work/data"
    local target="$work/data/${file#"$work/demo/"}"
    case "$damage" in
    empty) : >"$target" ;;
    cut) truncate -s $(($(stat -c %s "$target") / 2)) "$target" ;;
    missing) rm "$target" ;;
    folder) rm "$target" && mkdir "$target" ;;
    loop) rm "$target" && ln -s "$(basename "$target")" "$target" ;;
    esac
    local err rc
    err=$("$vuz" --headless --frames 5 --data "$work/data" --level horror4 2>&1 >/dev/null); rc=$?
    want="${want//@/$target}"
    expect "$name: exit 1" '[ $rc = 1 ]'
    expect "$name: says \"$want\"" 'grep -qF -- "$want" <<<"$err"'
    expect "$name: no backslash in the message" '! grep -q "\\\\" <<<"$err"'
}

run "an empty level image" "$image" empty "Vuz: Enter the Mirlo: Unable to load @. The file is empty."
run "a level image cut short" "$image" cut "Vuz: Enter the Mirlo: Unable to load @. "
run "a missing level image" "$image" missing "Unable to load @. Cannot open: No such file or directory."
run "a folder for the texture pack" "$pack" folder "Unable to load @. Cannot open: a directory."
run "a texture pack that links to itself" "$pack" loop "Unable to load @. Cannot open: Too many levels of symbolic links."
run "an empty font" "$font" empty "@: the file is empty."
run "a font cut short" "$font" cut "@: the file is cut short: "

echo "checks: $passes passed, $failures failed"
[ $failures = 0 ]
