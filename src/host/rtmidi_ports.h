// Real MIDI ports through RtMidi on the ALSA sequencer ("rtmidi:NAME" or
// "rtmidi:NUMBER" in the machine configuration). A number picks the port of
// that index in the --list-midi-ports order; a name picks the port of that
// exact name, else the first whose name contains it (case-insensitive).
// Where there is no ALSA sequencer RtMidi throws at once; that and every
// other RtMidi failure becomes a message and an unconnected port.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/midi_link.h"

class RtMidiIn;
class RtMidiOut;

namespace host {

struct MidiPortList {
  std::vector<std::string> outputs;
  std::vector<std::string> inputs;
  std::string error;  // why the list could not be read (no ALSA sequencer...)
};

MidiPortList ListMidiPorts();
// The --list-midi-ports text: "out N\tNAME" and "in N\tNAME" lines.
std::string FormatMidiPortList(const MidiPortList& list);

// --list-midi-ports: prints the list on stdout (and on stderr why it is
// empty, when the sequencer is missing); returns the exit code, 0.
int PrintMidiPorts();

// Picks a port index from a connection's port text; -1 when none matches.
int MatchMidiPort(const std::vector<std::string>& names, const std::string& wanted);

// A virtual port's MIDI OUT on a real output port.
class RtMidiOutLink : public pc::MidiOutSink {
 public:
  // `owner` names the virtual port in messages ("mpu401@330 MIDI OUT").
  static std::shared_ptr<RtMidiOutLink> Open(const std::string& wanted, const std::string& owner, std::string& error);
  ~RtMidiOutLink() override;

  void MidiOut(pc::PcTime when, std::uint8_t byte) override;
  bool failed() const { return failed_; }
  const std::string& port_name() const { return port_name_; }

 private:
  RtMidiOutLink();
  static void OnError(int type, const std::string& text, void* self);

  std::unique_ptr<RtMidiOut> out_;
  std::string owner_;
  std::string port_name_;
  pc::MidiAssembler assembler_;
  pc::MidiAssembler::Message message_;
  bool failed_ = false;
};

// A real input port feeding a virtual port's MIDI IN.
class RtMidiInLink {
 public:
  static std::unique_ptr<RtMidiInLink> Open(const std::string& wanted, const std::string& owner, pc::Machine& machine,
                                            pc::MidiPort& port, std::string& error);
  ~RtMidiInLink();

 private:
  RtMidiInLink(pc::Machine& machine, pc::MidiPort& port);
  static void OnMessage(double stamp, std::vector<unsigned char>* message, void* self);
  static void OnError(int type, const std::string& text, void* self);

  pc::Machine& machine_;
  pc::MidiPort& port_;
  std::unique_ptr<RtMidiIn> in_;
  std::string owner_;
  bool failed_ = false;
};

}  // namespace host
