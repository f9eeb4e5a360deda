// Renders a Standard MIDI File through the FM synthesizer into Nuked OPL3 on
// a simulated clock, or only runs the bare emulator for the same number of
// samples; for rendering-cost figures and listening checks. Not program code:
// it reads the MIDI file itself instead of going through the sequencer.
//
//   fm_render [--bare|--bare-opl3] [--stats] [--timing] [--mute=CH]... IN.mid OUT.wav|-
//     --timing: time spent in the synthesizer (parsing, ticks, register
//     writes) and in the emulator's sample generation, on stderr
//   fm_render --analyze IN.wav      levels and band shares of a rendering
//   fm_render --patch-scan          one note of every patch: level, DC, strongest note
#include <adplug/nemuopl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drivers/fm/fm_synth.h"
#include "drivers/fm/fm_tables.h"

namespace {

// This is the OPL3's native output rate, so the emulator's sample count, the simulated clock and
// the chip's pitch formula in PitchHz all share one figure.
constexpr int kRate = 49716;
// Input clock of the PC's interval timer. A tick lasts fm::kTickPeriod of these clocks, so period
// * kRate / kPitHz converts a tick to sample frames.
constexpr double kPitHz = 1193180.0;

// One complete message for the synthesizer, with its status byte always present even where the
// file used running status. SysEx runs from F0 to a closing F7, without the length field the file
// stores.
struct Event {
  double time_s;
  int order;
  std::vector<std::uint8_t> bytes;
};

// Reads n bytes, high byte first, so 01 E0 gives 480; n may be at most 4. The checked at() throws
// std::out_of_range when the bytes run past the end.
std::uint32_t Be(const std::vector<std::uint8_t>& d, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | d.at(at + i);
  return v;
}

// Variable-length quantity: seven bits per byte, and a set top bit means another byte follows. 81
// 48 gives 1 * 128 + 72 = 200. It moves the caller's position past what it read, and stops after
// four bytes or at end, so a truncated number cannot run on.
std::uint32_t Vlq(const std::vector<std::uint8_t>& d, std::size_t& at, std::size_t end) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4 && at < end; ++i) {
    const std::uint8_t b = d[at++];
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  return v;
}

// Events of all tracks with absolute times, tempo map applied.
bool ReadSmf(const char* path, std::vector<Event>& events) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() < 14 || std::memcmp(d.data(), "MThd", 4) != 0) return false;
  const int tracks = static_cast<int>(Be(d, 10, 2));
  const int division = static_cast<int>(Be(d, 12, 2));
  // A set top bit means SMPTE frame timing, which the ticks-per-quarter arithmetic below cannot
  // convert.
  if (division & 0x8000) return false;
  struct Raw {
    std::uint64_t tick;
    int order;
    std::vector<std::uint8_t> bytes;
    std::uint32_t tempo;  // non-zero: a tempo change
  };
  std::vector<Raw> raw;
  // The header's own length field locates the first track, so a header longer than the usual six
  // bytes is skipped correctly.
  std::size_t at = 8 + Be(d, 4, 4);
  int order = 0;
  for (int t = 0; t < tracks && at + 8 <= d.size(); ++t) {
    const std::size_t len = Be(d, at + 4, 4);
    std::size_t p = at + 8;
    const std::size_t end = std::min(d.size(), p + len);
    // The next track's position comes from the declared length, before any parsing, so leaving
    // this track early does not disturb the ones after it.
    at = p + len;
    std::uint64_t tick = 0;
    // Running status starts afresh with each track; data bytes before the first status byte end
    // the track at the check below.
    std::uint8_t status = 0;
    while (p < end) {
      tick += Vlq(d, p, end);
      if (p >= end) break;
      std::uint8_t b = d[p];
      if (b == 0xFF) {
        if (p + 2 > end) break;
        const std::uint8_t type = d[p + 1];
        p += 2;
        const std::uint32_t n = Vlq(d, p, end);
        // The three bytes are microseconds per quarter note: 07 A1 20 is 500000. Other meta events
        // are only stepped over by their length.
        if (type == 0x51 && n == 3 && p + 3 <= end) raw.push_back({tick, order++, {}, Be(d, p, 3)});
        p += n;
        if (type == 0x2F) break;
        continue;
      }
      // Both forms carry a length. Only F0 packets are kept, while F7 packets are skipped whole.
      if (b == 0xF0 || b == 0xF7) {
        ++p;
        const std::uint32_t n = Vlq(d, p, end);
        if (b == 0xF0 && p + n <= end) {
          std::vector<std::uint8_t> m = {0xF0};
          m.insert(m.end(), d.begin() + static_cast<long>(p), d.begin() + static_cast<long>(p + n));
          // A packet without its own terminator gets one here, so that the synthesizer receives a
          // closed message.
          if (m.back() != 0xF7) m.push_back(0xF7);
          raw.push_back({tick, order++, m, 0});
        }
        p += n;
        continue;
      }
      // A byte with the top bit clear is already the first data byte. It is left unread, and the
      // previous status applies to it again.
      if (b & 0x80) {
        status = b;
        ++p;
      }
      if (status < 0x80) break;
      const int kind = status >> 4;
      // Program change and channel pressure have one data byte; the other channel messages have
      // two.
      const int n = (kind == 0xC || kind == 0xD) ? 1 : 2;
      if (p + n > end) break;
      std::vector<std::uint8_t> m = {status};
      for (int i = 0; i < n; ++i) m.push_back(d[p + i] & 0x7F);
      p += n;
      raw.push_back({tick, order++, m, 0});
    }
  }
  // Tracks were read one after another, so this merges them by tick. The sort must be stable: at
  // equal ticks the reading order stands, which keeps a tempo change in the first track ahead of
  // notes in later ones and a program change ahead of its note.
  std::stable_sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) { return a.tick < b.tick; });
  double seconds = 0;
  std::uint64_t last = 0;
  // The standard's tempo until the file sets one: 120 quarters a minute.
  double us_per_quarter = 500000;
  for (const Raw& r : raw) {
    // The span up to this event is charged at the tempo in force before it, so the tempo may
    // change only after this line. With division 480 and 500000 us, 480 ticks add 0.5 s.
    seconds += (r.tick - last) * us_per_quarter / 1e6 / division;
    last = r.tick;
    if (r.tempo) {
      us_per_quarter = r.tempo;
    } else {
      events.push_back({seconds, r.order, r.bytes});
    }
  }
  return true;
}

