#!/usr/bin/env bash
# Installs what the benchmarks add to the build's own packages: Mesa's off-screen renderer, whose
# llvmpipe rasteriser is the peer the board's fill rate is measured against. Optional: without it the
# peer benchmark is simply not built.
set -uo pipefail
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
if have libosmesa6-dev; then
    exit 0
fi
echo "bench-deps: installing libosmesa6-dev"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends libosmesa6-dev ||
    echo "bench-deps: libosmesa6-dev not installed; the peer benchmark is left out"
exit 0
