#!/usr/bin/env bash
# Runs the game from a build folder. Without --data (and no configured data directory) the demo data
# is built with the project's writers and used; without a display the run is headless.
set -euo pipefail
build="$1"; shift
args=("$@")
has_data=0
for a in "${args[@]}"; do [ "$a" = "--data" ] && has_data=1; done
# The tool's usage text (it exits non-zero when given no command) tells whether it offers demo-data.
usage=""
if [ -x "$build/vuztool" ]; then usage=$("$build/vuztool" 2>&1 || true); fi
# A data directory configured in the settings file (InstallDir) is used as the game finds it: an
# absolute XDG_CONFIG_HOME, else the home's .config (HOME when absolute, else the password database's).
home="${HOME:-}"
[[ "$home" == /* ]] || home=$(getent passwd "$(id -u)" | cut -d: -f6)
config_home="${XDG_CONFIG_HOME:-}"
[[ "$config_home" == /* ]] || config_home="$home/.config"
settings="$config_home/vuz/registry.txt"
if [ -f "$settings" ] && grep -q '^InstallDir=' "$settings"; then has_data=1; fi
if [ $has_data = 0 ] && grep -q demo-data <<<"$usage"; then
    "$build/vuztool" demo-data "$build/demo-data"
    args+=(--data "$build/demo-data")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    has_headless=0
    for a in "${args[@]}"; do [ "$a" = "--headless" ] && has_headless=1; done
    if [ $has_headless = 0 ]; then
        # No display: 300 frames headless, and the last picture kept for a look.
        args+=(--headless --frames 300 --shot 299 "$build/last-frame.png")
        echo "run: no display, playing 300 frames headless; the last frame goes to $build/last-frame.png"
    fi
fi
exec "$build/vuz" "${args[@]}"
