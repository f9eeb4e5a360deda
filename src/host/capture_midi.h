// --capture-midi=FILE: every byte that leaves a virtual MIDI port, one line
// each: "<microseconds since power-on>\t<port>\t<byte as two lower-case hex
// digits>", e.g. "1500\tmpu401@330\t90". Lines are in PC-time order (bytes
// leave with interrupts disabled, one at a time).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "pc/midi_link.h"

namespace host {

class MidiCapture {
 public:
  ~MidiCapture() { Close(); }

  // Empty string on success, else the reason.
  std::string Open(const std::string& path);
  // A sink that logs under `port_name`.
  std::shared_ptr<pc::MidiOutSink> NewPortSink(const std::string& port_name);
  void Log(pc::PcTime when, const std::string& port_name, std::uint8_t byte);
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

}  // namespace host