// Stands in for the sound card: the synthesizer's port writes become register writes on the
// emulator. Rendering calls the synthesizer and the emulator in turn on one thread, so the
// interrupt switches have nothing to do. The emulator is held by reference and must outlive this
// object.
class OplPorts : public fm::ChipPortsType {
 public:
  explicit OplPorts(CNemuopl& opl) : opl_(opl) {}
  void PortOut(std::uint16_t port, std::uint8_t value) override {
    // Four ports are served, as address and data pairs: 0x220/0x221 for the first register bank
    // and 0x222/0x223 for the second. Other ports are ignored.
    const int offset = port - 0x220;
    if (offset < 0 || offset > 3) return;
    if (offset % 2 == 0) {
      address_ = value;
      // The bank is latched with the address, so a data write goes to the bank of the last address
      // write, whichever of the two data ports it uses.
      bank_ = offset / 2;
    } else {
      opl_.setchip(bank_);
      opl_.write(address_, value);
      ++writes;
    }
  }
  std::uint8_t PortIn(std::uint16_t) override { return 0; }
  void DisableInterrupts() override {}
  void EnableInterrupts() override {}
  long writes = 0;

 private:
  CNemuopl& opl_;
  int address_ = 0;
  int bank_ = 0;
};

// Share of the sound's energy in a few frequency bands (mono mix, Hann
// windows of 4096 frames every quarter second), to compare renderings.
void PrintBands(const std::vector<std::int16_t>& pcm, int rate) {
  // The radix-2 transform below needs a power of two. At 49716 Hz one bin is about 12.1 Hz wide.
  constexpr int kN = 4096;
  // Each band includes its lower edge and excludes its upper one; the last edge lies beyond any
  // real frequency, so the top band takes all the rest.
  const double edges[] = {0, 60, 250, 2000, 6000, 1e9};
  double band[5] = {0, 0, 0, 0, 0};
  std::vector<double> re(kN), im(kN);
  const long frames = static_cast<long>(pcm.size() / 2);
  // A hop is longer than a window at the usual rates (12429 frames against 4096 at 49716 Hz), so
  // this samples the sound rather than covering it. A tail shorter than a window is left out.
  for (long start = 0; start + kN <= frames; start += rate / 4) {
    for (int i = 0; i < kN; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (kN - 1));
      re[i] = w * (pcm[2 * (start + i)] + pcm[2 * (start + i) + 1]) / 2.0;
      im[i] = 0;
    }
    // Bit-reversal reordering for the in-place transform: j counts upwards with its bits mirrored,
    // so index 1 trades places with 2048. The i < j test swaps each pair once; without it a second
    // swap would undo the first.
    for (int i = 1, j = 0; i < kN; ++i) {
      int bit = kN >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) {
        std::swap(re[i], re[j]);
        std::swap(im[i], im[j]);
      }
    }
    // Butterfly stages, doubling the block length from 2 to 4096. The upper element is written
    // first because it needs the lower one's old value, which the additions then overwrite.
    for (int len = 2; len <= kN; len <<= 1) {
      const double a = -2 * M_PI / len;
      for (int i = 0; i < kN; i += len) {
        for (int k = 0; k < len / 2; ++k) {
          const double c = std::cos(a * k), sn = std::sin(a * k);
          const double xr = re[i + k + len / 2] * c - im[i + k + len / 2] * sn;
          const double xi = re[i + k + len / 2] * sn + im[i + k + len / 2] * c;
          re[i + k + len / 2] = re[i + k] - xr;
          im[i + k + len / 2] = im[i + k] - xi;
          re[i + k] += xr;
          im[i + k] += xi;
        }
      }
    }
    // Bin 0 is skipped to keep the DC term out of the shares, though the window still spreads part
    // of an offset into bin 1. The upper half mirrors the lower for real input and would add
    // nothing.
    for (int k = 1; k < kN / 2; ++k) {
      const double hz = static_cast<double>(k) * rate / kN;
      for (int b = 0; b < 5; ++b) {
        if (hz >= edges[b] && hz < edges[b + 1]) band[b] += re[k] * re[k] + im[k] * im[k];
      }
    }
  }
  const double total = band[0] + band[1] + band[2] + band[3] + band[4];
  std::printf("\tbands<60/60-250/250-2k/2k-6k/>6k %% %.1f %.1f %.1f %.1f %.1f", 100 * band[0] / total,
              100 * band[1] / total, 100 * band[2] / total, 100 * band[3] / total, 100 * band[4] / total);
}

