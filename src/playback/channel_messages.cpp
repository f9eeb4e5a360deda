/*
 * Builds the MIDI byte sequences that put the sound module into the song model's channel state,
 * and sends them through Put to the driver. Multi-byte sequences go out with interrupts off, so
 * that bytes from an interrupt routine cannot land in their middle. While a song runs, SendMessage
 * instead hands its message to the sequencer through MessagePort and GetMessage.
 */
#include "playback/channel_messages.h"

#include "drivers/host/vq_drv.h"
#include "pc/machine.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "song/channel_state.h"
#include "song/song.h"

namespace playback {

std::int8_t Transpose = 24;
std::uint8_t MidiOutFilter = 16;
std::uint8_t MidiInFilter = 16;

namespace {

// Sum of the address bytes 40h, 00h, 05h that SendTune puts in its message; the next constant is
// the same for 40h, 00h, 04h in SendMasterVolume.
constexpr std::uint8_t kKeyShiftAddressSum = 0x45;
constexpr std::uint8_t kMasterVolumeAddressSum = 0x44;
MidiFilterHooks filter_hooks;

void Put(std::uint8_t byte) { drivers::MIDI_Put(byte); }

void PutAll(std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) Put(b);
}

pc::Cpu& Cpu() { return shell::Pc().cpu(); }

}  // namespace

void SetMidiFilterHooks(const MidiFilterHooks& hooks) { filter_hooks = hooks; }

std::uint8_t DataSetChecksum(int address_and_data_sum) {
  // Sum and checksum together make a multiple of 128: 0x45 + 0x40 = 133 leaves 5, giving 123. The
  // outer modulo turns 128 into 0 when nothing is left over, so the result fits a 7-bit data byte.
  return static_cast<std::uint8_t>((128 - (address_and_data_sum % 128)) % 128);
}

std::uint8_t ModuleMode() {
  // With no driver function or no record to ask, the mode falls back to MIDI_GM.
  const CapsType* caps = drivers::MIDI_GetDevCaps ? drivers::MIDI_GetDevCaps() : nullptr;
  return caps ? caps->Mode : static_cast<std::uint8_t>(MIDI_GM);
}

void VQReset() {
  pc::InterruptsOff off(Cpu());
  for (std::uint8_t n = 0; n < 16; ++n) PutAll({static_cast<std::uint8_t>(0xB0 | n), 0x79, 0x00});
  if (ModuleMode() == MIDI_VQ) {
    PutAll({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
  } else {
    PutAll({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  }
}

void SMFReset() {
  VQReset();
  song::ResetChannelState();
}

void SendTune() {
  pc::InterruptsOff off(Cpu());
  // A MIDI data byte cannot be negative, so 64 stands for no shift.
  const auto t = static_cast<std::uint8_t>(song::Tune + 64);
  if (ModuleMode() == MIDI_GM) {
    for (std::uint8_t n = 0; n < 16; ++n) {
      if (n == 9) continue;  // the rhythm part has no key
      // Controllers 65h and 64h select registered parameter 2, coarse tuning, and 06h sets it. The
      // status byte is sent once and holds for all the pairs that follow.
      PutAll({static_cast<std::uint8_t>(0xB0 | n), 0x65, 0x00, 0x64, 0x02, 0x06, t, 0x26, 0x11});
    }
  } else {
    PutAll({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x05, t, DataSetChecksum(kKeyShiftAddressSum + t), 0xF7});
  }
}

void SendControl() { SendTune(); }

void SendMasterVolume() {
  pc::InterruptsOff off(Cpu());
  const auto v = static_cast<std::uint8_t>(song::MasterVolume.Value);
  PutAll({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, v, DataSetChecksum(kMasterVolumeAddressSum + v), 0xF7});
}

void SendMixer() {
  {
    pc::InterruptsOff off(Cpu());
    for (std::uint8_t n = 0; n < 16; ++n) {
      PutAll({static_cast<std::uint8_t>(0xB0 | n), 0x07, song::ChannelVol[n].Value, 0x0A, song::ChannelPan[n].Value,
              0x5B, song::ChannelRev[n].Value, 0x5D, song::ChannelCho[n].Value});
    }
  }
  SendMasterVolume();
}

void SendInstruments() {
  pc::InterruptsOff off(Cpu());
  for (std::uint8_t n = 0; n < 16; ++n) {
    // A channel without a program still gets a program change, to 0.
    const std::uint8_t program = song::ChannelIns[n].Value == song::NO_PROGRAM ? 0 : song::ChannelIns[n].Value;
    PutAll({static_cast<std::uint8_t>(0xB0 | n), 0x00, song::ChannelBank[n], 0x20, 0x11,
            static_cast<std::uint8_t>(0xC0 | n), program});
  }
}

void SendMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  pc::InterruptsOff off(Cpu());
  Put(status);
  Put(data1);
  // A program change has a single data byte, so data2 is ignored for it.
  if ((status & 0xF0) != 0xC0) Put(data2);
}

void SendMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  const std::uint8_t n = status & 0x0F;
  if ((status & 0xF0) == 0xB0) {
    switch (data1) {
      case 7: song::ChannelVol[n].Allow = false; break;
      case 10: song::ChannelPan[n].Allow = false; break;
      case 91: song::ChannelRev[n].Allow = false; break;
      case 93: song::ChannelCho[n].Allow = false; break;
      default: break;
    }
  } else if ((status & 0xF0) == 0xC0) {
    song::ChannelIns[n].Allow = false;
  }

  if (PLAYING && !PAUSED && MusicRunning) {
    // The mailbox is emptied by the next tick. If the sequencer stops
    // advancing meanwhile (the song ended), nobody would empty it: stop
    // waiting then and send the message directly.
    while (GetMessage && MusicRunning) shell::Pc().Wait();
    // The song may stop between the wait and this point, so MusicRunning is tested again with
    // interrupts off; otherwise a message could be left for a tick that never takes it.
    pc::InterruptsOff off(Cpu());
    if (MusicRunning) {
      MessagePort = {status, data1, data2};
      GetMessage = true;
      return;
    }
    GetMessage = false;
  }
  // Status FFh travels only through the mailbox; on the direct path it is dropped.
  if (status != 0xFF) SendMidiMessage(status, data1, data2);
}

void ResetMidiFilters() {
  MidiOutFilter = 16;
  if (filter_hooks.show_out_filter) filter_hooks.show_out_filter();
}


void ResetChannelMessagesState() {
  Transpose = 24;
  MidiOutFilter = 16;
  MidiInFilter = 16;
  filter_hooks = MidiFilterHooks{};
}

}  // namespace playback
