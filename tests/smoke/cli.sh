#!/usr/bin/env bash
# The command line as a user meets it: --help and --version exit 0 with their text, an unknown option
# exits 2 with the usage, a bad option value exits 2 with one line naming the option and what is wrong
# with its value, and a data directory without the game's files (or a file given for it) ends with exit
# 1 and a message naming the directory as typed, what is wrong and how to give the directory. A picture
# (--shot) that cannot be written is said with the system's reason and fails the run. The settings file
# is found in the home, never in the current folder, and one that starts with a byte-order mark is read.
# usage: cli.sh VUZ VERSION [VUZTOOL]  (without VUZTOOL the runs that need game data are left out)
set -uo pipefail
vuz="$1"; version="$2"; vuztool="${3:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" ASAN_OPTIONS=detect_leaks=0
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

out=$("$vuz" --help 2>&1); rc=$?
expect "--help exits 0" '[ $rc = 0 ]'
for option in --data --fullscreen --headless --frames --input --log --hash --shot --help --version; do
    expect "--help names $option" 'grep -q -- "^  $option" <<<"$out"'
done
expect "--help names the settings file" 'grep -qF "Settings file: $work/config/vuz/registry.txt" <<<"$out"'

out=$("$vuz" --version 2>&1); rc=$?
expect "--version exits 0 printing the version" '[ $rc = 0 ] && [ "$out" = "vuz $version" ]'

out=$("$vuz" --no-such-option 2>&1); rc=$?
expect "an unknown option exits 2 with the usage" '[ $rc = 2 ] && grep -q "^usage: vuz" <<<"$out"'

# Each bad value: exactly one line, exit 2, and nothing written (no settings folder, no picture or
# sound file in the current folder). Every row also names a picture and a sound file, so that a run
# that went ahead would write them.
bad() { # the line expected, then the arguments
    local want="$1"; shift
    rm -rf "$work/bad"; mkdir -p "$work/bad"
    out=$(cd "$work/bad" && XDG_CONFIG_HOME="$work/bad/config" "$vuz" --headless --data "$work/bad/data" "$@" 2>&1)
    rc=$?
    expect "vuz $* exits 2" '[ $rc = 2 ]'
    expect "vuz $* says: $want" '[ "$out" = "$want" ]' || echo "  it said: $(head -1 <<<"$out")"
    expect "vuz $* writes nothing" '[ -z "$(ls -A "$work/bad")" ]'
}
long_level=$(printf 'l%.0s' $(seq 40))
long_data=/$(printf 'd%.0s' $(seq 255))
bad 'vuz: --frames needs a number of game frames: --frames N' --shot 1 x.png --frames
bad 'vuz: --frames: "ten" is not a number of frames' --frames ten --shot 1 x.png
bad 'vuz: --frames: "-3" is negative: give 0 or more' --frames -3 --shot 1 x.png
bad 'vuz: --frames: "12x" is not a number of frames' --frames 12x --shot 1 x.png
bad 'vuz: --frames: " 12" is not a number of frames' --frames " 12" --shot 1 x.png
bad 'vuz: --frames: "+12" is not a number of frames' --frames +12 --shot 1 x.png
bad 'vuz: --frames: the number of frames is empty' --frames "" --shot 1 x.png
bad 'vuz: --frames: "4294967296" is more than 4294967295' --frames 4294967296 --shot 1 x.png
bad 'vuz: --shot needs a frame number and a file name: --shot N FILE' --wav x.wav --shot 12
bad 'vuz: --shot needs a frame number and a file name: --shot N FILE' --wav x.wav --shot
bad 'vuz: --shot: "last" is not a frame number' --wav x.wav --shot last x.png
bad 'vuz: --shot: "-1" is negative: give 0 or more' --wav x.wav --shot -1 x.png
bad 'vuz: --shot: the file name is empty' --wav x.wav --shot 12 ""
bad 'vuz: --level: the level name is empty' --level "" --shot 1 x.png
bad 'vuz: --level: "level/horror4" is a path: give the level file'"'"'s name alone, as horror4' \
    --level level/horror4 --shot 1 x.png
bad 'vuz: --level: "c:horror4" is a path: give the level file'"'"'s name alone, as horror4' \
    --level c:horror4 --shot 1 x.png
bad 'vuz: --level: "horror4.DFX" ends in ".dfx": give the level file'"'"'s name alone, as horror4' \
    --level horror4.DFX --shot 1 x.png
bad "vuz: --level: \"$long_level\" is longer than a level name can be (39 characters)" \
    --level "$long_level" --shot 1 x.png
