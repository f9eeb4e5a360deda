/*
 * Writes MIDI bytes as text lines to one file shared by the ports. Each port gets a sink that adds
 * its name and passes the byte to Log; the first failed write ends the logging, and Close reports
 * whether the file is complete.
 */
#include "host/capture_midi.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace host {
namespace {

class CaptureSink : public pc::MidiOutSink {
 public:
  CaptureSink(MidiCapture& capture, std::string name) : capture_(capture), name_(std::move(name)) {}
  void MidiOut(pc::PcTime when, std::uint8_t byte) override { capture_.Log(when, name_, byte); }

 private:
  // A reference, so the capture must outlive its sinks.
  MidiCapture& capture_;
  std::string name_;
};

}  // namespace

std::string MidiCapture::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return std::strerror(errno);
  path_ = path;
  return {};
}

std::shared_ptr<pc::MidiOutSink> MidiCapture::NewPortSink(const std::string& port_name) {
  return std::make_shared<CaptureSink>(*this, port_name);
}

void MidiCapture::Log(pc::PcTime when, const std::string& port_name, std::uint8_t byte) {
  if (!file_ || failed_) return;
  // The division drops the part below a microsecond: 1500999 ns is logged as 1500.
  if (std::fprintf(file_, "%" PRId64 "\t%s\t%02x\n", static_cast<std::int64_t>(when / pc::kNsPerUs), port_name.c_str(),
                   static_cast<unsigned>(byte)) < 0) {
    failed_ = true;
    std::fprintf(stderr, "seqdeck: %s: cannot write: %s; the MIDI capture stops here\n", path_.c_str(),
                 std::strerror(errno));
  }
}

bool MidiCapture::Close() {
  if (!file_) return !failed_;
  // fclose comes first so that the file is closed even after a failed write; it also flushes, so a
  // full disk may show only here.
  const bool ok = std::fclose(file_) == 0 && !failed_;
  file_ = nullptr;
  if (!ok && !failed_) std::fprintf(stderr, "seqdeck: %s: the MIDI capture could not be completed\n", path_.c_str());
  return ok;
}

}  // namespace host
