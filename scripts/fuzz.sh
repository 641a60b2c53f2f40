#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, starting from a corpus built by the writers.
set -euo pipefail
build="$1"; seconds="${2:-60}"
for f in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    if [ -x "$build/vuztool" ]; then "$build/vuztool" corpus "${name#fuzz_}" "$corpus" || true; fi
    echo "fuzz: $name for ${seconds}s"
    "$f" -max_total_time="$seconds" "$corpus"
done