// A 16-bit stereo PCM WAV as written by fluidsynth, timidity or us.
bool ReadWav(const char* path, std::vector<std::int16_t>& pcm, int& rate) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) != 0) return false;
  // Chunks follow the 12-byte RIFF header and are walked by length, so extra ones are passed over.
  // The format chunk must come before the data chunk, or channels is still 0 there and the file is
  // refused.
  std::size_t at = 12;
  int channels = 0;
  while (at + 8 <= d.size()) {
    const std::uint32_t len = d[at + 4] | (d[at + 5] << 8) | (d[at + 6] << 16) | (static_cast<std::uint32_t>(d[at + 7]) << 24);
    if (std::memcmp(&d[at], "fmt ", 4) == 0) {
      channels = d[at + 10];
      rate = static_cast<int>(d[at + 12] | (d[at + 13] << 8) | (d[at + 14] << 16));
    } else if (std::memcmp(&d[at], "data", 4) == 0) {
      // The declared length is limited to the bytes present, so a header that claims too much
      // still yields the samples that are there.
      const std::size_t n = std::min<std::size_t>(len, d.size() - at - 8) / 2;
      pcm.resize(n);
      std::memcpy(pcm.data(), &d[at + 8], n * 2);
      return channels == 2;
    }
    // Chunks are padded to an even length, and the pad byte is not included in len.
    at += 8 + len + (len & 1);
  }
  return false;
}

void WriteWav(const char* path, const std::vector<std::int16_t>& pcm) {
  // With "-" the samples are thrown away, so a run for timing or statistics leaves no file behind.
  if (std::strcmp(path, "-") == 0) return;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return;
  // Values go out in the host's byte order, which matches WAV only on a little-endian machine;
  // ReadWav's memcpy relies on the same.
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF length counts what follows its own field: 36 bytes of headers plus the samples.
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  // Bytes per second: a stereo frame of 16-bit samples takes 4 bytes.
  u32(kRate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  std::fclose(f);
}

}  // namespace

