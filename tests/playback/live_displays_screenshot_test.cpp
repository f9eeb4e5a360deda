// The live displays together on a screen, compared with a reviewed PNG:
// meters at several levels with their peaks, lit song and input dots, the
// chord window naming the held chord, instrument names (one of them the
// "none" entry) and the song's title line.
#include <gtest/gtest.h>

#include "../gui/window_fixture.h"
#include "gui/layers.h"
#include "playback/channel_messages.h"
#include "playback/chord_analyser.h"
#include "playback/keyboard_dots.h"
#include "playback/live_displays.h"
#include "playback/readouts.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "playback/vu_meters.h"
#include "song/channel_state.h"
#include "song/vq_load.h"

namespace {

class LiveDisplaysScreenshot : public gui::WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    playback::ResetLiveDisplaysState();
    playback::ResetSequencerState();
    playback::ResetTransportState();
    playback::ResetChannelMessagesState();
    gui::SetPalette(1);
    gui::DrawFillBox(0, 0, gui::ScreenWide, gui::ScreenHigh, 9);
    song::OMS.fill(song::OMS_ON);
    song::SoloNum = 0;
    song::ChAssign.fill(song::Normal);
    song::ChAssign[9] = song::Drum;
    playback::PLAYING = true;
    playback::Transpose = 24;
  }
  void TearDown() override {
    playback::ResetLiveDisplaysState();
    playback::ResetTransportState();
    song::Time = 0;
    WindowTest::TearDown();
  }
  static void RunDue() {
    while (gui::GFXMsgsQueued() > 0 && gui::GFXMsgDue()) gui::PeekMsg();
  }
};

TEST_F(LiveDisplaysScreenshot, MetersDotsChordNamesAndTitle) {
  // The instrument frames of the desktop's mixer chain.
  for (int k = 1; k <= 16; ++k) gui::DrawRectangle(k <= 8 ? 436 : 547, 158 + 12 * ((k - 1) % 8), 90, 13, 0);
  gui::DrawKeyboardOctaves();
  playback::ClearVUMeter();

  playback::ReadoutGadgetsType names;
  names.instrument_name = [](std::uint8_t e) { return std::string(e == 128 ? "No Instrument" : e == 33 ? "Fingered Bass" : "Piano 1"); };
  names.drum_set_name = [](std::uint8_t e) { return std::string(e == 1 ? "Power Set" : "Standard Set"); };
  names.configuration_name = [] { return std::string("Live mix"); };
  playback::SetReadoutGadgets(names);
  song::ChannelIns[0].Value = 0;
  song::ChannelIns[1].Value = 33;
  song::ChannelIns[2].Value = 128;
  song::ChannelIns[9].Value = 16;
  for (int n = 0; n < 16; ++n) playback::Show_Chn_Instr(n);
  playback::SongLoaded = true;
  playback::MusicName = "Demo Song";
  song::Time = 185'000'000;
  playback::PrintSongName();

  // Meters: full, falling after 10 calls, a quiet note, and the drums.
  playback::RaiseVU(0, 127);
  playback::RaiseVU(1, 127);
  for (int call = 0; call < 10; ++call) playback::UpDateVU(nullptr);
  playback::RaiseVU(0, 127);
  playback::RaiseVU(2, 40);
  playback::RaiseVU(9, 90);

  Texts()[151] = "Close";
  gui::TextPType title{nullptr, 0, 0, 0, ALIGN_PCENTER, 3, "Accord Analyze"};
  gui::RequesterType* chord =
      gui::OpenRequester(200, 100, 240, 120, nullptr, &title, gui::PatternColour(10), nullptr, 1, nullptr, nullptr);
  ASSERT_NE(chord, nullptr);
  playback::SetChordWindow(chord);
  playback::Freeze = false;
  // C minor seventh on channel 1, a bass C on channel 2, a kick on the
  // drums and two keys from the MIDI input.
  for (int note : {60, 63, 67, 70}) playback::KeyDown(0, static_cast<std::uint8_t>(note));
  playback::KeyDown(1, 36);
  playback::KeyDown(9, 36);
  playback::ExtKey(7, 2, true);
  playback::ExtKey(10, 2, true);
  RunDue();
  EXPECT_EQ(playback::ChordName(playback::NoteBuffer), "Cm7");
  CompareScreen("live_displays");
}

}  // namespace
