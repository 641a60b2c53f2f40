#!/usr/bin/env bash
# Runs a program that must end by itself with the given exit code and print no sanitizer report.
# Exit 77 is passed on (a skip).
# usage: exit_clean.sh CODE PROGRAM ARG...
set -uo pipefail
want="$1"; shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
cat "$out"
[ "$rc" = 77 ] && exit 77
if grep -q -e "ERROR: AddressSanitizer" -e "runtime error:" -e "ThreadSanitizer" "$out"; then
    echo "exit_clean: a sanitizer report"
    exit 1
fi
[ "$rc" = "$want" ] || { echo "exit_clean: exit code $rc, not $want"; exit 1; }
echo "exit_clean: ended with code $rc, no sanitizer report"