// Power at a single frequency over frames from up to but not including to, found with a two-term
// recurrence instead of a full transform. The samples are mixed to mono and Hann-weighted. The
// result is not scaled by length, so compare only values taken over the same range, which must
// hold at least two frames.
double Goertzel(const std::vector<std::int16_t>& pcm, long from, long to, double hz) {
  const double coeff = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
  double s1 = 0, s2 = 0;
  for (long i = from; i < to; ++i) {
    const double win = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i - from) / (to - from - 1));
    const double s0 = win * (pcm[2 * i] + pcm[2 * i + 1]) / 2.0 + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// Inverts the chip's frequency formula. A pitch counts 343 steps to the octave: the quotient is
// the block and the remainder is added to 343 for the F-number, so 343 steps more double the
// frequency. Pitch 1372 is block 4 with F-number 343, or 343 * 49716 / 65536 = 260.2 Hz.
double PitchHz(int pitch) { return (343 + pitch % 343) * static_cast<double>(kRate) / std::ldexp(1.0, 20 - pitch / 343); }

// One note of every patch: its level, DC, and which note it sounds strongest at.
int PatchScan() {
  std::printf("record\tplays\tstrongest\tac_rms\tdc\tbands\n");
  for (int record = 0; record < fm::kPatchCount; ++record) {
    const bool drum = record >= fm::DrumBase;
    int key = 60;
    if (drum) {
      key = -1;
      // DrumMap holds drum numbers counted from 1, with 0 for none. This finds the lowest key that
      // plays the record; a drum record that no key reaches is skipped.
      for (int k = 0; k < 128 && key < 0; ++k) {
        if (fm::DrumMap[k] == record - fm::DrumBase + 1) key = k;
      }
      if (key < 0) continue;
    }
    // A fresh chip and synthesizer for each record, so that no release tail or channel setting
    // carries over from the one before.
    CNemuopl opl(kRate);
    opl.init();
    OplPorts ports(opl);
    fm::FmSynth synth(ports);
    synth.InitChip();
    const std::uint8_t ch = drum ? 9 : 0;
    // Raw MIDI, one byte at a time: the program change has to precede the note-on to affect it.
    // Drums go to channel index 9, where the key and not the program picks the sound.
    synth.Put(static_cast<std::uint8_t>(0xC0 | ch));
    synth.Put(static_cast<std::uint8_t>(drum ? 0 : record));
    synth.Put(static_cast<std::uint8_t>(0x90 | ch));
    synth.Put(static_cast<std::uint8_t>(key));
    synth.Put(100);
    std::vector<std::int16_t> pcm;
    const long frames = kRate / 2;
    double next = 0;
    long done = 0;
    while (done < frames) {
      synth.Tick();
      // The position is kept as a fraction and rounded only for the block's end, so block sizes
      // vary by a frame but the error never builds up.
      next += fm::kTickPeriod * kRate / kPitHz;
      const long until = std::min<long>(frames, std::lround(next));
      pcm.resize(2 * static_cast<std::size_t>(until));
      opl.update(pcm.data() + 2 * done, static_cast<int>(until - done));
      done = until;
    }
    double mean = 0, sq = 0;
    for (std::int16_t v : pcm) mean += v;
    mean /= static_cast<double>(pcm.size());
    // Deviation from the mean, so the level printed is free of the DC offset, which has its own
    // column.
    for (std::int16_t v : pcm) sq += (v - mean) * (v - mean);
    int best = 0;
    double best_power = -1;
    for (int n = 12; n < 128; ++n) {
      // The first 2485 frames, about 50 ms, are left out so that the attack does not sway the
      // choice. The test frequencies come from the synthesizer's own pitch table, and on a tie the
      // lower note wins.
      const double pw = Goertzel(pcm, kRate / 20, frames, PitchHz(fm::PitchTable[n]));
      if (pw > best_power) {
        best_power = pw;
        best = n;
      }
    }
    std::printf("%d\t%d\t%d\t%.0f\t%.0f", record, synth.VoiceState(0).SoundNote, best, std::sqrt(sq / pcm.size()),
                mean);
    std::vector<std::int16_t> ac(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) ac[i] = static_cast<std::int16_t>(std::lround(pcm[i] - mean));
    PrintBands(ac, kRate);
    std::printf("\n");
  }
  return 0;
}

