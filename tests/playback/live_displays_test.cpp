// The live displays on a virtual VGA: VU meters, keyboard dots, the chord
// name and the readouts, driven through the requests the sequencer makes
// and the main loop's queue. Pixel positions and colours are worked out
// from the layout rules and the bitmaps' own pictures.
#include <gtest/gtest.h>

#include <string>

#include "../gui/gui_fixture.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget.h"
#include "gui/layers.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "drivers/host/vq_drv.h"
#include "playback/channel_messages.h"
#include "playback/chord_analyser.h"
#include "playback/keyboard_dots.h"
#include "playback/live_displays.h"
#include "playback/readouts.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "playback/vu_meters.h"
#include "song/channel_state.h"
#include "song/song.h"
#include "song/vq_load.h"

namespace {

using gui::GuiTest;
using playback::ChordName;

// Puts the state that the displays share into known values before each test: every output on, no
// solo, index 9 as the drum channel, no requester open and the song playing. The resets come
// first, then the keyboard and the empty meters are drawn, so that pixel checks start from a
// complete picture.
class LiveDisplaysTest : public GuiTest {
 public:
  void SetUp() override {
    GuiTest::SetUp();
    playback::ResetLiveDisplaysState();
    playback::ResetSequencerState();
    playback::ResetTransportState();
    playback::ResetChannelMessagesState();
    gui::DeskTop = gui::DeskTopType{};
    song::OMS.fill(song::OMS_ON);
    song::SoloNum = 0;
    song::ChAssign.fill(song::Normal);
    song::ChAssign[9] = song::Drum;
    playback::PLAYING = true;
    gui::DrawKeyboardOctaves();
    playback::ClearVUMeter();
  }
  void TearDown() override {
    // The fake requesters opened by test bodies are locals and gone by now, so the list is emptied
    // before further teardown can walk it.
    gui::DeskTop = gui::DeskTopType{};
    playback::ResetLiveDisplaysState();
    playback::ResetTransportState();
    GuiTest::TearDown();
  }

  // Takes a whole snapshot for one pixel; loops over many pixels take one Snap and use PixelOf on
  // it.
  std::uint8_t Pix(int x, int y) const { return PixelOf(Snap(), x, y); }

  // Runs every message that is due now.
  static void RunDue() {
    // Messages that are not due yet stay queued for a later Tick. The limit of 200 ends the loop
    // even if messages keep queuing themselves again, as the meter update does.
    for (int i = 0; i < 200 && gui::GFXMsgsQueued() > 0 && gui::GFXMsgDue(); ++i) gui::PeekMsg();
  }
  // One tick of the 80 Hz time base, then what became due.
  static void Tick() {
    // Time moves first, so a message that falls due on this tick also runs in it.
    gui::AdvanceSliceTime();
    RunDue();
  }

