#!/usr/bin/env bash
# How close the FM synthesizer's renders come to a sample player's: every
# song of a directory rendered through midi_fmx (seqdeck --play --wav),
# FluidSynth and TiMidity with the same TimGM6mb bank, and the chroma
# similarity (pitch-class profiles every 100 ms, `fmtune chroma`) of the FM
# and TiMidity renders to FluidSynth's. With OLD_MIDI_FMX (a midi_fmx.drv of
# another build), a column for that driver too. Also the FM render's peak.
#
#   tools/fm_chroma.sh [BUILD_DIR [SONG_DIR [OLD_MIDI_FMX]]]
#
# Needs fluidsynth and timidity (tools/install-deps.sh --bench).
set -euo pipefail
build=$(realpath "${1:-build}")
songs=$(realpath "${2:-$(dirname "$0")/../../shared/demos}")
old_driver=${3:-}
sf2=/usr/share/sounds/sf2/TimGM6mb.sf2
fmtune=$build/tools/fmtune/fmtune
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the program directory whose FM driver is the old one.
if [ -n "$old_driver" ]; then
  cp -r "$build/seqdeck" "$work/old"
  cp "$old_driver" "$work/old/midi_fmx.drv"
fi

peak_dbfs() {
  python3 -c 'import sys, wave, array, math
w = wave.open(sys.argv[1]); a = array.array("h", w.readframes(w.getnframes()))
m = max(max(a), -min(a)); print("%.2f%s" % (20 * math.log10(max(m, 1) / 32768), " clipped" if m >= 32767 else ""))' "$1"
}

render_fm() {  # program directory, song, output
  (cd "$1" && ./seqdeck --headless --clock=sim --play="$2" --wav="$3" >/dev/null 2>&1)
}

printf 'song\t%sfm\ttimidity\tfm_peak_dbfs\n' "${old_driver:+fm_old$'\t'}"
for song in "$songs"/*.mid; do
  name=$(basename "$song" .mid)
  fluidsynth -ni -q -F "$work/fluid.wav" -r 48000 "$sf2" "$song" >/dev/null 2>&1
  timidity -c /dev/null -x "soundfont $sf2" -Ow -s 48000 -o "$work/timidity.wav" "$song" >/dev/null 2>&1
  render_fm "$build/seqdeck" "$song" "$work/fm.wav"
  row="$name"
  if [ -n "$old_driver" ]; then
    render_fm "$work/old" "$song" "$work/fm_old.wav"
    row+=$'\t'$("$fmtune" chroma "$work/fm_old.wav" "$work/fluid.wav")
  fi
  row+=$'\t'$("$fmtune" chroma "$work/fm.wav" "$work/fluid.wav")
  row+=$'\t'$("$fmtune" chroma "$work/timidity.wav" "$work/fluid.wav")
  row+=$'\t'$(peak_dbfs "$work/fm.wav")
  printf '%s\n' "$row"
done