int main(int argc, char** argv) {
  bool bare = false, stats = false, opl3_mode = false, timing = false;
  unsigned muted = 0;
  if (argc == 2 && std::strcmp(argv[1], "--patch-scan") == 0) return PatchScan();
  if (argc == 3 && std::strcmp(argv[1], "--analyze") == 0) {
    std::vector<std::int16_t> pcm;
    int rate = 0;
    if (!ReadWav(argv[2], pcm, rate)) return 1;
    double sum = 0;
    int peak = 0;
    long clipped = 0;
    for (std::int16_t v : pcm) {
      sum += static_cast<double>(v) * v;
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      clipped += (v >= 32767 || v <= -32768);
    }
    std::printf("%s\tseconds %.2f\trms %.0f\tpeak %d\tclipped %ld", argv[2], pcm.size() / 2.0 / rate,
                std::sqrt(sum / pcm.size()), peak, clipped);
    PrintBands(pcm, rate);
    std::printf("\n");
    return 0;
  }
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bare") == 0) {
      bare = true;
    } else if (std::strcmp(argv[i], "--bare-opl3") == 0) {
      bare = opl3_mode = true;
    } else if (std::strncmp(argv[i], "--mute=", 7) == 0) {
      // Channels count from 0, so --mute=9 silences the drums.
      muted |= 1u << (std::atoi(argv[i] + 7) & 15);
    } else if (std::strcmp(argv[i], "--timing") == 0) {
      timing = true;
    } else if (std::strcmp(argv[i], "--stats") == 0) {
      stats = true;
    } else {
      // Anything unrecognized counts as a file name, so a mistyped option beside two files makes
      // three and brings up the usage text.
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2) {
    std::fprintf(stderr, "usage: fm_render [--bare] [--stats] IN.mid OUT.wav|-\n");
    return 2;
  }
  std::vector<Event> events;
  if (!ReadSmf(files[0], events)) {
    std::fprintf(stderr, "fm_render: cannot read %s\n", files[0]);
    return 1;
  }
  const double length_s = (events.empty() ? 0 : events.back().time_s) + 2.0;  // release tails
  const long total = std::lround(length_s * kRate);

  CNemuopl opl(kRate);
  opl.init();
  OplPorts ports(opl);
  fm::FmSynth synth(ports);
  std::vector<std::int16_t> pcm;
  // Reserved in full so that growing the buffer block by block does not reallocate inside the
  // timed stretch.
  pcm.reserve(2 * static_cast<std::size_t>(total));
  const double frames_per_tick = fm::kTickPeriod * kRate / kPitHz;
  long notes = 0, dropped = 0, unmapped_drums = 0;
  double driver_s = 0, chip_s = 0;

  if (bare) {
    // Same sample count from the emulator alone, in the same block sizes;
    // --bare-opl3 first switches the chip to OPL3 mode as the driver does.
    if (opl3_mode) {
      // Bit 0 of register 5 in the second bank turns on OPL3 mode; the first bank is selected
      // again before rendering.
      opl.setchip(1);
      opl.write(0x05, 0x01);
      opl.setchip(0);
    }
    double next = 0;
    long done = 0;
    while (done < total) {
      next += frames_per_tick;
      const long until = std::min<long>(total, std::lround(next));
      pcm.resize(2 * static_cast<std::size_t>(until));
      opl.update(pcm.data() + 2 * done, static_cast<int>(until - done));
      done = until;
    }
  } else {
    synth.InitChip();
    std::size_t e = 0;
    double next = 0;
    long done = 0;
    for (long tick = 0; done < total; ++tick) {
      const auto driver_from = std::chrono::steady_clock::now();
      // Computed from the tick number rather than summed, so it cannot drift. An event goes out on
      // the first tick at or after its time, as it would from a timer-driven sequencer.
      const double now_s = tick * fm::kTickPeriod / kPitHz;
      while (e < events.size() && events[e].time_s <= now_s) {
        const auto& m = events[e].bytes;
        // From F0 up the low nibble is not a channel, so SysEx always passes. Muting drops every
        // message of the channel, and its notes are not counted.
        if (m[0] < 0xF0 && (muted >> (m[0] & 0x0F) & 1)) {
          ++e;
          continue;
        }
        for (std::uint8_t b : m) synth.Put(b);
        // A note-on with velocity 0 is a note-off and does not count as a note.
        if ((m[0] & 0xF0) == 0x90 && m.size() == 3 && m[2] != 0) {
          ++notes;
          const int ch = m[0] & 0x0F;
          bool started = false;
          for (int v = 0; v < fm::kVoiceCount; ++v) {
            const fm::VoiceEntryType& entry = synth.VoiceEntry(v);
            // The note has started if some voice holds its channel and key with a NoteAge of 1; a
            // voice with the same key but another age does not count. The check follows the note's
            // last byte directly, before the next event or Tick can change the voices.
            started |= entry.Priority != 0 && entry.Channel == ch && entry.Note == m[1] && entry.NoteAge == 1;
          }
          // Picks which counter to raise: a drum key without a drum is expected silence, anything
          // else is a note that got no voice.
          if (!started) ++(synth.Channel(ch).DrumChannel && fm::DrumMap[m[1]] == 0 ? unmapped_drums : dropped);
        }
        ++e;
      }
      // The tick comes before the samples, so its register writes are heard from the start of this
      // block. Feeding events and checking voices are timed as driver work along with it.
      synth.Tick();
      const auto chip_from = std::chrono::steady_clock::now();
      next += frames_per_tick;
      const long until = std::min<long>(total, std::lround(next));
      pcm.resize(2 * static_cast<std::size_t>(until));
      opl.update(pcm.data() + 2 * done, static_cast<int>(until - done));
      done = until;
      const auto chip_to = std::chrono::steady_clock::now();
      driver_s += std::chrono::duration<double>(chip_from - driver_from).count();
      chip_s += std::chrono::duration<double>(chip_to - chip_from).count();
    }
  }
  if (timing) std::fprintf(stderr, "driver %.3f s\temulator %.3f s\n", driver_s, chip_s);
  WriteWav(files[1], pcm);
  if (stats) {
    double sum = 0;
    int peak = 0;
    long clipped = 0, silent_blocks = 0, blocks = 0;
    const long block = kRate / 10;
    // Blocks of 4971 frames; an incomplete one at the end is not counted. One is silent when its
    // RMS over both channels is below 30.
    for (long b = 0; b + block <= total; b += block, ++blocks) {
      double bs = 0;
      for (long i = 2 * b; i < 2 * (b + block); ++i) bs += static_cast<double>(pcm[i]) * pcm[i];
      if (std::sqrt(bs / (2 * block)) < 30) ++silent_blocks;
    }
    for (std::int16_t s : pcm) {
      sum += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      clipped += (s >= 32767 || s <= -32768);
    }
    std::printf(
        "%s\tseconds %.2f\tevents %zu\twrites %ld\tnotes %ld\tdropped %ld\tunmapped_drums %ld\trms %.0f\tpeak %d\t"
        "clipped %ld\tsilent_0.1s %ld/%ld",
        files[0], length_s, events.size(), ports.writes, notes, dropped, unmapped_drums, std::sqrt(sum / pcm.size()),
        peak, clipped, silent_blocks, blocks);
    PrintBands(pcm, kRate);
    // The chip's half-wave waveforms carry a DC offset that a sound card's
    // output capacitors remove; the same figures after a 10 Hz high-pass.
    double mean = 0;
    for (std::int16_t v : pcm) mean += v;
    mean /= static_cast<double>(pcm.size());
    std::vector<std::int16_t> ac(pcm.size());
    // Feedback factor of a one-pole filter, about 0.9987. Constant input cancels in pcm[i] -
    // prev_in, and what is left in prev_out decays by this factor with every frame.
    const double k = std::exp(-2 * M_PI * 10.0 / kRate);
    double prev_in[2] = {0, 0}, prev_out[2] = {0, 0}, ac_sum = 0;
    int ac_peak = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
      // Samples alternate left and right, and each side needs its own filter state.
      const int c = static_cast<int>(i & 1);
      const double y = pcm[i] - prev_in[c] + k * prev_out[c];
      prev_in[c] = pcm[i];
      prev_out[c] = y;
      // Clamped only to fit the band analysis; the sum and the peak use the unclamped value, so
      // ac_peak can exceed 32767.
      ac[i] = static_cast<std::int16_t>(std::clamp(y, -32768.0, 32767.0));
      ac_sum += y * y;
      ac_peak = std::max(ac_peak, static_cast<int>(std::abs(y)));
    }
    std::printf("\tdc %.0f\tac_rms %.0f\tac_peak %d", mean, std::sqrt(ac_sum / ac.size()), ac_peak);
    PrintBands(ac, kRate);
    std::printf("\n");
  }
  return 0;
}
