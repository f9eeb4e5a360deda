#!/usr/bin/env bash
# Installs the Debian packages SEQDECK needs to build, test and run, and only
# those that are missing. Safe to run again: it does nothing when all are there.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake g++ make pkg-config ccache
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool libx11-dev
  # host bindings: window, screenshots, sound, MIDI ports
  libsdl2-dev libpng-dev libadplug-dev librtmidi-dev libfluidsynth-dev libasound2-dev
  timgm6mb-soundfont
  # asset generation (fonts)
  fonts-dejavu-core libfreetype-dev
)
# The benchmarks compare against other programs (make bench).
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=(midicsv hyperfine fluidsynth timidity)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
