#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, each from a seed corpus built by the writers (vuztool
# corpus). A target that finds a crash, a leak or a hang does not stop the others: every finding is
# listed at the end, and the script then fails. FUZZ_TARGETS="level hero" runs only those targets.
set -uo pipefail
build="$1"; seconds="${2:-60}"
only="${FUZZ_TARGETS:-}"
findings=()
for f in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    if [ -n "$only" ] && [[ " $only " != *" ${name#fuzz_} "* ]]; then continue; fi
    corpus="$build/corpus/$name"
    artifacts="$build/findings/$name"
    mkdir -p "$corpus" "$artifacts"
    if [ -x "$build/vuztool" ]; then "$build/vuztool" corpus "${name#fuzz_}" "$corpus" >/dev/null || true; fi
    echo "fuzz: $name for ${seconds}s"
    "$f" -max_total_time="$seconds" -timeout=30 -artifact_prefix="$artifacts/" "$corpus" \
        2>"$artifacts/log.txt"
    status=$?
    tail -n 3 "$artifacts/log.txt"
    if [ "$status" -ne 0 ]; then
        found=$(find "$artifacts" -maxdepth 1 -type f ! -name log.txt -printf '%f ' 2>/dev/null)
        findings+=("$name: exit $status; ${found:-no artifact}; log $artifacts/log.txt")
    fi
done
echo "fuzz: ${#findings[@]} target(s) with findings"
for line in "${findings[@]}"; do echo "  $line"; done
[ "${#findings[@]}" -eq 0 ]
