# The checks of a smoke script, sourced by it: `expect NAME CONDITION` evaluates CONDITION (a shell
# expression), prints "ok: NAME" or "FAILED: NAME" and counts it in $passes or $failures. A failed check
# returns 1, so that `expect ... || echo "  it said: ..."` adds what was seen.
passes=0 failures=0
expect() { # name, condition
    if eval "$2"; then echo "ok: $1"; passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); return 1; fi
}
