#!/usr/bin/env bash
# The command line as a user meets it: --help and --version exit 0 with their text, an unknown option
# exits 2 with the usage, and a data directory without the game's files ends with exit 1 and a message
# naming the directory as typed, what is missing and how to give the directory. The settings file is
# found in the home, never in the current folder.
# usage: cli.sh VUZ VERSION
set -uo pipefail
vuz="$1"; version="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" ASAN_OPTIONS=detect_leaks=0
passes=0 failures=0
expect() { # name, condition
    if eval "$2"; then echo "ok: $1"; passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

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

mkdir -p "$work/empty"
out=$("$vuz" --headless --data "$work/empty" 2>&1); rc=$?
expect "an empty data directory exits 1" '[ $rc = 1 ]'
expect "the message names the directory as typed and both files" \
    'grep -qF "No game data: \"$work/empty\" lacks vuz.dfx and font.3df." <<<"$out"'
expect "the message says how to give the directory" \
    'grep -qF "give another with --data DIR, or as InstallDir in $work/config/vuz/registry.txt." <<<"$out"'
expect "no backslash is added to the path" '! grep -q "\\\\" <<<"$out"'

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