  // A requester standing for the chord window (or any other), linked on top
  // of the desktop with a window whose inner area starts at (ox, oy).
  gui::RequesterType* OpenFakeRequester(gui::RequesterType& r, gui::WindowType& w, int ox, int oy) {
    // Only the links and the inner origin are filled in; nothing is drawn. Both objects belong to
    // the caller and must stay alive while they are linked.
    w.UpperLeftX = static_cast<std::int16_t>(ox);
    w.UpperLeftY = static_cast<std::int16_t>(oy);
    r.Window = &w;
    r.Prev = gui::DeskTop.FirstRequester;
    gui::DeskTop.FirstRequester = &r;
    return &r;
  }
  static void CloseFakeRequester() { gui::DeskTop.FirstRequester = gui::DeskTop.FirstRequester->Prev; }
};

// ---- chord names ----

struct ChordCase {
  // Pitch classes from 0 for C to 11 for B, in any order.
  std::vector<int> notes;
  std::string name;
};

TEST(ChordNameTest, NamesTheHeldNotes) {
  const ChordCase cases[] = {
      {{0, 3, 7}, "Cm"},
      {{0, 4, 7, 10}, "C7"},
      {{0, 4, 7, 11}, "CA"},
      {{0, 2, 4, 7, 10}, "C9"},
      {{0, 3, 6, 9}, "Co"},          // diminished seventh
      {{0, 2, 4, 7}, "Gsus4(?)"},    // C leaves D; G sus4 was the last triad
      {{0, 3, 4, 7}, "C(?)"},        // after Cm fails, C's major triad is tried
      {{0, 4, 7, 9}, "Am7"},         // C leaves A; A minor takes G as its seventh
      {{7, 11, 2}, "G"},
      {{2, 5, 9, 0}, "Dm7"},
      {{3, 7, 10}, "Eb"},
      {{0, 4, 8}, "C+"},             // the augmented triad matches at its first root
      {{0, 1, 2}, "(?)"},            // no triad at all
      {{0, 7}, ""},                  // two notes
  };
  // The notes are counted into twelve classes, so their order is lost: {2, 5, 9, 0} is Dm7 however
  // it is listed.
  for (const ChordCase& c : cases) {
    std::array<std::uint8_t, 12> held{};
    for (int n : c.notes) ++held[static_cast<std::size_t>(n)];
    EXPECT_EQ(ChordName(held), c.name) << c.name;
  }
}

TEST(ChordNameTest, CountsNotesNotPitchClasses) {
  std::array<std::uint8_t, 12> held{};
  // The total of 2 + 1 = 3 passes the three-note minimum, below which the name is empty, yet two
  // classes cannot form a triad.
  held[0] = 2;  // C in two octaves
  held[7] = 1;
  EXPECT_EQ(ChordName(held), "(?)");  // three notes, but only two classes
}

// ---- VU meters ----

constexpr int kBarLeft(int n) { return 23 * n + 7; }
// Segments are numbered from the bottom and lie two rows apart: segment 1 is on row 86, segment 20
// on row 48.
constexpr int kSegmentRow(int k) { return 88 - 2 * k; }

TEST_F(LiveDisplaysTest, VuLevelsLightTheirSegmentsAndPeak) {
  struct Case {
    int level;
    int segments;
  };
  // The values fit level x 20 div 127: 6 gives 120 div 127 = 0, 7 gives 140 div 127 = 1, and 64
  // gives 1280 div 127 = 10.
  const Case cases[] = {{6, 0}, {7, 1}, {64, 10}, {127, 20}};
  int n = 0;
  for (const Case& c : cases) {
    playback::RaiseVU(n, c.level);
    EXPECT_EQ(playback::VU.Level[static_cast<std::size_t>(n)], c.segments) << c.level;
    for (int k = 1; k <= 20; ++k) {
      // Segment k + 1's row and the gap below it carry the peak marker.
      if (k == c.segments + 1) continue;
      const std::uint8_t want = k <= c.segments ? 6 : 8;
      // The first and last column of a bar 13 pixels wide; the column after it must stay
      // background.
      for (int x : {kBarLeft(n), kBarLeft(n) + 12}) {
        EXPECT_EQ(Pix(x, kSegmentRow(k)), want) << "level " << c.level << " segment " << k;
      }
      EXPECT_EQ(Pix(kBarLeft(n) + 13, kSegmentRow(k)), 0) << "right of the bar";
    }
    // The marker is two rows high and sits directly above the lit part: with 20 segments it takes
    // rows 46 and 47, above segment 20 on row 48.
    EXPECT_EQ(Pix(kBarLeft(n) + 6, 86 - 2 * c.segments), 13) << c.level;
    EXPECT_EQ(Pix(kBarLeft(n) + 6, 87 - 2 * c.segments), 13) << c.level;
    ++n;
  }
}

TEST_F(LiveDisplaysTest, BarsFallEverySecondCallAndPeaksFollowEvery80th) {
  playback::RaiseVU(3, 127);
  for (int call = 1; call <= 79; ++call) {
    playback::UpDateVU(nullptr);
    // The integer division makes the bar drop on even calls only: 20 after call 1, 19 after call
    // 2, and 0 from call 40 on.
    EXPECT_EQ(playback::VU.Level[3], std::max(0, 20 - call / 2)) << call;
    EXPECT_EQ(playback::VU.Peak[3], 20) << call;
  }
  // The bar is down; its top segments unlit, the marker still at the top.
  EXPECT_EQ(Pix(kBarLeft(3) + 6, kSegmentRow(20)), 8);
  EXPECT_EQ(Pix(kBarLeft(3) + 6, 46), 13);
  playback::UpDateVU(nullptr);  // the 80th call
  // The peak drops to the level of the bar in one step, here from 20 to 0, and does not sink
  // segment by segment.
  EXPECT_EQ(playback::VU.Peak[3], 0);
  EXPECT_EQ(Pix(kBarLeft(3) + 6, 46), 0) << "old marker erased";
  EXPECT_EQ(Pix(kBarLeft(3) + 6, 86), 13) << "marker at the bottom";
  // With bar and peak both at the bottom, neither mask may still mark a channel as having
  // something to lower.
  EXPECT_EQ(playback::VU.DecayMask, 0);
  EXPECT_EQ(playback::VU.PeakMask, 0);
}

TEST_F(LiveDisplaysTest, AMeterRaisedAgainKeepsItsHigherPeak) {
  playback::RaiseVU(0, 127);
  for (int call = 0; call < 20; ++call) playback::UpDateVU(nullptr);  // level 10
  playback::RaiseVU(0, 64);  // 10 segments: nothing to light
  EXPECT_EQ(playback::VU.Level[0], 10);
  // A raise below the peak must not pull the marker down; only the periodic peak step does that.
  EXPECT_EQ(playback::VU.Peak[0], 20);
  playback::RaiseVU(0, 96);  // 15
  EXPECT_EQ(playback::VU.Level[0], 15);
  EXPECT_EQ(Pix(kBarLeft(0), kSegmentRow(15)), 6);
  EXPECT_EQ(Pix(kBarLeft(0), kSegmentRow(16)), 8);
}

TEST_F(LiveDisplaysTest, VuKeepsRequeuingButDrawsNothingUnderARequester) {
  playback::RaiseVU(0, 127);
  gui::RequesterType r;
  gui::WindowType w;
  OpenFakeRequester(r, w, 200, 100);
  const auto before = Snap();
  // Counted after the first RaiseVU, so the difference below comes from the ten updates alone.
  const int queued = gui::GFXMsgsQueued();
  for (int call = 0; call < 10; ++call) playback::UpDateVU(nullptr);
  playback::RaiseVU(1, 127);
  EXPECT_EQ(Snap(), before);
  // The level has not decayed, because an update under a requester leaves the meters alone. It
  // still queues its successor, one message per call; without that the meters would stay dead
  // after the requester closes.
  EXPECT_EQ(playback::VU.Level[0], 20);
  EXPECT_EQ(gui::GFXMsgsQueued(), queued + 10);
}

// PutVU only queues a raise, while RaiseVU acts at once, so the queue length shows what was
// rejected. A zero level and a frozen display leave no message behind.
TEST_F(LiveDisplaysTest, PutVuQueuesOnlyRealLevels) {
  playback::PutVU(2, 0);
  EXPECT_EQ(gui::GFXMsgsQueued(), 0);
  playback::Freeze = true;
  playback::PutVU(2, 100);
  EXPECT_EQ(gui::GFXMsgsQueued(), 0);
  playback::Freeze = false;
  // Unclamped, 300 would come to 300 x 20 div 127 = 47 segments on a meter that has 20.
  playback::PutVU(2, 300);  // clamped to the scale
  RunDue();
  EXPECT_EQ(playback::VU.Level[2], 20);
}

// ---- keyboard dots ----

// Key k's dot (10 x 8) at x = 112 (k div 12) + X[k mod 12] + 40; its centre
// pixel (2, 3) of the picture is the dot's colour: song 2 / 0 lit, 6 / 4
// unlit, input 10 / 8 lit, for white / black keys.
std::uint8_t DotCentre(const LiveDisplaysTest& t, int key, int y) { return t.Pix(playback::DotX(key) + 2, y + 3); }

TEST_F(LiveDisplaysTest, DotsSitWhereTheLayoutPutsThem) {
  EXPECT_EQ(playback::DotX(0), 43);
  EXPECT_EQ(playback::DotX(1), 51);
  // Key 59 is 4 x 12 + 11, the B of the last octave: 448 + 99 + 40 = 587.
  EXPECT_EQ(playback::DotX(59), 112 * 4 + 99 + 40);
  // Dots of black keys lie 25 rows above those of white keys, and input dots 10 rows above song
  // dots, so both can be lit for one key.
  EXPECT_EQ(playback::SongDotY(0), 313);
  EXPECT_EQ(playback::SongDotY(1), 288);
  EXPECT_EQ(playback::InputDotY(0), 303);
  EXPECT_EQ(playback::InputDotY(1), 278);
  // Unlit dots on the freshly drawn keyboard.
  EXPECT_EQ(DotCentre(*this, 0, 313), 6);
  EXPECT_EQ(DotCentre(*this, 1, 288), 4);
}

TEST_F(LiveDisplaysTest, SongNotesLightAndReleaseTheirDots) {
  playback::Transpose = 24;
  playback::KeyDown(0, 60);  // key 36: C, octave 3
  playback::KeyDown(1, 61);  // key 37: black
  RunDue();
  EXPECT_EQ(DotCentre(*this, 36, 313), 2);
  EXPECT_EQ(DotCentre(*this, 37, 288), 0);
  // Klaver keeps one bit per channel for each key: channel 0 gives 1, channel 1 gives 2. A dot
  // goes out only when the last bit of its key is cleared.
  EXPECT_EQ(playback::Klaver[36], 1);
  EXPECT_EQ(playback::Klaver[37], 2);
  playback::KeyDown(2, 60);
  // Channel 2 has added bit 4 to the key, so taking away bit 1 leaves it held.
  playback::KeyUp(0, 60);
  RunDue();
  EXPECT_EQ(DotCentre(*this, 36, 313), 2) << "channel 2 still holds it";
  playback::KeyUp(2, 60);
  playback::KeyUp(1, 61);
  RunDue();
  EXPECT_EQ(DotCentre(*this, 36, 313), 6);
  EXPECT_EQ(DotCentre(*this, 37, 288), 4);
}

TEST_F(LiveDisplaysTest, NotesOutsideTheKeyboardLightNothing) {
  playback::Transpose = 24;
  const auto before = Snap();
  // With a transpose of 24 the keyboard spans notes 24 to 83. Notes 23 and 84 would be keys -1 and
  // 60, one step past either end.
  for (int note : {0, 23, 84, 127}) playback::KeyDown(0, static_cast<std::uint8_t>(note));
  playback::KeyDown(9, 23);
  playback::KeyDown(9, 84);
  // Such notes are refused before they reach the queue.
  EXPECT_EQ(gui::GFXMsgsQueued(), 0);
  RunDue();
  EXPECT_EQ(Snap(), before);
}

TEST_F(LiveDisplaysTest, MutedAndNotSoloChannelsDoNotLight) {
  playback::Transpose = 24;
  song::OMS[0] = song::OMS_MUTE;
  playback::KeyDown(0, 60);
  RunDue();
  EXPECT_EQ(playback::Klaver[36], 0);
  song::OMS[0] = song::OMS_ON;
  song::OMS[1] = song::OMS_SOLO;
  // The number of solo channels is kept apart from the OMS entries, so both have to be set. From
  // here on channel 0 is dark although its output is on.
  song::SoloNum = 1;
  playback::KeyDown(0, 62);
  playback::KeyDown(1, 64);
  playback::MidiOutFilter = 2;
  playback::KeyDown(2, 65);  // the output filter's channel counts too
  RunDue();
  EXPECT_EQ(playback::Klaver[38], 0);
  EXPECT_EQ(playback::Klaver[40], 2);
  // Channel 2 is not solo, but the output filter selects it, so its bit 4 is set.
  EXPECT_EQ(playback::Klaver[41], 4);
}

// Down and up arrive together, and releasing at once would put the dot out before it could be
// seen. The release waits until the eighth tick, 8 / 80 = 0.1 seconds later.
TEST_F(LiveDisplaysTest, ADrumHitOfNoLengthStaysLitEightTicks) {
  playback::KeyDown(9, 36);  // key 12
  playback::KeyUp(9, 36);
  RunDue();
  EXPECT_EQ(DotCentre(*this, 12, 313), 2);
  for (int tick = 1; tick < 8; ++tick) {
    Tick();
    EXPECT_EQ(DotCentre(*this, 12, 313), 2) << "tick " << tick;
  }
  Tick();
  EXPECT_EQ(DotCentre(*this, 12, 313), 6) << "tick 8";
}

TEST_F(LiveDisplaysTest, ALongerDrumNoteIsReleasedAtOnce) {
  playback::KeyDown(9, 38);  // key 14
  RunDue();
  // Ten ticks exceed the eight-tick minimum, so nothing is left to wait for when the key goes up.
  for (int tick = 0; tick < 10; ++tick) Tick();
  playback::KeyUp(9, 38);
  RunDue();
  EXPECT_EQ(DotCentre(*this, 14, 313), 6);
}

// Unlike the channel bits of Klaver, Ext_Klaver counts presses: two presses need two releases. The
// key is 12 x octave + note, so (0, 2) is key 24.
TEST_F(LiveDisplaysTest, InputNotesCountOverlappingPresses) {
  playback::ExtKey(0, 2, true);  // key 24
  playback::ExtKey(0, 2, true);
  RunDue();
  EXPECT_EQ(playback::Ext_Klaver[24], 2);
  EXPECT_EQ(DotCentre(*this, 24, 303), 10);
  EXPECT_EQ(DotCentre(*this, 24, 313), 6) << "the song's dot is another";
  playback::ExtKey(0, 2, false);
  RunDue();
  EXPECT_EQ(DotCentre(*this, 24, 303), 10);
  playback::ExtKey(0, 2, false);
  // The count has to stop at 0; a negative one would swallow the next press of the key.
  playback::ExtKey(0, 2, false);  // one more than pressed
  RunDue();
  EXPECT_EQ(playback::Ext_Klaver[24], 0);
  EXPECT_EQ(DotCentre(*this, 24, 303), 6);
  playback::ExtKey(1, 2, true);
  playback::PLAYING = false;  // input dots show while stopped too
  RunDue();
  EXPECT_EQ(DotCentre(*this, 25, 278), 8);
}

TEST_F(LiveDisplaysTest, KeysQueuedBeforeARequesterOpenedDrawNothing) {
  playback::Transpose = 24;
  playback::KeyDown(0, 60);
  playback::ExtKey(0, 2, true);
  gui::RequesterType r;
  gui::WindowType w;
  OpenFakeRequester(r, w, 200, 100);
  // Set only after the key events were queued, so this tests the check made when a message runs,
  // not the one made when it is queued.
  playback::Freeze = true;
  const auto before = Snap();
  RunDue();
  EXPECT_EQ(Snap(), before);
  // The held-key state stays empty along with the screen, so no key is recorded as held without
  // its dot having been lit.
  EXPECT_EQ(playback::Klaver[36], 0);
  EXPECT_EQ(playback::Ext_Klaver[24], 0);
}

TEST_F(LiveDisplaysTest, ClearKlavChReleasesOnlyThatChannel) {
  playback::Transpose = 24;
  playback::KeyDown(0, 60);
  playback::KeyDown(1, 60);
  playback::KeyDown(0, 61);
  playback::KeyDown(9, 40);
  RunDue();
  // Key 36 is held by channels 0 and 1, mask 3, and keeps mask 2. Key 37 loses its only holder.
  // The dots are redrawn by the call itself, with no queue run in between.
  playback::ClearKlavCh(0);
  EXPECT_EQ(playback::Klaver[36], 2);
  EXPECT_EQ(DotCentre(*this, 36, 313), 2);
  EXPECT_EQ(playback::Klaver[37], 0);
  EXPECT_EQ(DotCentre(*this, 37, 288), 4);
  playback::ClearKlavCh(9);  // the rhythm channel is left alone
  EXPECT_EQ(playback::Klaver[16], 1 << 9);
}

// A lost key-up would leave the channel's bit set and the dot lit after the note has ended, so it
// must survive when the queue runs out of room.
TEST_F(LiveDisplaysTest, AKeyUpIsNeverEvictedFromAFullQueue) {
  playback::Transpose = 24;
  playback::KeyDown(0, 60);
  RunDue();
  playback::KeyUp(0, 60);
  // A flood of refreshes and of kept work behind the key-up.
  for (int i = 0; i < 200; ++i) playback::PutVU(1, 100);
  // Kept messages compete with the key-up for places, which refreshes that may be dropped would
  // not do.
  for (int i = 0; i < 90; ++i) gui::PutGFXMsg(0, [](gui::MsgPtrType) {}, gui::GFX_KEEP);
  for (int i = 0; i < 200 && gui::GFXMsgsQueued() > 0; ++i) gui::PeekMsg();
  EXPECT_EQ(playback::Klaver[36], 0);
  EXPECT_EQ(DotCentre(*this, 36, 313), 6);
}

// MIDI input reaches the displays through the sequencer's display hooks.
TEST_F(LiveDisplaysTest, MidiInputLightsItsDotAndMeterThroughTheHooks) {
  playback::InstallLiveDisplayHooks();
  // Decode_MIDI_In also echoes the input to the driver, so the output is replaced by a sink. It is
  // a global and has to be put back for later tests.
  const auto saved_put = drivers::MIDI_Put;
  drivers::MIDI_Put = [](std::uint8_t) {};
  playback::Transpose = 24;
  // The highest product of two 7-bit values. With master volume and velocity also at 127 the meter
  // gets level 127 and lights all 20 segments.
  song::FixedVol[3] = 127 * 127;
  song::MasterVolume.Value = 127;
  playback::Decode_MIDI_In(0x93, 60, 127);  // key 36; level 127 x 127 x 127 x 127 div 2048383 = 127
  playback::Decode_MIDI_In(0x99, 37, 100);  // rhythm: key 13, black
  RunDue();
  EXPECT_EQ(DotCentre(*this, 36, 303), 10);
  EXPECT_EQ(DotCentre(*this, 13, 278), 8);
  EXPECT_EQ(playback::VU.Level[3], 20);
  playback::Decode_MIDI_In(0x83, 60, 0);
  RunDue();
  EXPECT_EQ(DotCentre(*this, 36, 303), 6);
  drivers::MIDI_Put = saved_put;
  song::FixedVol[3] = 0;
}

// ---- the chord window ----

class ChordWindowTest : public LiveDisplaysTest {
 public:
  // The base class goes first: it resets the display state and empties the requester list, which
  // would undo the two calls at the end.
  void SetUp() override {
    LiveDisplaysTest::SetUp();
    playback::Transpose = 24;
    OpenFakeRequester(chord_, chord_window_, 204, 118);
    playback::SetChordWindow(&chord_);
  }
  // Key events are only queued by KeyDown, so the queue is run before returning and the note
  // counts can be read straight away.
  void Hold(std::uint8_t channel, std::initializer_list<int> notes) {
    for (int n : notes) playback::KeyDown(channel, static_cast<std::uint8_t>(n));
    RunDue();
  }
  void Release(std::uint8_t channel, std::initializer_list<int> notes) {
    for (int n : notes) playback::KeyUp(channel, static_cast<std::uint8_t>(n));
    RunDue();
  }
  // Names the chord from the note counts, not from the screen; what the box shows is checked by
  // pixels.
  std::string Shown() const { return ChordName(playback::NoteBuffer); }

