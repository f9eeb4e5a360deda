/*
 * Lists the ALSA sequencer's MIDI ports and connects virtual ports to them through RtMidi. Both
 * Open functions silence the libraries' own output, list the ports, let MatchMidiPort choose one
 * and open it under the owner's name. After that, outgoing bytes are gathered into whole messages
 * and sent, while incoming messages are fed to the machine from RtMidi's callback. A link that
 * fails reports it once, sets its `failed_` flag and from then on drops its traffic.
 */
#include "host/rtmidi_ports.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace host {
namespace {

// alsa-lib prints its own lines for a missing sequencer; our message says it
// once and clearly instead.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  // A static initializer runs once however often this is called, even from several threads.
  static const bool done = [] {
    snd_lib_error_set_handler(&QuietAlsa);
    return true;
  }();
  (void)done;
}

constexpr const char* kClientName = "seqdeck";

// RtMidi prints a failure to std::cerr before it throws, and a constructor
// cannot be given an error callback first; the exception carries the same
// text, which the caller reports its own way.
class QuietCerr {
 public:
  // `sink_` is declared before `saved_`, so it exists by the time cerr is pointed at it. The
  // redirection holds for the whole process while the object lives, which is why callers keep it
  // in a short scope.
  QuietCerr() : saved_(std::cerr.rdbuf(&sink_)) {}
  ~QuietCerr() { std::cerr.rdbuf(saved_); }
  QuietCerr(const QuietCerr&) = delete;
  QuietCerr& operator=(const QuietCerr&) = delete;

 private:
  std::stringbuf sink_;
  std::streambuf* saved_;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Describe(const RtMidiError& e) {
  if (e.getType() == RtMidiError::DRIVER_ERROR) return "no ALSA sequencer (RtMidi: " + e.getMessage() + ")";
  return "RtMidi: " + e.getMessage();
}

template <class Api>
std::vector<std::string> PortNames(Api& api) {
  std::vector<std::string> names;
  const unsigned count = api.getPortCount();
  for (unsigned i = 0; i < count; ++i) names.push_back(api.getPortName(i));
  return names;
}

}  // namespace