bad 'vuz: --data needs a directory: --data DIR' --shot 1 x.png --data
bad 'vuz: --data: the directory name is empty' --shot 1 x.png --data ""
bad 'vuz: --data: the directory name is longer than 255 characters' --shot 1 x.png --data "$long_data"
bad 'vuz: --input needs a file: --input FILE' --shot 1 x.png --input
bad 'vuz: --input: the file name is empty' --shot 1 x.png --input ""
bad 'vuz: --wav needs a file: --wav FILE' --shot 1 x.png --wav
bad 'vuz: --wav: the file name is empty' --shot 1 x.png --wav ""
# The longest level name is taken (the run then ends for want of game data, not for the name).
out=$("$vuz" --headless --data "$work/bad/data" --level "${long_level:1}" 2>&1); rc=$?
expect "a level name of 39 characters is taken" '[ $rc = 1 ] && grep -q "No game data: " <<<"$out"'

mkdir -p "$work/empty"
out=$("$vuz" --headless --data "$work/empty" 2>&1); rc=$?
expect "an empty data directory exits 1" '[ $rc = 1 ]'
expect "the message names the directory as typed and both files" \
    'grep -qF "No game data: \"$work/empty\" lacks vuz.dfx and font.3df." <<<"$out"'
expect "the message says how to give the directory" \
    'grep -qF "give another with --data DIR, or as InstallDir in $work/config/vuz/registry.txt." <<<"$out"'
expect "no backslash is added to the path" '! grep -q "\\\\" <<<"$out"'

# A file given for the data directory is said to be one.
touch "$work/plain"
out=$("$vuz" --headless --data "$work/plain" 2>&1); rc=$?
expect "a file for the data directory exits 1" '[ $rc = 1 ]'
expect "the message says it is a file, not a folder of game data" \
    'grep -qF "No game data: \"$work/plain\" is a file, not a folder of game data." <<<"$out"'
expect "the message still says how to give the directory" \
    'grep -qF "give another with --data DIR" <<<"$out"'

# A picture that cannot be written: the system's reason, and the run fails (the frames still play).
if [ -n "$vuztool" ]; then
    "$vuztool" demo-data "$work/data" >/dev/null
    out=$("$vuz" --headless --data "$work/data" --level horror4 --frames 3 --shot 1 "$work/nowhere/x.png" 2>&1)
    rc=$?
    expect "an unwritable picture fails the run" '[ $rc != 0 ]' || echo "  exit $rc"
    expect "the message gives the system's reason" \
        'grep -qxF "vuz: cannot write $work/nowhere/x.png: No such file or directory" <<<"$out"' || echo "  it said: $(head -1 <<<"$out")"
    out=$("$vuz" --headless --data "$work/data" --level horror4 --frames 3 --shot 1 "$work/shot.png" 2>&1)
    rc=$?
    expect "a writable picture is written and the run exits 0" '[ $rc = 0 ] && [ -s "$work/shot.png" ]'

    # A settings file saved by a Windows editor: a UTF-8 byte-order mark, then CRLF lines. The mark is
    # read as absent, so the first line's key holds InstallDir and the game starts from it.
    mkdir -p "$work/bom/config/vuz"
    printf '\xEF\xBB\xBF[SOFTWARE\\Brimvale\\Vuz2\\1.00]\r\nInstallDir=sz:%s\r\n' "$work/data" \
        > "$work/bom/config/vuz/registry.txt"
    out=$(XDG_CONFIG_HOME="$work/bom/config" "$vuz" --headless --frames 3 2>&1); rc=$?
    expect "a settings file starting with a byte-order mark gives InstallDir: the run exits 0" '[ $rc = 0 ]' \
        || echo "  exit $rc, it said: $(head -2 <<<"$out")"
    expect "the settings file's first line is read without a warning" '! grep -q "line 1:" <<<"$out"'
else
    echo "skipped: the --shot runs and the settings file with a byte-order mark (no vuztool)"
fi

# The settings file stays in the home whatever the current folder: a relative XDG_CONFIG_HOME is
# ignored, and without HOME the home is the password database's.
mkdir -p "$work/home" "$work/cwd"
out=$(cd "$work/cwd" && XDG_CONFIG_HOME=cfg HOME="$work/home" "$vuz" --help 2>&1)
expect "a relative XDG_CONFIG_HOME is ignored" \
    'grep -qF "Settings file: $work/home/.config/vuz/registry.txt" <<<"$out"'
database_home=$(getent passwd "$(id -u)" | cut -d: -f6)
out=$(cd "$work/cwd" && env -u HOME XDG_CONFIG_HOME=cfg "$vuz" --help 2>&1)
expect "without HOME the settings file is in the password database's home" \
    '[[ "$database_home" != /* ]] || grep -qF "Settings file: $database_home/.config/vuz/registry.txt" <<<"$out"'
out=$(cd "$work/cwd" && XDG_CONFIG_HOME=cfg HOME="$work/home" "$vuz" --headless --data "$work/empty" 2>&1)
expect "a run's messages name the settings file in the home" \
    'grep -qF "InstallDir in $work/home/.config/vuz/registry.txt" <<<"$out"'
expect "nothing is written in the current folder" '[ -z "$(ls -A "$work/cwd")" ]'

echo "checks: $passes passed, $failures failed"
[ $failures = 0 ]