  gui::RequesterType chord_;
  gui::WindowType chord_window_;
};

TEST_F(ChordWindowTest, NamesTheSongsChordInTheBox) {
  Hold(0, {60, 64, 67});
  EXPECT_EQ(playback::NumberOfNotes, 3);
  EXPECT_EQ(Shown(), "C");
  // The box: (50, 7) in the inner area, 100 x 16 on colour 10; "C" in
  // font 3 from its left edge.
  const int bx = 204 + 50;
  const int by = 118 + 7;
  const auto s = Snap();
  // The two right corners show that the box is filled over its full 100 x 16 pixels.
  EXPECT_EQ(PixelOf(s, bx + 99, by + 15), 10);
  EXPECT_EQ(PixelOf(s, bx + 99, by), 10);
  bool letter = false;
  const int wide = gui::StringLen("C", 3);
  for (int y = by; y < by + 16; ++y)
    for (int x = bx; x < bx + wide; ++x) letter = letter || PixelOf(s, x, y) == 0;
  EXPECT_TRUE(letter);
  // To the right of the root nothing may be drawn: a plain major triad has no suffix, and remains
  // of a longer name must be gone.
  for (int y = by; y < by + 16; ++y)
    for (int x = bx + wide; x < bx + 100; ++x) EXPECT_EQ(PixelOf(s, x, y), 10) << x << "," << y;
}

TEST_F(ChordWindowTest, TheRestOfTheNameIsSmallAndTwoRowsLower) {
  Hold(0, {60, 63, 67, 70});  // Cm7
  EXPECT_EQ(Shown(), "Cm7");
  const int bx = 204 + 50;
  const int by = 118 + 7;
  const int wide = gui::StringLen("C", 3);
  const auto s = Snap();
  // The scan finds the edges of the ink to the right of the root letter. The root is set in font 3
  // and the rest in font 1, hence the two different widths in the limits.
  int top = 99;
  int left = 999;
  int right = 0;
  for (int y = by; y < by + 16; ++y)
    for (int x = bx + wide; x < bx + 100; ++x)
      if (PixelOf(s, x, y) == 0) {
        top = std::min(top, y - by);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GE(top, 2);
  EXPECT_GE(left, bx + wide);
  EXPECT_LT(right, bx + wide + gui::StringLen("m7", 1));
}

// A key-up may lower the counts only if it ends a note that was counted. Otherwise these strays
// would take the held chord apart.
TEST_F(ChordWindowTest, UnmatchedKeyUpsLeaveTheChordAlone) {
  Hold(0, {60, 64, 67});
  // Drum notes (not shown while the output filter is 16) and another
  // channel's notes arrive as key-ups only.
  Release(9, {36, 40, 43, 36});
  // The same keys as the chord but on another channel, so the check has to be per channel, not per
  // key.
  Release(1, {60, 64});
  // Note 72 is also a C, one octave up: the same pitch class as a held note, but a different key.
  Release(0, {72});
  playback::ExtKey(0, 3, false);
  RunDue();
  EXPECT_EQ(playback::NumberOfNotes, 3);
  EXPECT_EQ(Shown(), "C");
}

TEST_F(ChordWindowTest, DrumsPlayingDuringAHeldChord) {
  playback::MidiOutFilter = 16;
  Hold(0, {60, 63, 67});
  for (int bar = 0; bar < 4; ++bar) {
    playback::KeyDown(9, 36);  // kick on C, snare on D
    playback::KeyUp(9, 36);
    playback::KeyDown(9, 38);
    playback::KeyUp(9, 38);
    // Ten ticks outlast the eight-tick drum hold, so each delayed release runs within its bar.
    for (int t = 0; t < 10; ++t) Tick();
  }
  EXPECT_EQ(Shown(), "Cm");
  // The kick is a C as well, and a leak in either direction would show here as 2 or 0.
  EXPECT_EQ(playback::NoteBuffer[0], 1);
  EXPECT_EQ(playback::NumberOfNotes, 3);
}

// The channel's bit for the key is already set, so the repeat must not be counted. If it were, the
// single release below would leave a note behind.
TEST_F(ChordWindowTest, ASecondKeyDownOfAHeldKeyCountsOnce) {
  Hold(0, {60, 64, 67, 60});
  EXPECT_EQ(playback::NumberOfNotes, 3);
  Release(0, {60});
  EXPECT_EQ(playback::NumberOfNotes, 2);
}

TEST_F(ChordWindowTest, ClearKlaverClearsDotsAndCountsWhileOnlyTheChordWindowIsOpen) {
  Hold(0, {60, 64, 67});
  playback::ExtKey(0, 2, true);
  RunDue();
  playback::PLAYING = false;  // the song ended; its key-ups come too late
  Release(0, {60, 64, 67});
  // Key-ups that arrive after playing has stopped change nothing, so the key is still marked as
  // held and only ClearKlaver can free it.
  EXPECT_EQ(playback::Klaver[36], 1);
  // Works here because the chord window is the requester on top; under another one the call does
  // nothing.
  playback::ClearKlaver();
  EXPECT_EQ(playback::Klaver[36], 0);
  EXPECT_EQ(playback::Ext_Klaver[24], 0);
  EXPECT_EQ(playback::NumberOfNotes, 0);
  EXPECT_EQ(playback::NoteBuffer, (std::array<std::uint8_t, 12>{}));
  EXPECT_EQ(DotCentre(*this, 36, 313), 6);
  EXPECT_EQ(DotCentre(*this, 24, 303), 6);
  EXPECT_EQ(Pix(204 + 50, 118 + 7 + 5), 10) << "empty box";
}

TEST_F(ChordWindowTest, ARequesterOverTheChordWindowStopsTheDisplays) {
  Hold(0, {60, 64});
  gui::RequesterType other;
  gui::WindowType other_window;
  OpenFakeRequester(other, other_window, 100, 100);
  const auto before = Snap();
  // The third note would complete the chord, but it is dropped: the count stays at 2.
  Hold(0, {67});
  playback::RaiseVU(0, 127);
  playback::ClearKlaver();
  EXPECT_EQ(Snap(), before);
  EXPECT_EQ(playback::NumberOfNotes, 2);
  EXPECT_EQ(playback::Klaver[36], 1) << "not cleared under another requester";
  CloseFakeRequester();
}

// ---- readouts ----

class ReadoutsTest : public LiveDisplaysTest {
 public:
  // Builds three rows of sixteen knobs, spaced 23 pixels like the meters above them. The readouts
  // get pointers into the fixture's arrays, and the tests read the resulting positions from the
  // ScrewInfo records.
  void SetUp() override {
    LiveDisplaysTest::SetUp();
    for (int n = 0; n < 16; ++n) {
      const auto i = static_cast<std::size_t>(n);
      pan_info_[i].ScrewPos = gui::SCREW_CENTER;
      Knob(pan_[i], pan_info_[i], 3 + 23 * n, 103);
      Knob(cho_[i], cho_info_[i], 3 + 23 * n, 119);
      Knob(rev_[i], rev_info_[i], 3 + 23 * n, 135);
      gadgets_.Pan[i] = &pan_[i];
      gadgets_.Cho[i] = &cho_[i];
      gadgets_.Rev[i] = &rev_[i];
    }
    gadgets_.instrument_name = [](std::uint8_t e) { return std::string(e == 128 ? "None" : "Piano 1"); };
    gadgets_.drum_set_name = [](std::uint8_t e) { return std::string(e == 6 ? "No DrumSet" : "Standard Set"); };
    playback::SetReadoutGadgets(gadgets_);
  }
  // Resets the gadget, then links it to its own info record, which holds the position that a
  // readout changes.
  static void Knob(GadgetType& g, gui::ScrewInfoType& info, int x, int y) {
    g = GadgetType{};
    g.X = static_cast<std::int16_t>(x);
    g.Y = static_cast<std::int16_t>(y);
    g.Wide = 23;
    g.Heigh = 17;
    g.GadgetIDType = GADGET_SCREW;
    g.Flags = GAD_DESKTOP;
    g.GadgetRender = RenderType{gui::GFX_SkrueBut, 0, 0, 6};
    g.SelectRender = RenderType{gui::GFX_SkrueBut, 3, 0, 6};
    g.GadgetInfo = &info;
  }

  playback::ReadoutGadgetsType gadgets_;
  std::array<GadgetType, 16> pan_{}, cho_{}, rev_{};
  std::array<gui::ScrewInfoType, 16> pan_info_{}, cho_info_{}, rev_info_{};
};

TEST(ReadoutPositionsTest, EveryPositionReadsBackAsItself) {
  for (int p = 0; p <= 14; ++p) {
    // The division rounds down, so the way back has to make up for it: position 1 gives 127 div 14
    // = 9, and 9 x 14 div 127 would be 0.
    const int value = p * 127 / 14;
    EXPECT_EQ(playback::KnobPositionOf(value), p) << p;
    // Position 7 computes to 63, while the centre of a pan is 64; both must read as 7.
    EXPECT_EQ(playback::PanPositionOf(p == 7 ? 64 : value), p) << p;
  }
  for (int p = 0; p <= 80; ++p) EXPECT_EQ(playback::FaderPositionOf(p * 127 / 80), p) << p;
  EXPECT_EQ(playback::PanPositionOf(63), 7);
  EXPECT_EQ(playback::KnobPositionOf(0), 0);
  EXPECT_EQ(playback::KnobPositionOf(127), 14);
  EXPECT_EQ(playback::FaderPositionOf(127), 80);
}

TEST(ReadoutPositionsTest, DrumSetShownByProgram) {
  // The programs lie on the edges of each range. Program 25 is a set of its own inside the range
  // of set 2, and from 56 up the entry is 6, the one without a drum set.
  const std::pair<int, int> cases[] = {{0, 0},  {15, 0}, {16, 1}, {23, 1}, {24, 2}, {25, 3},  {26, 2},
                                       {39, 2}, {40, 4}, {47, 4}, {48, 5}, {55, 5}, {56, 6}, {128, 6}};
  for (auto [program, set] : cases) {
    EXPECT_EQ(playback::DrumSetShown(static_cast<std::uint8_t>(program)), set) << program;
  }
}

TEST_F(ReadoutsTest, TheSongsPanMovesTheKnobButNotAHeldOne) {
  song::ChannelPan[2].Value = 127;
  song::ChannelPan[3].Value = 0;
  // A readout that moved a knob while the user is turning it would work against the mouse, so the
  // selected one keeps position 7 although the song says 0.
  pan_[3].Flags |= GAD_SELECT;  // the user holds channel 4's knob
  playback::PutReadout(2, playback::kReadPan);
  playback::PutReadout(3, playback::kReadPan);
  RunDue();
  EXPECT_EQ(pan_info_[2].ScrewPos, 14);
  EXPECT_EQ(pan_info_[3].ScrewPos, 7);
}

TEST_F(ReadoutsTest, ReadoutsWaitForTheLastRequesterToClose) {
  gui::RequesterType r;
  gui::WindowType w;
  OpenFakeRequester(r, w, 200, 100);
  playback::SetChordWindow(&r);  // even the chord window covers the knobs
  song::ChannelRev[0].Value = 127;
  song::ChannelCho[1].Value = 63;
  const auto before = Snap();
  playback::PutReadout(0, playback::kReadReverb);
  // The queued readout is used up here without effect; it is not kept for later.
  RunDue();
  playback::RefreshReadouts();
  playback::Show_Chn_Instr(0);
  playback::PrintSongName();
  EXPECT_EQ(Snap(), before);
  EXPECT_EQ(rev_info_[0].ScrewPos, 7);
  playback::SetChordWindow(nullptr);
  CloseFakeRequester();
  // The refresh reads the current song values again, which brings back what was missed under the
  // requester.
  playback::RefreshReadouts();
  EXPECT_EQ(rev_info_[0].ScrewPos, 14);
  EXPECT_EQ(cho_info_[1].ScrewPos, 7);
  // The knob is drawn: its picture at position 14 differs from position 0's.
  EXPECT_NE(Snap(), before);
}

TEST_F(ReadoutsTest, InstrumentNamesAndTheNoneEntries) {
  struct Case {
    int channel;
    bool drum;
    std::uint8_t program;
    std::uint8_t colour;
  };
  // Program 128 is the empty instrument entry, and drum program 60 maps to set 6, the empty drum
  // entry; both are drawn in colour 2 and real names in 15.
  const Case cases[] = {{0, false, 0, 15}, {9, true, 0, 15}, {10, false, 128, 2}, {3, true, 60, 2}};
  for (const Case& c : cases) {
    const auto i = static_cast<std::size_t>(c.channel);
    song::ChAssign[i] = c.drum ? song::Drum : song::Normal;
    song::ChannelIns[i].Value = c.program;
    playback::Show_Chn_Instr(c.channel);
    // The name's box: x 439 (channels 1-8) or 550, rows y + 1 .. y + 11.
    const int x = c.channel < 8 ? 439 : 550;
    const int y = 12 * (c.channel % 8) + 158;
    const auto s = Snap();
    int text = 0;
    int other = 0;
    for (int yy = y + 1; yy <= y + 11; ++yy)
      for (int xx = x; xx < x + 86; ++xx) {
        const std::uint8_t p = PixelOf(s, xx, yy);
        // Each pixel in the box must be either text or background 9, so remains of an earlier name
        // or a wrong colour are counted as other.
        if (p == c.colour) ++text;
        else if (p != 9) ++other;
      }
    EXPECT_GT(text, 10) << c.channel;
    EXPECT_EQ(other, 0) << c.channel;
    // Clearing the box must stop short of row y + 12, which belongs to the frame.
    EXPECT_EQ(PixelOf(s, x + 40, y + 12), 0) << "the line below";
  }
}

// The title line: the song's name, 20 pixels, "(", the configuration's name
// cut at 110 pixels with "...)" after a cut one, 20 pixels, the length.
TEST_F(ReadoutsTest, TheTitleLineSpacesItsPartsAndCutsALongConfigurationName) {
  struct Case {
    std::string config;
    std::string close;
  };
  const Case cases[] = {{"Mix", ")"}, {std::string(30, 'W'), "...)"}};
  for (const Case& c : cases) {
    // Static, so the lambda can use it without capturing and the stored callback stays valid after
    // this pass of the loop.
    static std::string config;
    config = c.config;
    gadgets_.configuration_name = [] { return config; };
    playback::SetReadoutGadgets(gadgets_);
    playback::SongLoaded = true;
    playback::MusicName = "Song";
    song::Time = 0;
    playback::PrintSongName();
    // The expected positions are chained from left to right out of measured text widths, starting
    // at x = 50. Thirty W's are cut to 110 pixels; "Mix" keeps its own width.
    const int open = 50 + gui::StringLen("Song", 1) + 20;
    const int config_wide = std::min<int>(gui::StringLen(c.config, 1), 110);
    const int close = open + gui::StringLen("(", 1) + config_wide;
    const int time = close + gui::StringLen(c.close, 1) + 20;
    const int end = time + gui::StringLen("00:00", 1);
    const auto s = Snap();
    auto inked = [&](int x0, int x1) {
      int n = 0;
      for (int y = 5; y < 17; ++y)
        for (int x = x0; x < x1; ++x) n += PixelOf(s, x, y) == 0 ? 1 : 0;
      return n;
    };
    EXPECT_GT(inked(open, open + 3), 0) << c.config;
    EXPECT_GT(inked(close, close + gui::StringLen(c.close, 1)), 0) << c.config;
    // An empty gap shows that the closing text ends where it should and does not run into the
    // time.
    EXPECT_EQ(inked(time - 20, time), 0) << c.config;
    EXPECT_GT(inked(time, end), 0) << c.config;
    EXPECT_EQ(inked(end, 49 + 355), 0) << c.config;
    // Opposite corners of the title box, 355 x 12 pixels from (49, 5), must have the background
    // colour 4.
    EXPECT_EQ(PixelOf(s, 49, 5), 4);
    EXPECT_EQ(PixelOf(s, 49 + 354, 16), 4);
  }
  // A global that later tests would otherwise find set.
  playback::SongLoaded = false;
}

}  // namespace
