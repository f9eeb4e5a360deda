/*
 * Turns mouse positions over the drawn keyboard into MIDI notes, one held note at a time. Press,
 * hold and release handlers share the sounding note and its channel: a press starts a note, a drag
 * exchanges it, and a release or leaving the area ends it. Display hooks, where set, are told of
 * the same changes.
 */
#include "app/keyboard_area.h"

#include <array>

#include "app/main_desktop.h"
#include "playback/channel_messages.h"
#include "song/channel_state.h"

namespace app {
namespace {

// The width of 560 is five octaves of 112, and an octave is seven white keys of 16. With
// kLowestNote this gives notes 24 to 83.
constexpr int kLeft = 40;
constexpr int kRight = 600;
constexpr int kTop = 258;
constexpr int kBottom = 324;
constexpr int kOctaveWide = 112;
constexpr int kBlackKeyRows = 40;
constexpr int kWhiteKeyWide = 16;
constexpr int kLowestNote = 24;
constexpr std::uint8_t kAllChannels = 16;

// The black keys' x ranges inside an octave, ends excluded.
struct BlackKey {
  int from, to, semitone;
};
constexpr std::array<BlackKey, 5> kBlackKeys{{{10, 22, 1}, {26, 38, 3}, {58, 70, 6}, {74, 86, 8}, {90, 102, 10}}};
constexpr std::array<int, 7> kWhiteSemitones{0, 2, 4, 5, 7, 9, 11};

// The channel is kept with the note so that EndNote reaches the channel the note began on, even if
// MidiInFilter has changed since.
int sounding = kNoKey;
std::uint8_t sounding_channel = 0;

// Callers make sure MidiInFilter is below 16. A 16 would vanish in the OR with 0x90 and play on
// channel 0.
void NoteOn(int note) {
  sounding = note;
  sounding_channel = playback::MidiInFilter;
  playback::SendMessage(static_cast<std::uint8_t>(0x90 | sounding_channel), static_cast<std::uint8_t>(note), 127);
  if (DeskTopDisplays().ExternalKey) DeskTopDisplays().ExternalKey(note, true);
}

// A note-on with velocity 0 is MIDI's other form of note-off.
void NoteOff(int note) {
  playback::SendMessage(static_cast<std::uint8_t>(0x90 | sounding_channel), static_cast<std::uint8_t>(note), 0);
  if (DeskTopDisplays().ExternalKey) DeskTopDisplays().ExternalKey(note, false);
}

void EndNote() {
  if (sounding == kNoKey) return;
  NoteOff(sounding);
  sounding = kNoKey;
}

}  // namespace

// At (170, 270) the offset 130 gives octave 1 and dx 18. That lies over the first black key, so
// the note is 12 + 1 + 24 = 37; at y 300, below the black keys, it is 38.
int KeyboardNoteAt(int x, int y) {
  if (x < kLeft || x >= kRight || y < kTop || y > kBottom) return kNoKey;
  const int octave = (x - kLeft) / kOctaveWide;
  const int dx = (x - kLeft) % kOctaveWide;
  int semitone = kWhiteSemitones[dx / kWhiteKeyWide];
  if (y - kTop < kBlackKeyRows) {
    for (const BlackKey& k : kBlackKeys) {
      if (dx > k.from && dx < k.to) semitone = k.semitone;
    }
  }
  return octave * 12 + semitone + kLowestNote;
}

// Stricter than KeyboardNoteAt by one column on the left and one row at the top.
bool OffKeyboard(int x, int y) { return x <= kLeft || x >= kRight || y < kTop + 1 || y > kBottom; }

void KeyboardPressed(gui::MsgPtrType msg) {
  if (playback::MidiInFilter >= kAllChannels) return;
  const int note = KeyboardNoteAt(msg->X, msg->Y);
  if (note == kNoKey) return;
  EndNote();
  NoteOn(note);
  const int c = sounding_channel;
  // The added 1 lets full volume pass the master value unchanged: (127 + 1) * 127 / 128 = 127.
  const int level = (song::ChannelVol[c].Value + 1) * song::MasterVolume.Value / 128;
  if (DeskTopDisplays().ChangeVU) DeskTopDisplays().ChangeVU(c, level);
}

void KeyboardHold(gui::MsgPtrType msg) {
  if (OffKeyboard(msg->X, msg->Y)) {
    EndNote();
    return;
  }
  const int note = KeyboardNoteAt(msg->X, msg->Y);
  if (note == kNoKey || note == sounding || playback::MidiInFilter >= kAllChannels) return;
  // Legato: the new key sounds before the old one ends.
  const int old = sounding;
  // NoteOn overwrites `sounding`, which is why the old note was set aside first.
  NoteOn(note);
  if (old != kNoKey) NoteOff(old);
}

void KeyboardSlip(gui::MsgPtrType /*msg*/) { EndNote(); }

int KeyboardNote() { return sounding; }

// Forgets the note without sending its end.
void ResetKeyboardAreaState() {
  sounding = kNoKey;
  sounding_channel = 0;
}

}  // namespace app
