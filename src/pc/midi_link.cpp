/*
 * Carries MIDI bytes between the emulated ports and the host, and assembles byte streams into
 * whole messages. Outgoing bytes go with their time to every sink connected to a port; incoming
 * bytes enter a port's receiver with interrupts disabled. The assembler keeps running status, a
 * partial message and a partial system exclusive between calls.
 */
#include "pc/midi_link.h"

#include <algorithm>

#include "pc/machine.h"
#include "pc/mpu401.h"
#include "pc/uart8250.h"

namespace pc {

// A null sink is ignored, so Transmit can call each entry unchecked.
void MidiPort::Connect(std::shared_ptr<MidiOutSink> sink) {
  if (sink) sinks_.push_back(std::move(sink));
}

void MidiPort::Disconnect(const MidiOutSink* sink) {
  std::erase_if(sinks_, [sink](const std::shared_ptr<MidiOutSink>& s) { return s.get() == sink; });
}

void MidiPort::Transmit(PcTime when, std::uint8_t byte) {
  for (const auto& sink : sinks_) sink->MidiOut(when, byte);
}

std::vector<MidiPort*> MidiPorts(Machine& machine) {
  std::vector<MidiPort*> ports;
  if (auto* card = machine.FindDevice<Mpu401>()) ports.push_back(&card->midi());
  if (auto* card = machine.FindDevice<Wavecard>()) ports.push_back(&card->midi());
  if (auto* coms = machine.FindDevice<ComPorts>()) {
    for (int i = 0; i < 4; ++i) {
      if (Uart8250* uart = coms->Port(i)) ports.push_back(&uart->midi());
    }
  }
  return ports;
}

// The whole batch goes in under one interrupts-off section; interrupts it raises are delivered
// afterwards.
void FeedMidiInput(Machine& machine, MidiPort& port, const std::uint8_t* bytes, std::size_t count) {
  machine.RunAsHardware([&] {
    for (std::size_t i = 0; i < count; ++i) port.receiver().ReceiveMidi(bytes[i]);
  });
}

// Expects a status byte, 0x80 or above. Program change and channel pressure take one data byte.
int MidiAssembler::DataBytesFor(std::uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 1;
    case 0xF0:
      return status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
    default:
      return 2;
  }
}

void MidiAssembler::Reset() {
  running_ = 0;
  pending_.clear();
  in_sysex_ = false;
  sysex_.clear();
}

// Returns true when `out` holds a complete message. With running status, 90 3C 40 3E 40 gives 90
// 3C 40 and then 90 3E 40.
bool MidiAssembler::Push(std::uint8_t byte, Message& out) {
  if (byte >= 0xF8) {  // real time: passes through anything
    out.assign(1, byte);
    return true;
  }
  if (byte == 0xF7) {
    if (!in_sysex_) return false;
    in_sysex_ = false;
    sysex_.push_back(0xF7);
    // The swap leaves the caller's old bytes in the buffer, hence the clear.
    out.swap(sysex_);
    sysex_.clear();
    return true;
  }
  if (byte & 0x80) {
    // Any other status ends an unfinished system exclusive; an unterminated
    // one is not passed on as if it were whole.
    in_sysex_ = false;
    sysex_.clear();
    pending_.clear();
    if (byte == 0xF0) {
      running_ = 0;
      in_sysex_ = true;
      sysex_.push_back(byte);
      return false;
    }
    if (byte < 0xF0) {
      running_ = byte;
    } else {
      running_ = 0;
      if (byte == 0xF4 || byte == 0xF5) return false;  // undefined
    }
    pending_.push_back(byte);
    if (DataBytesFor(byte) == 0) {
      out.swap(pending_);
      pending_.clear();
      return true;
    }
    return false;
  }
  if (in_sysex_) {
    sysex_.push_back(byte);
    // Room is kept for the closing F7, so the message is cut at exactly kMaxSysEx bytes. Running
    // status is 0 by now, so the leftover data is dropped until the next status.
    if (sysex_.size() == kMaxSysEx - 1) {
      in_sysex_ = false;
      sysex_.push_back(0xF7);
      out.swap(sysex_);
      sysex_.clear();
      return true;
    }
    return false;
  }
  if (pending_.empty()) {
    if (running_ == 0) return false;  // data without a status
    pending_.push_back(running_);
  }
  pending_.push_back(byte);
  if (static_cast<int>(pending_.size()) - 1 < DataBytesFor(pending_[0])) return false;
  out.swap(pending_);
  pending_.clear();
  return true;
}

}  // namespace pc
