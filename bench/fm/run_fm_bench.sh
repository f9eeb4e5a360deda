#!/usr/bin/env bash
# Whole-process rendering time of one song: the FM synthesizer with the OPL3
# emulator, the bare emulator producing the same number of samples, the
# whole program playing it into a WAV file on the simulated clock, and two
# software synthesizers rendering the same file, all in one hyperfine run.
#   bench/fm/run_fm_bench.sh BUILD_DIR SONG.mid
set -euo pipefail
build=${1:?build directory}
song=${2:?MIDI file}
render="$build/bench/fm/fm_render"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sf2=/usr/share/sounds/sf2/TimGM6mb.sf2
song=$(realpath "$song")
cmds=("$render '$song' '$out/fm.wav'" "$render --bare '$song' '$out/bare.wav'")
[ -x "$build/seqdeck/seqdeck" ] && cmds+=("cd '$build/seqdeck' && ./seqdeck --headless --clock=sim --play='$song' --wav='$out/play.wav'")
[ -x "$(command -v fluidsynth)" ] && [ -f "$sf2" ] && cmds+=("fluidsynth -q -ni -F '$out/fs.wav' '$sf2' '$song'")
[ -x "$(command -v timidity)" ] && [ -f /etc/timidity/timgm6mb.cfg ] && cmds+=("env TIMIDITY_CFG=/etc/timidity/timgm6mb.cfg timidity -c /etc/timidity/timgm6mb.cfg -Ow -o '$out/tm.wav' '$song'")
"$render" --stats "$song" "$out/fm.wav" | cut -f1-7
# Where the time goes inside one rendering: the synthesizer's own work
# against the emulator's sample generation.
"$render" --timing "$song" -
hyperfine --warmup 1 --runs 5 --output=null --export-markdown "$out/result.md" "${cmds[@]}" >/dev/null 2>&1
cat "$out/result.md"
