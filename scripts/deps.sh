#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing. A fresh machine has the compiler,
# CMake, GoogleTest and Google Benchmark; the rest (SDL2, libpng, clang, ccache) comes from here.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# ccache keeps compiled objects between builds, trees and clones: a second build of the same sources
# takes seconds (the Makefile uses it when it is installed).
for pkg in cmake g++ ccache libgtest-dev libbenchmark-dev libsdl2-dev libsndfile1-dev libpng-dev clang libclang-rt-14-dev; do
    have "$pkg" || need+=("$pkg")
done
# Xvfb lets the window smoke tests run where no display is attached (xauth gives each server a cookie
# of its own), and openbox, wmctrl and xdotool give them a window manager to place, maximise, focus and
# type into the window; all are optional.
if [ "${VUZ_WITH_XVFB:-1}" = 1 ]; then
    for pkg in xvfb xauth openbox wmctrl xdotool; do
        have "$pkg" || need+=("$pkg")
    done
fi
if [ ${#need[@]} -eq 0 ]; then
    exit 0
fi
echo "deps: installing ${need[*]}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
