// The MIDI messages that bring the sound module into the channel state of
// the song model (reset, key shift, master volume, mixer, instruments), and
// the user interface's way of sending one message while a song plays.
#pragma once

#include <cstdint>

namespace playback {

// Key offset of the on-screen keyboard, 24 - Tune.
extern std::int8_t Transpose;
// Channel 0..15 whose notes alone the keyboard shows; 16 = all but index 9.
extern std::uint8_t MidiOutFilter;
// Channel 0..15 onto which MIDI input is re-channelled; 16 = keep.
extern std::uint8_t MidiInFilter;

// The sound module's mode from the loaded driver's capability record.
std::uint8_t ModuleMode();

void VQReset();
// VQReset, then the reset values of every channel.
void SMFReset();
void SendTune();
void SendControl();
void SendMasterVolume();
void SendMixer();
void SendInstruments();
void SendMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
// Locks the item the message changes, then sends it through the mailbox
// while the sequencer advances, or at once otherwise.
void SendMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
void ResetMidiFilters();

// Checksum of the module's data-set messages: address bytes plus data.
std::uint8_t DataSetChecksum(int address_and_data_sum);

// ResetMidiFilters redraws the desktop's MIDI-out selector as "all"
// through this; the application installs it.
struct MidiFilterHooks {
  void (*show_out_filter)() = nullptr;
};
void SetMidiFilterHooks(const MidiFilterHooks& hooks);

// Transpose, both filters and the hook record back at their start values
// (tests).
void ResetChannelMessagesState();

}  // namespace playback