// Tries an index, then an exact name, then a part of a name. Text made up of digits is always an
// index, so a port called "12" cannot be picked by that name; an index past the end gives -1.
int MatchMidiPort(const std::vector<std::string>& names, const std::string& wanted) {
  if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const long index = std::strtol(wanted.c_str(), nullptr, 10);
    return index < static_cast<long>(names.size()) ? static_cast<int>(index) : -1;
  }
  // Exact names are tried over the full list first. With "Synth A" and "Synth", asking for "Synth"
  // gives 1, where the partial search below would stop at 0; "synth" does give 0.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == wanted) return static_cast<int>(i);
  }
  const std::string lower = Lower(wanted);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // An empty string is found in any name, so without this test an empty request would pick the
    // first port.
    if (!lower.empty() && Lower(names[i]).find(lower) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

MidiPortList ListMidiPorts() {
  SilenceAlsa();
  MidiPortList list;
  QuietCerr quiet;
  try {
    RtMidiOut out(RtMidi::LINUX_ALSA, kClientName);
    list.outputs = PortNames(out);
    RtMidiIn in(RtMidi::LINUX_ALSA, kClientName);
    // Outputs are stored before the input side is opened, so a failure there leaves them in the
    // list beside the error.
    list.inputs = PortNames(in);
  } catch (const RtMidiError& e) {
    list.error = Describe(e);
  }
  return list;
}

std::string FormatMidiPortList(const MidiPortList& list) {
  std::string text;
  for (std::size_t i = 0; i < list.outputs.size(); ++i) text += "out " + std::to_string(i) + "\t" + list.outputs[i] + "\n";
  for (std::size_t i = 0; i < list.inputs.size(); ++i) text += "in " + std::to_string(i) + "\t" + list.inputs[i] + "\n";
  return text;
}

int PrintMidiPorts() {
  const MidiPortList list = ListMidiPorts();
  std::fputs(FormatMidiPortList(list).c_str(), stdout);
  std::fflush(stdout);
  // A missing sequencer is reported but is not a failure of the command, so the exit code stays 0.
  if (!list.error.empty()) std::fprintf(stderr, "seqdeck: %s: no MIDI ports\n", list.error.c_str());
  return 0;
}

// Returns null and fills `error` when no port matches or RtMidi throws. The object is on the heap
// because its address is handed to RtMidi as the callback's context and must not move.
std::shared_ptr<RtMidiOutLink> RtMidiOutLink::Open(const std::string& wanted, const std::string& owner, std::string& error) {
  SilenceAlsa();
  std::shared_ptr<RtMidiOutLink> link(new RtMidiOutLink());
  link->owner_ = owner;
  QuietCerr quiet;
  try {
    link->out_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
    const auto names = PortNames(*link->out_);
    const int index = MatchMidiPort(names, wanted);
    if (index < 0) {
      error = "no MIDI output port matches '" + wanted + "'";
      return nullptr;
    }
    link->port_name_ = names[static_cast<std::size_t>(index)];
    link->out_->openPort(static_cast<unsigned>(index), owner);
    // Installed after openPort, so a failure to open still throws and is caught below, while later
    // ones go to OnError. The lambda turns RtMidi's error type into the int that OnError takes,
    // which keeps RtMidi's header out of ours.
    link->out_->setErrorCallback(
        [](RtMidiError::Type type, const std::string& text, void* self) { OnError(type, text, self); }, link.get());
  } catch (const RtMidiError& e) {
    error = Describe(e);
    return nullptr;
  }
  return link;
}

RtMidiOutLink::RtMidiOutLink() = default;
// Defined here because the header only forward-declares RtMidiOut, and unique_ptr needs the full
// type to delete it.
RtMidiOutLink::~RtMidiOutLink() = default;

void RtMidiOutLink::OnError(int type, const std::string& text, void* self) {
  auto* link = static_cast<RtMidiOutLink*>(self);
  // Debug warnings do not count as failures; any other type disables the link, and only the first
  // one is printed.
  if (type == RtMidiError::DEBUG_WARNING || link->failed_) return;
  link->failed_ = true;
  std::fprintf(stderr, "seqdeck: %s: MIDI port '%s' failed (%s); it runs unconnected from now on\n",
               link->owner_.c_str(), link->port_name_.c_str(), text.c_str());
}

void RtMidiOutLink::MidiOut(pc::PcTime, std::uint8_t byte) {
  if (failed_ || !out_) return;
  // The port hands over single bytes but RtMidi sends whole messages, so nothing goes out until
  // Push returns true. The time argument is unused: a message leaves as soon as it is complete.
  if (!assembler_.Push(byte, message_)) return;
  try {
    out_->sendMessage(&message_);
  } catch (const RtMidiError& e) {
    OnError(e.getType(), e.getMessage(), this);
  }
}

std::unique_ptr<RtMidiInLink> RtMidiInLink::Open(const std::string& wanted, const std::string& owner, pc::Machine& machine,
                                                 pc::MidiPort& port, std::string& error) {
  SilenceAlsa();
  std::unique_ptr<RtMidiInLink> link(new RtMidiInLink(machine, port));
  link->owner_ = owner;
  QuietCerr quiet;
  try {
    link->in_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
    const auto names = PortNames(*link->in_);
    const int index = MatchMidiPort(names, wanted);
    if (index < 0) {
      error = "no MIDI input port matches '" + wanted + "'";
      return nullptr;
    }
    link->in_->setErrorCallback(
        [](RtMidiError::Type type, const std::string& text, void* self) { OnError(type, text, self); }, link.get());
    // RtMidi by default drops system exclusive, timing and active sensing messages; false for each
    // lets them through to the machine.
    link->in_->ignoreTypes(false, false, false);
    // Set before the port opens, so the first messages go to the callback and not to RtMidi's
    // queue.
    link->in_->setCallback(&RtMidiInLink::OnMessage, link.get());
    link->in_->openPort(static_cast<unsigned>(index), owner);
  } catch (const RtMidiError& e) {
    error = Describe(e);
    return nullptr;
  }
  return link;
}

RtMidiInLink::RtMidiInLink(pc::Machine& machine, pc::MidiPort& port) : machine_(machine), port_(port) {}

// The callback is cancelled before the port closes, so no message arrives for a link that is being
// destroyed. Exceptions are swallowed because one leaving a destructor would end the process.
RtMidiInLink::~RtMidiInLink() {
  if (!in_) return;
  try {
    in_->cancelCallback();
    in_->closePort();
  } catch (const RtMidiError&) {
    // Going away anyway.
  }
}

// Called by RtMidi on its input thread, not the program's; `self` is the link that Open
// registered.
void RtMidiInLink::OnMessage(double, std::vector<unsigned char>* message, void* self) {
  auto* link = static_cast<RtMidiInLink*>(self);
  if (!message || message->empty() || link->failed_) return;
  pc::FeedMidiInput(link->machine_, link->port_, message->data(), message->size());
}

void RtMidiInLink::OnError(int type, const std::string& text, void* self) {
  auto* link = static_cast<RtMidiInLink*>(self);
  if (type == RtMidiError::DEBUG_WARNING || link->failed_) return;
  link->failed_ = true;
  std::fprintf(stderr, "seqdeck: %s: MIDI input failed (%s); it runs unconnected from now on\n", link->owner_.c_str(),
               text.c_str());
}

}  // namespace host
