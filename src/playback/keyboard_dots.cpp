/*
 * Song notes and input notes pass through here in two stages. KeyDown, KeyUp and ExtKey turn a
 * note into a key 0..59, check it against song_pending or input_pending and queue a message. When
 * that message runs, SongKey or InputKey checks that the display may draw, updates Klaver or
 * Ext_Klaver and draws the dot. A release goes on only against a press its own stage has recorded,
 * so a press dropped by either stage needs no undoing. While AccordAnalyze is set, accepted
 * changes also go to the chord counts, which keeps them in step with the held keys.
 */
#include "playback/keyboard_dots.h"

#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/gfx.h"
#include "gui/layers.h"
#include "pc/cpu.h"
#include "pc/machine.h"
#include "playback/channel_messages.h"
#include "playback/chord_analyser.h"
#include "playback/live_displays.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "song/song.h"

namespace playback {

std::array<std::uint16_t, MaxKlav> Klaver{};
std::array<std::uint8_t, MaxKlav> Ext_Klaver{};
std::array<std::uint32_t, MaxKlav> Drumtime{};

namespace {

constexpr int kRhythmChannel = 9;
constexpr int kRhythmFirstNote = 24;
// The keyboard area plays notes 24..83 on keys 0..59.
constexpr int kAreaFirstNote = 24;
constexpr int kKeyboardX = 40;
constexpr int kOctaveWide = 112;
// White dots stand 16 apart, so seven of them fill the 112 of an octave, and a black dot sits 8 to
// the right of the white key before it. Key 13 gets x = 112 + 11 + 40 = 163.
constexpr std::array<int, 12> kDotX = {3, 11, 19, 27, 35, 51, 59, 67, 75, 83, 91, 99};
constexpr std::array<bool, 12> kBlack = {false, true, false, true, false, false, true, false, true, false, true, false};

constexpr int kWhiteSongY = 313;
constexpr int kBlackSongY = 288;
constexpr int kInputRise = 10;

// Byte columns of the six dot pictures in the dot bitmap.
struct DotPicturesType {
  std::uint8_t song_lit;
  std::uint8_t unlit;
  std::uint8_t input_lit;
};
constexpr DotPicturesType kWhiteDots = {0, 2, 4};
constexpr DotPicturesType kBlackDots = {6, 8, 10};

// What the interrupt side has queued and not yet released: a key-up is
// queued only for a key-down that was, so drum notes and filtered channels
// (which send key-ups without key-downs) cost no queue record and, since a
// key-up is kept work, cannot fill the queue with it.
std::array<std::uint16_t, MaxKlav> song_pending{};
std::array<std::uint8_t, MaxKlav> input_pending{};

const DotPicturesType& Pictures(int key) { return kBlack[static_cast<std::size_t>(key % 12)] ? kBlackDots : kWhiteDots; }

void DrawDot(int key, int y, std::uint8_t column) {
  gui::SetDotSprite(DotX(key), y, column, gui::GFX_Lib[gui::GFX_Prikker]);
}

int KeyOf(std::uint8_t channel, std::uint8_t note) {
  // The subtraction is done in int, so a note below the keyboard gives a negative key, which
  // KeyInRange rejects before anything is indexed. With Transpose at 24, note 60 is key 36 and
  // note 20 is -4.
  return channel == kRhythmChannel ? note - kRhythmFirstNote : note - Transpose;
}

// The channel equal to MidiOutFilter passes whatever its mode. For the others, one solo anywhere
// hides the channels that are merely on.
bool ChannelShown(std::uint8_t channel) {
  if (channel == MidiOutFilter) return true;
  return song::SoloNum > 0 ? song::OMS[channel] == song::OMS_SOLO : song::OMS[channel] == song::OMS_ON;
}

// The callers hold interrupts off, because the message's fields are filled in only after PutGFXMsg
// has handed out its slot.
void QueueKey(gui::MsgRoutine routine, int key, bool down, std::uint8_t channel, std::int32_t slice) {
  gui::MsgPtrType msg = gui::PutGFXMsg(slice, routine, down ? gui::GFX_DISPLAY : gui::GFX_KEEP);
  msg->ID = static_cast<std::uint8_t>(key % 12);
  msg->X = static_cast<std::int16_t>(key / 12);
  msg->Hold = down;
  msg->Y = channel;
}

constexpr std::array<gui::MsgRoutine, 2> kSongRoutines = {&KN0, &KN1};
constexpr std::array<gui::MsgRoutine, 2> kInputRoutines = {&Ext_KN0, &Ext_KN1};
gui::MsgRoutine SongRoutine(int key) { return kSongRoutines[kBlack[static_cast<std::size_t>(key % 12)] ? 1 : 0]; }
gui::MsgRoutine InputRoutine(int key) { return kInputRoutines[kBlack[static_cast<std::size_t>(key % 12)] ? 1 : 0]; }

int KeyOfMsg(gui::MsgPtrType msg) { return msg->X * 12 + msg->ID; }
bool KeyInRange(int key) { return key >= 0 && key < MaxKlav; }

void SongKey(gui::MsgPtrType msg) {
  if (!PLAYING || !LiveDisplaysShown()) return;
  const int key = KeyOfMsg(msg);
  // msg->Y becomes the shift count below, and a value past 15 would fall outside the 16-bit mask.
  if (!KeyInRange(key) || msg->Y > 15) return;
  const auto bit = static_cast<std::uint16_t>(1u << msg->Y);
  std::uint16_t& held = Klaver[static_cast<std::size_t>(key)];
  // The chord counts follow only real changes of a channel's bit: a second
  // key-down of a held key, or a key-up of a key the channel never lit,
  // changes nothing.
  if (msg->Hold) {
    // Only a press is tested against the channel's mode, so a channel muted while it holds a key
    // can still release it.
    if (!ChannelShown(static_cast<std::uint8_t>(msg->Y)) || (held & bit)) return;
    held = static_cast<std::uint16_t>(held | bit);
    DrawDot(key, SongDotY(key), Pictures(key).song_lit);
  } else {
    if (!(held & bit)) return;
    held = static_cast<std::uint16_t>(held & ~bit);
    // Other channels may still hold the key: with bits 0 and 3 set (0x0009), a release on channel
    // 0 leaves 0x0008 and the dot stays lit.
    if (held == 0) DrawDot(key, SongDotY(key), Pictures(key).unlit);
  }
  if (AccordAnalyze) ChordNote(msg->ID, msg->Hold);
}

void InputKey(gui::MsgPtrType msg) {
  if (!LiveDisplaysShown()) return;
  const int key = KeyOfMsg(msg);
  if (!KeyInRange(key)) return;
  std::uint8_t& count = Ext_Klaver[static_cast<std::size_t>(key)];
  if (msg->Hold) {
    // A full count stays at 255 instead of wrapping to 0, which would make a held key look
    // released.
    if (count == 255) return;
    ++count;
    DrawDot(key, InputDotY(key), Pictures(key).input_lit);
  } else {
    if (count == 0) return;
    if (--count == 0) DrawDot(key, InputDotY(key), Pictures(key).unlit);
  }
  if (AccordAnalyze) ChordNote(msg->ID, msg->Hold);
}

// Unlike LiveDisplaysShown, this does not look at Freeze, so the keyboard can be cleared while the
// sequencer is frozen.
bool MayClearKeyboard() {
  const gui::RequesterType* top = gui::DeskTop.FirstRequester;
  return !top || ChordWindowOnly();
}

}  // namespace

int DotX(int key) { return kOctaveWide * (key / 12) + kDotX[static_cast<std::size_t>(key % 12)] + kKeyboardX; }
int SongDotY(int key) { return kBlack[static_cast<std::size_t>(key % 12)] ? kBlackSongY : kWhiteSongY; }
int InputDotY(int key) { return SongDotY(key) - kInputRise; }
bool IsBlackKey(int c) { return kBlack[static_cast<std::size_t>(c % 12)]; }

void KeyDown(std::uint8_t channel, std::uint8_t note) {
  if (Freeze || channel > 15) return;
  const int key = KeyOf(channel, note);
  if (!KeyInRange(key)) return;
  pc::InterruptsOff off(shell::Pc().cpu());
  if (channel == kRhythmChannel) Drumtime[static_cast<std::size_t>(key)] = gui::SliceTime;
  // A repeated press sets the same bit and is queued again. SongKey ignores the duplicate, and one
  // release is then enough to clear the key.
  song_pending[static_cast<std::size_t>(key)] |= static_cast<std::uint16_t>(1u << channel);
  QueueKey(SongRoutine(key), key, true, channel, 0);
}

void KeyUp(std::uint8_t channel, std::uint8_t note) {
  if (channel > 15) return;
  const int key = KeyOf(channel, note);
  if (!KeyInRange(key)) return;
  pc::InterruptsOff off(shell::Pc().cpu());
  const auto bit = static_cast<std::uint16_t>(1u << channel);
  std::uint16_t& pending = song_pending[static_cast<std::size_t>(key)];
  if (!(pending & bit)) return;
  pending = static_cast<std::uint16_t>(pending & ~bit);
  std::int32_t slice = 0;
  if (channel == kRhythmChannel) {
    // A drum note let go early has its release delayed to make up kDrumLitTicks: struck at tick
    // 100 and released at 103, it was lit for 3 ticks, so slice is 5.
    const std::uint32_t lit = gui::SliceTime - Drumtime[static_cast<std::size_t>(key)];
    if (lit < kDrumLitTicks) slice = static_cast<std::int32_t>(kDrumLitTicks - lit);
  }
  QueueKey(SongRoutine(key), key, false, channel, slice);
}

void ExtKey(std::uint8_t c, std::uint8_t octave, bool down) {
  const int key = octave * 12 + c;
  // c is checked on its own because c = 12 in octave 0 would otherwise pass as key 12, the next
  // octave's C.
  if (c > 11 || !KeyInRange(key)) return;
  pc::InterruptsOff off(shell::Pc().cpu());
  std::uint8_t& pending = input_pending[static_cast<std::size_t>(key)];
  if (down) {
    // Freeze holds back new presses only. Releases still go through, so input_pending can drain.
    if (Freeze || pending == 255) return;
    ++pending;
  } else {
    if (pending == 0) return;
    --pending;
  }
  QueueKey(InputRoutine(key), key, down, 0, 0);
}

void KeyboardAreaKey(int note, bool down) {
  const int key = note - kAreaFirstNote;
  // The range is checked before the casts, since a negative key would wrap in 8 bits. Note 60
  // becomes key 36 and goes on as class 0 of octave 3.
  if (!KeyInRange(key)) return;
  ExtKey(static_cast<std::uint8_t>(key % 12), static_cast<std::uint8_t>(key / 12), down);
}

void KN0(gui::MsgPtrType msg) { SongKey(msg); }
void KN1(gui::MsgPtrType msg) { SongKey(msg); }
void Ext_KN0(gui::MsgPtrType msg) { InputKey(msg); }
void Ext_KN1(gui::MsgPtrType msg) { InputKey(msg); }

void KN0_Off(std::uint8_t c, std::uint8_t octave) {
  const int key = octave * 12 + c;
  DrawDot(key, SongDotY(key), kWhiteDots.unlit);
}

void KN1_Off(std::uint8_t c, std::uint8_t octave) {
  const int key = octave * 12 + c;
  DrawDot(key, SongDotY(key), kBlackDots.unlit);
}

// The pending arrays are left alone because they belong to the queueing side. A release that
// arrives later finds its key already clear in SongKey or InputKey and changes nothing, so the
// chord counts stay at 0.
void ClearKlaver() {
  if (!MayClearKeyboard()) return;
  Klaver = {};
  Ext_Klaver = {};
  gui::DrawKeyboardOctaves();
  ResetChord();
}

void ClearKlavCh(int n) {
  if (n == kRhythmChannel || n > 15) return;
  const auto bit = static_cast<std::uint16_t>(1u << n);
  // The bits and the chord counts are updated even when the display may not draw; only the dot is
  // skipped then.
  const bool shown = LiveDisplaysShown();
  for (int key = 0; key < MaxKlav; ++key) {
    std::uint16_t& held = Klaver[static_cast<std::size_t>(key)];
    if (!(held & bit)) continue;
    held = static_cast<std::uint16_t>(held & ~bit);
    if (AccordAnalyze) ChordNote(static_cast<std::uint8_t>(key % 12), false);
    if (held != 0 || !shown) continue;
    if (IsBlackKey(key % 12)) {
      KN1_Off(static_cast<std::uint8_t>(key % 12), static_cast<std::uint8_t>(key / 12));
    } else {
      KN0_Off(static_cast<std::uint8_t>(key % 12), static_cast<std::uint8_t>(key / 12));
    }
  }
}

void ResetKeyboardDotsState() {
  Klaver = {};
  Ext_Klaver = {};
  Drumtime = {};
  song_pending = {};
  input_pending = {};
}

}  // namespace playback
