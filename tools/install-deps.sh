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
  xvfb xauth xdotool libx11-dev evilwm
  # host bindings: window, screenshots, sound, MIDI ports
  libsdl2-dev libpng-dev libadplug-dev librtmidi-dev libfluidsynth-dev libasound2-dev
  timgm6mb-soundfont
  # asset generation (fonts)
  fonts-dejavu-core libfreetype-dev
  # make install: the menu entry's file types reach the desktop's MIME cache
  desktop-file-utils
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

# Another run of the package manager (a `make test` installing in parallel,
# an unattended upgrade) holds its locks: wait for it rather than fail.
# apt-get waits for the dpkg lock itself; `update` does not wait for the
# lists lock, so a held lock is retried here.
LOCK_WAIT=600
apt_get() {
  local deadline=$((SECONDS + LOCK_WAIT)) log status
  log=$(mktemp)
  while :; do
    status=0
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT" "$@" 2>"$log" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$log" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$log" >&2
      rm -f "$log"
      return "$status"
    fi
    echo "Waiting for another package manager run to finish..." >&2
    sleep 5
  done
}

apt_get update -q
apt_get install -y --no-install-recommends "${missing[@]}"
