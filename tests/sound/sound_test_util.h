// Helpers shared by the sound binding tests: WAV reading, a scratch
// directory and the UART MIDI command protocol.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace sound_test {

// Gives tests a scratch directory that goes away with its object, a strict WAV reader,
// measurements over ranges of frames and a polled command write to a UART MIDI port. ReadWav loads
// a file through ReadFile, checks its header with Le32 and fills a Wav, which the measuring
// functions index directly. Callers check valid first and keep their ranges within frames(). Frame
// positions are computed for two interleaved channels.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "seqdeck-sound-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable string.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened gives an empty string, which ReadWav then rejects as too short.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Wav {
  bool valid = false;
  int rate = 0, channels = 0, bits = 0;
  std::vector<std::int16_t> samples;  // interleaved

  std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  std::int16_t Left(std::size_t frame) const { return samples[frame * 2]; }
};

// The unsigned casts keep a byte of 0x80 or more from sign-extending over the higher ones: 80 BB
// 00 00 gives 0xBB80, or 48000.
inline std::uint32_t Le32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8) |
                                    (static_cast<unsigned char>(s[at + 2]) << 16) |
                                    (static_cast<unsigned char>(s[at + 3]) << 24));
}

// Reads a canonical 44-byte-header PCM WAV; `valid` only when every size in
// the header agrees with the file.
inline Wav ReadWav(const std::string& path) {
  Wav wav;
  const std::string s = ReadFile(path);
  if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 8, "WAVEfmt ") != 0 || s.compare(36, 4, "data") != 0)
    return wav;
  // With 192000 bytes of samples the file has 192044, and the two fields must hold 192036 and
  // 192000.
  if (Le32(s, 4) != s.size() - 8 || Le32(s, 40) != s.size() - 44) return wav;
  // This word holds the format tag in its low half, 1 for PCM, and the channel count in its high
  // half: 0x00020001 is stereo PCM.
  if ((Le32(s, 20) & 0xFFFF) != 1) return wav;
  wav.channels = static_cast<int>(Le32(s, 20) >> 16);
  wav.rate = static_cast<int>(Le32(s, 24));
  wav.bits = static_cast<int>(Le32(s, 32) >> 16);
  wav.samples.resize((s.size() - 44) / 2);
  for (std::size_t i = 0; i < wav.samples.size(); ++i) {
    wav.samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(s[44 + 2 * i]) |
                                               (static_cast<unsigned char>(s[45 + 2 * i]) << 8));
  }
  wav.valid = true;
  return wav;
}

// Measures the left channel only; an empty range gives 0.
inline double Rms(const Wav& wav, std::size_t first, std::size_t last) {
  double sum = 0;
  for (std::size_t f = first; f < last; ++f) sum += double(wav.Left(f)) * wav.Left(f);
  return last > first ? std::sqrt(sum / double(last - first)) : 0;
}

inline int PeakAbs(const Wav& wav, std::size_t first, std::size_t last) {
  int peak = 0;
  for (std::size_t f = first; f < last; ++f) {
    // Widening to int first lets -32768 count as 32768.
    for (int c = 0; c < wav.channels; ++c) peak = std::max(peak, std::abs(int{wav.samples[f * 2 + static_cast<std::size_t>(c)]}));
  }
  return peak;
}

// Frequency of one channel (0 left, 1 right) from its zero crossings over
// [first, last).
inline double ZeroCrossingHz(const Wav& wav, std::size_t first, std::size_t last, int channel = 0) {
  int crossings = 0;
  const auto at = [&](std::size_t f) { return wav.samples[f * 2 + static_cast<std::size_t>(channel)]; };
  for (std::size_t f = first + 1; f < last; ++f) {
    if ((at(f - 1) < 0) != (at(f) < 0)) ++crossings;
  }
  // A cycle crosses zero twice, so 880 crossings in one second give 440 Hz. The range must not be
  // empty, as its length is a divisor.
  return crossings / 2.0 / (double(last - first) / wav.rate);
}

// The UART MIDI drivers' command protocol.
inline bool SendCommand(pc::Machine& m, std::uint16_t base, std::uint8_t command) {
  pc::InterruptsOff off(m.cpu());
  for (int i = 0; m.ports().In(base + 1) & 0x40; ++i) {
    if (i == 65535) return false;
  }
  m.ports().Out(base + 1, command);
  for (int i = 0; m.ports().In(base + 1) & 0x80; ++i) {
    if (i == 65535) return false;
  }
  return m.ports().In(base) == 0xFE;
}

}  // namespace sound_test
