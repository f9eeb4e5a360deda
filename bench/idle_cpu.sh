#!/usr/bin/env bash
# Idle CPU of the whole seqdeck process: starts it in a copy of the program
# directory with each driver, lets it sit SECONDS, reads its CPU time and
# every thread's context switches from /proc, then asks it to quit. Reports
# the median of RUNS runs per driver, headless and (when Xvfb is installed)
# in a window with SDL's dummy audio driver.
#
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS] [RUNS] [DRIVERS...]
#   defaults: build 8 3 none midi_fmx midi_ipx
set -euo pipefail

build=${1:-build}
seconds=${2:-8}
runs=${3:-3}
shift $(($# < 3 ? $# : 3))
drivers=("$@")
[ ${#drivers[@]} -gt 0 ] || drivers=(none midi_fmx midi_ipx)

program_dir=$(cd "$build/seqdeck" && pwd -P)
ticks=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/seqdeck-idle-cpu-XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Voluntary plus involuntary switches of every thread: each is a wake-up.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'
}
thread_count() { ls "/proc/$1/task" | wc -l; }

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One run: prints "cpu_percent wakeups_per_second threads".
measure() {
  local driver=$1 mode=$2 dir="$work/$driver-$mode"
  rm -rf "$dir"
  cp -r "$program_dir" "$dir"
  # The line after [MIDI DRIVER] names the driver.
  awk -v d="$driver" 'prev == "[MIDI DRIVER]" {print d; prev = ""; next} {sub(/\r$/, ""); print; prev = $0}' \
    "$program_dir/seqdeck.cfg" | sed 's/$/\r/' >"$dir/seqdeck.cfg"
  local args=() env=()
  if [ "$mode" = headless ]; then
    args=(--headless)
  else
    env=(DISPLAY=:$display SDL_AUDIODRIVER=dummy)
  fi
  (cd "$dir" && exec env "${env[@]}" ./seqdeck "${args[@]}" >/dev/null 2>&1) &
  local pid=$!
  sleep 2  # start-up: the driver scan, the desktop
  local c0 s0 c1 s1 threads
  c0=$(cpu_ticks $pid)
  s0=$(switches $pid)
  sleep "$seconds"
  c1=$(cpu_ticks $pid)
  s1=$(switches $pid)
  threads=$(thread_count $pid)
  kill -TERM $pid
  wait $pid || true
  awk -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v t="$ticks" -v d="$seconds" -v n="$threads" \
    'BEGIN {printf "%.2f %.0f %d\n", 100 * c / t / d, s / d, n}'
}

modes=(headless)
if command -v Xvfb >/dev/null; then
  display=$((90 + RANDOM % 100))
  Xvfb :$display -screen 0 800x600x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  modes+=(window)
fi

printf '%-9s %-8s %8s %10s %7s   (median of %d runs of %s s)\n' driver mode cpu% wakeups/s threads "$runs" "$seconds"
for mode in "${modes[@]}"; do
  for driver in "${drivers[@]}"; do
    results=()
    for ((i = 0; i < runs; ++i)); do results+=("$(measure "$driver" "$mode")"); done
    cpu=$(printf '%s\n' "${results[@]}" | awk '{print $1}' | median)
    wake=$(printf '%s\n' "${results[@]}" | awk '{print $2}' | median)
    threads=$(printf '%s\n' "${results[@]}" | awk '{print $3}' | median)
    printf '%-9s %-8s %8s %10s %7s   runs: %s\n' "$driver" "$mode" "$cpu" "$wake" "$threads" \
      "$(printf '%s ' "${results[@]}" | awk '{for (i = 1; i <= NF; i += 3) printf "%s ", $i}')"
  done
done
