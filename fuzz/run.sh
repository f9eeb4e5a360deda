#!/usr/bin/env bash
# Builds the SMF_Open fuzzer with clang and runs it for SECONDS (default 60),
# seeded with the shared MIDI corpus when it is there.
#   fuzz/run.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../build-fuzz}
mkdir -p "$build"
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 4 >/dev/null
work="$build/corpus"
seeds="$build/seeds"
mkdir -p "$work" "$seeds"
if [ -d "$here/../../shared/corpus" ]; then
  cp -f "$here/../../shared/corpus/"*.mid "$here/../../shared/corpus/"*.kar "$seeds/" 2>/dev/null || true
else
  echo "no shared corpus: fuzzing from an empty seed set"
fi
cd "$build"
exec ./smf_open_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$work" "$seeds"
