// What is plugged into the virtual PC's MIDI ports. The devices (MPU-401
// cards, serial UARTs) know only these interfaces; the host binds them to real
// MIDI ports, the built-in synthesizer, serial devices and the capture log.
//
// Outgoing bytes: the device calls MidiPort::Transmit with the PC time at
// which the byte left, with interrupts disabled; every connected sink sees it.
// Incoming bytes: a host thread calls FeedMidiInput, which pushes into the
// device's receive FIFO as hardware would and wakes the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc_time.h"

namespace pc {

class Machine;

// Receives what leaves a port. Called with interrupts disabled: it must not
// block on anything the program thread might hold.
class MidiOutSink {
 public:
  virtual ~MidiOutSink() = default;
  virtual void MidiOut(PcTime when, std::uint8_t byte) = 0;
};

// The receiving side of a port, implemented by the device. Called with
// interrupts disabled.
class MidiReceiver {
 public:
  virtual ~MidiReceiver() = default;
  virtual void ReceiveMidi(std::uint8_t byte) = 0;
};

// One virtual MIDI connection point: a name for logs ("mpu401@330", "com1"),
// the sinks its transmitter feeds, and the device's receiver.
class MidiPort {
 public:
  MidiPort(std::string name, MidiReceiver& receiver) : name_(std::move(name)), receiver_(receiver) {}

  const std::string& name() const { return name_; }
  MidiReceiver& receiver() { return receiver_; }

  // Call with interrupts disabled (or before the machine runs).
  void Connect(std::shared_ptr<MidiOutSink> sink);
  void Disconnect(const MidiOutSink* sink);
  void DisconnectAll() { sinks_.clear(); }
  std::size_t SinkCount() const { return sinks_.size(); }

  // Device side: one byte left the port at PC time `when`.
  void Transmit(PcTime when, std::uint8_t byte);

 private:
  std::string name_;
  MidiReceiver& receiver_;
  std::vector<std::shared_ptr<MidiOutSink>> sinks_;
};

// Every MIDI port the machine's devices offer, in a fixed order: the MPU-401
// card, the Wavecard, COM1..COM4 (those present).
std::vector<MidiPort*> MidiPorts(Machine& machine);

// From a host thread (RtMidi callback, serial reader, script): bytes arrive at
// `port`'s MIDI IN. Runs as hardware (interrupts disabled), then wakes the
// machine so that the raised interrupt is delivered.
void FeedMidiInput(Machine& machine, MidiPort& port, const std::uint8_t* bytes, std::size_t count);

// Cuts a MIDI byte stream into whole messages, as a receiving instrument
// does: running status is expanded, real-time bytes (F8..FF) come out at
// once without disturbing the message they interrupt, system exclusive is
// collected from F0 to F7 (bounded; an over-long one is cut off and ended
// with F7), data bytes without a status are dropped.
class MidiAssembler {
 public:
  using Message = std::vector<std::uint8_t>;
  static constexpr std::size_t kMaxSysEx = 64 * 1024;

  // Returns true and fills `out` when `byte` completes a message.
  bool Push(std::uint8_t byte, Message& out);
  void Reset();

 private:
  static int DataBytesFor(std::uint8_t status);

  std::uint8_t running_ = 0;  // channel status in force, 0 = none
  Message pending_;           // message being collected, status first
  bool in_sysex_ = false;
  Message sysex_;
};

}  // namespace pc
