// --wav=FILE: the mixed audio as a 16-bit stereo PCM WAV file. The header's
// sizes are written when the file is closed; a file that would pass the
// format's 4 GiB limit stops growing there, with one message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/audio_engine.h"

namespace host {

class WavWriter : public AudioOutput {
 public:
  WavWriter() = default;
  ~WavWriter() override { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Empty string on success, else the reason.
  std::string Open(const std::string& path, int rate);
  void Write(const std::int16_t* stereo, int frames) override;
  // Writes the sizes; returns false when the file could not be completed.
  bool Close();
  std::uint64_t frames_written() const { return data_bytes_ / 4; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  int rate_ = 0;
  std::uint64_t data_bytes_ = 0;
  bool full_ = false;
  bool failed_ = false;
};

}  // namespace host
