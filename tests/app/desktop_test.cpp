// The main desktop's callbacks against the bytes they send, on a simulated
// PC with the screen in its 640 x 350 mode and every driver byte captured.
#include "gui/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/config_req.h"
#include "support/reviewed_screen.h"
#include "app/desktop_buttons.h"
#include "app/desktop_layers.h"
#include "app/desktop_mixer.h"
#include "app/desktop_sliders.h"
#include "app/dialogs.h"
#include "app/instrument_names.h"
#include "app/instrument_req.h"
#include "app/keyboard_area.h"
#include "app/main_desktop.h"
#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/gadget_input.h"
#include "gui/keyboard.h"
#include "gui/layers.h"
#include "gui/mouse.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "host/png_io.h"
#include "pc/vga.h"
#include "playback/playback_fixture.h"
#include "shell/check_key.h"

namespace app {
namespace {

using playback_test::Bytes;
using playback_test::Contains;
using playback_test::CountOf;

// Puts the global gui and desktop state into a known condition for each test. The tests set a
// gadget's info record the way the mouse would, call its callback directly and compare the driver
// bytes that Take() hands over.
class DeskTopTest : public playback_test::PlaybackTest {
 protected:
  void SetUp() override {
    gui::ConGraphAttach(*machine_);
    gui::ResMode = gui::ResModeType::VGAColor;
    gui::SaveBackOfs = gui::kSaveBackStart;
    gui::ResetMouseState();
    gui::ResetDeskTopState();
    gui::ResetWindowState();
    gui::ResetGadgetInputState();
    gui::DeskTop.Flags = gui::DT_ACTIVE;
    gui::DeskTop.Font = 1;
    gui::Init640350();
    MakeNameTables();
    ResetDeskTopGadgets();
    // This hook only notes which channels the desktop asks to clear, in order, so a test can check
    // the display calls apart from the MIDI bytes.
    SetDeskTopDisplayHooks({.ClearKlavCh = [](int c) { Cleared().push_back(c); }});
    gui::SetShortCuts(DeskTopShortCuts.data(), DeskTopShortCuts.size());
    gui::SetAltKeyHooks({.open_accord_analyzer = &OpenAccordAnalyzer});
    Cleared().clear();
    // Drops whatever the set-up itself sent, so that a test's first Take() holds only its own
    // bytes.
    Take();
  }
  // Requesters are closed first, while the graphics are still attached; ConGraphDetach comes last.
  // The hooks and shortcuts are emptied in between because they are global and would outlast the
  // test.
  void TearDown() override {
    while (gui::DeskTop.FirstRequester) gui::CloseRequester();
    SetDeskTopDisplayHooks({});
    gui::SetShortCuts(nullptr, 0);
    gui::SetAltKeyHooks({});
    gui::ResetMouseState();
    gui::ConGraphDetach();
  }
  // A function static lets the hook's lambda reach the list without capturing anything. It
  // therefore keeps its contents between tests, which is why SetUp clears it.
  static std::vector<int>& Cleared() {
    static std::vector<int> channels;
    return channels;
  }
  // 0x02 is the left Shift bit in the BIOS shift flags.
  void Shift(bool held) { machine_->bios().SetShiftFlags(held ? 0x02 : 0x00); }

  // A fader dragged to the position that reads as value v, and its job run.
  void DragFader(int c, int v) {
    VolInfoCh[c].KnopPos = static_cast<std::uint16_t>(FaderPosition(v));
    ChangeVol(c);
  }
};

// A knob has 15 positions, 9 apart in value up to 117, with the last one stretched to 127. Pan
// differs only in the middle: position 7 gives 64, the MIDI centre, where the other knobs give 63.
// Reading a value back must give the same position, or a knob would jump when it is redrawn from
// its value.
TEST_F(DeskTopTest, KnobPositionsGiveTheirValuesAndEveryPositionReadsBackAsItself) {
  const std::array<int, 15> values{0, 9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 99, 108, 117, 127};
  for (int p = 0; p <= 14; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(KnobValue(p), values[p]);
    EXPECT_EQ(PanValue(p), p == 7 ? 64 : values[p]);
    EXPECT_EQ(KnobPosition(KnobValue(p)), p);
    EXPECT_EQ(PanPosition(PanValue(p)), p);
  }
  // Only this direction can hold for a fader: 81 positions cannot give 128 different values, so
  // some values share a position.
  for (int p = 0; p <= 80; ++p) EXPECT_EQ(FaderPosition(FaderValue(p)), p) << p;
  // The knobs' jobs send what the position gives and lock the item.
  PanInfo[2].ScrewPos = 7;
  AdjustPan(2);
  ChoInfo[2].ScrewPos = 7;
  AdjustCho(2);
  RevInfo[2].ScrewPos = 14;
  AdjustRev(2);
  // 0xB2 is a control change on channel index 2; 10 is pan, 93 chorus and 91 reverb. Pan and
  // chorus stand at the same position 7, yet send 64 and 63.
  EXPECT_EQ(Take(), (Bytes{0xB2, 10, 64, 0xB2, 93, 63, 0xB2, 91, 127}));
  EXPECT_FALSE(song::ChannelPan[2].Allow);
  EXPECT_EQ(song::ChannelRev[2].Value, 127);
}

TEST_F(DeskTopTest, AFaderSendsItsVolumeAndFixesTheExpressionProduct) {
  song::ChannelExp[4] = 100;
  // Position 40 of 80 reads as 63, rounded down from 63.5. The stored product is volume times
  // expression, 63 * 100 = 6300.
  VolInfoCh[4].KnopPos = 40;
  ChangeVol(4);
  EXPECT_EQ(Take(), (Bytes{0xB4, 7, 63}));
  EXPECT_EQ(song::FixedVol[4], 6300);
  EXPECT_EQ(song::ChannelVol[4].Value, 63);
  EXPECT_FALSE(song::ChannelVol[4].Allow);
}

// The song keeps playing around the change, so that its notes get the chance to land inside the
// message. No other bytes may stand between 0xF0 and 0xF7 here.
TEST_F(DeskTopTest, MasterVolumeIsOneUnbrokenSystemExclusiveMessageWhilePlaying) {
  LoadSong("notes.mid", playback_test::MidiFile({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0,   0x00, 0x91, 62, 100,
                                                 0x60, 0x81, 62, 0,   0x60, 0x90, 64, 100, 0x60, 0x80, 64, 0}));
  playback::Play();
  RunMainLoop(300);
  Take();
  // Position 38 reads as 60, whose checksum is 0 (never 128).
  VolInfoMa.KnopPos = 38;
  // The checksum covers address and value: 0x40 + 0x00 + 0x04 + 0x3C = 128, a multiple of 128.
  // Plain 128 minus the remainder would give 0x80, which is a status byte and would cut the
  // message off, so it has to wrap to 0.
  ChangeVolCHma();
  RunMainLoop(300);
  const Bytes sent = Take();
  EXPECT_TRUE(Contains(sent, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x3C, 0x00, 0xF7}));
  EXPECT_FALSE(song::MasterVolume.Allow);
  EXPECT_EQ(song::MasterVolume.Value, 60);
  EXPECT_EQ(MasterVolumeMessage(60),
            (std::array<std::uint8_t, 11>{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x3C, 0x00, 0xF7}));
}

// A group drag starts with the first ChangeVol after a press while Shift is held. That call
// remembers all volumes and clears VolFirstTime; later calls scale from the remembered values.
// With channel 0 going from 100 to 50, 80 becomes 40 and 120 becomes 60.
TEST_F(DeskTopTest, AShiftDragScalesTheOtherChannelsFromWhereTheyStood) {
  for (int c = 0; c < 16; ++c) song::ChannelVol[c].Value = 0;
  song::ChannelVol[0].Value = 100;
  song::ChannelVol[1].Value = 80;
  song::ChannelVol[2].Value = 120;
  Shift(true);
  gui::VolFirstTime = true;  // the press
  DragFader(0, 50);
  EXPECT_FALSE(gui::VolFirstTime);
  EXPECT_EQ(song::ChannelVol[1].Value, 40);
  EXPECT_EQ(song::ChannelVol[2].Value, 60);
  EXPECT_EQ(VolInfoCh[1].KnopPos, FaderPosition(40));
  Bytes sent = Take();
  EXPECT_TRUE(Contains(sent, {0xB1, 7, 40}));
  EXPECT_FALSE(Contains(sent, {0xB3, 7}));  // a channel at 0 stays at 0
  // On up: 127 of 100 would put channel 3 at 152, held at 127; the
  // proportions come from the snapshot, not from the halved values.
  Shift(false);
  // Shift is already released here, yet the group still moves: only its state at the press counts.
  // Channel 1 gets 80 * 127 / 100 = 101.6, cut to 101.
  DragFader(0, 127);
  EXPECT_EQ(song::ChannelVol[1].Value, 101);
  EXPECT_EQ(song::ChannelVol[2].Value, 127);
  // The next press ends the group.
  gui::VolFirstTime = true;
  Take();
  // With the flag set again and Shift up, only the dragged channel sends, and channel 1 stays at
  // 101.
  DragFader(0, 90);
  EXPECT_EQ(Take(), (Bytes{0xB0, 7, 90}));
  EXPECT_EQ(song::ChannelVol[1].Value, 101);
}

// The other channels are scaled by the new volume over the starting one, and a start of 0 gives no
// such ratio. The fader then acts alone, and VolFirstTime stays set because no group was begun.
TEST_F(DeskTopTest, AShiftDragFromZeroDoesNotGroup) {
  song::ChannelVol[0].Value = 0;
  song::ChannelVol[1].Value = 80;
  Shift(true);
  gui::VolFirstTime = true;
  DragFader(0, 50);
  EXPECT_TRUE(gui::VolFirstTime);
  EXPECT_EQ(song::ChannelVol[1].Value, 80);
  EXPECT_EQ(Take(), (Bytes{0xB0, 7, 50}));
}

// The rows run on one shared state, so each starts from what the row before left and their order
// matters. OMS holds 0 for off, 1 for on and 2 for solo; SoloNum counts the channels in solo.
TEST_F(DeskTopTest, TheChannelButtonCyclesOnOffSoloAndSilencesByTheSoloRule) {
  struct Step {
    int channel;
    std::array<std::uint8_t, 2> oms;  // of channels 0 and 1 afterwards
    std::uint16_t solos;
    std::vector<int> silenced;
  };
  std::vector<int> others_of_both;
  for (int i = 2; i < 16; ++i) others_of_both.push_back(i);
  // Channel 1 goes in front because the silenced channels are compared in ascending order.
  std::vector<int> others_of_0{1};
  others_of_0.insert(others_of_0.end(), others_of_both.begin(), others_of_both.end());
  const std::vector<Step> steps{
      {0, {0, 1}, 0, {0}},             // on -> off
      {0, {2, 1}, 1, others_of_0},     // off -> solo: everyone not solo
      {1, {2, 0}, 1, {1}},             // on -> off
      {1, {2, 2}, 2, others_of_both},  // off -> solo: channel 0 is solo already
      {0, {1, 2}, 1, {0}},             // solo -> on while channel 1 is solo: silent again
      {1, {1, 1}, 0, {}},              // the last solo -> on: nothing to silence
  };
  song::OMS.fill(song::OMS_ON);
  song::SoloNum = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    Cleared().clear();
    OnOff(s.channel);
    EXPECT_EQ(song::OMS[0], s.oms[0]);
    EXPECT_EQ(song::OMS[1], s.oms[1]);
    EXPECT_EQ(song::SoloNum, s.solos);
    EXPECT_EQ(Cleared(), s.silenced);
    Bytes expected;
    // Controller 120 is All Sound Off, expected once for each silenced channel and in the same
    // order as the display calls.
    for (int c : s.silenced) expected.insert(expected.end(), {static_cast<std::uint8_t>(0xB0 + c), 120, 0});
    EXPECT_EQ(Take(), expected);
  }
  // The face follows the mode: on at column 12.
  EXPECT_EQ(SelGadCh[0].GadgetRender.XPos, 12);
}

// The sets cover ranges of programs: 0 to 15, 16 to 23, 24 to 39, 40 to 47 and 48 to 55. Program
// 25 is the exception inside the third range and has set 3 to itself. From 56 on no set matches
// and SelPos is 255, meaning nothing is selected.
TEST_F(DeskTopTest, ADrumChannelOpensTheDrumRequesterOnItsProgramsSet) {
  song::ChAssign[9] = song::Drum;
  const std::vector<std::pair<int, int>> cases{{0, 0},  {15, 0}, {16, 1}, {23, 1}, {24, 2}, {25, 3},   {26, 2},
                                               {39, 2}, {40, 4}, {47, 4}, {48, 5}, {55, 5}, {56, 255}, {128, 255}};
  for (const auto& [program, set] : cases) {
    SCOPED_TRACE(program);
    song::ChannelIns[9].Value = static_cast<std::uint8_t>(program);
    OpenInstReq(9);
    ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
    EXPECT_EQ(DrumGadInfo.SelPos, set);
    EXPECT_EQ(DrumGadInfo.NewPos, 255);
    EXPECT_EQ(ChooseChannel, 9);
    // The double-click callback closes the requester, so the next row opens a fresh one.
    ChangeDrumDouble();
    EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  }
  // Choosing the fourth set sends its program with bank 0 and the GS map.
  OpenInstReq(9);
  DrumGadInfo.SelPos = 3;
  ChangeDrum();
  // The two bank bytes go out before the program change because a synthesizer applies the bank
  // only when the program change arrives. Set 3 sends program 25, the same pair as in the table
  // above.
  EXPECT_EQ(Take(), (Bytes{0xB9, 0, 0, 0xB9, 32, 17, 0xC9, 25}));
  EXPECT_EQ(song::ChannelIns[9].Value, 25);
  EXPECT_FALSE(song::ChannelIns[9].Allow);
}

// A channel without a program opens with SelPos 255, and both callbacks must treat that as no
// choice instead of sending it as a program. A real choice is sent at once and leaves the
// requester open; only the double click closes it.
TEST_F(DeskTopTest, TheInstrumentRequesterTriesEachChoiceAndOKWithoutOneSendsNothing) {
  song::ChAssign[3] = song::Normal;
  song::ChannelIns[3].Value = song::NO_PROGRAM;
  // A bank other than 0 shows at the end that trying an instrument also moves the channel to bank
  // 0.
  song::ChannelBank[3] = 8;
  OpenInstReq(3);
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(InstrGadInfo.SelPos, 255);
  ChangeInstr();
  ChangeInstrDouble();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  OpenInstReq(3);
  InstrGadInfo.SelPos = 88;
  ChangeInstr();
  InstrGadInfo.SelPos = 5;
  ChangeInstr();
  EXPECT_EQ(Take(), (Bytes{0xB3, 0, 0, 0xB3, 32, 17, 0xC3, 88, 0xB3, 0, 0, 0xB3, 32, 17, 0xC3, 5}));
  EXPECT_NE(gui::DeskTop.FirstRequester, nullptr);  // still open for the next try
  EXPECT_EQ(song::ChannelBank[3], 0);
}

// The two ends of the knob's 16-bit range give 30 and 240 BPM. Calc is a period and falls as the
// tempo rises: eight times the tempo turns 24857 into 3107.
TEST_F(DeskTopTest, TheTempoSliderSpansThirtyToTwoFortyAndAPlainClickKeepsTheTempo) {
  playback::SongLoaded = true;
  TempoPropInfo.Pot = 0;
  UpdateTempo();
  EXPECT_EQ(song::BPM, 30);
  EXPECT_EQ(song::Calc, 24857u);
  TempoPropInfo.Pot = 65535;
  UpdateTempo();
  EXPECT_EQ(song::BPM, 240);
  EXPECT_EQ(song::Calc, 3107u);
  EXPECT_FALSE(song::TempoAllow);
  // All 211 tempos must survive the trip to a knob position and back, because a click that does
  // not move the knob still reads the tempo from it.
  for (int bpm = 30; bpm <= 240; ++bpm) EXPECT_EQ(BPMOfPot(TempoPot(bpm)), bpm) << bpm;
  playback::SongLoaded = false;
}

// The tempo events hold microseconds per beat: 0x07A120 is 500000, or 120 BPM, and 0x0F4240 is
// 1000000, or 60 BPM. Moving the slider clears TempoAllow; a double click sets it again and
// restores the song's current tempo, after which the song's own change takes effect.
TEST_F(DeskTopTest, ATempoDoubleClickWhilePlayingHandsTheTempoBackToTheSong) {
  // 120 BPM, then after two beats 60 BPM.
  LoadSong("tempo.mid", playback_test::MidiFile({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 60,   100,
                                                 0x81, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x60, 0x80, 60,
                                                 0,    0x60, 0x90, 62,   100,  0x60, 0x80, 62,   0}));
  playback::Play();
  RunMainLoop(100);
  TempoPropInfo.Pot = TempoPot(200);
  UpdateTempo();
  RunMainLoop(50);
  EXPECT_EQ(song::BPM, 200);
  EXPECT_FALSE(song::TempoAllow);
  // UpdateTempo learns from LastSysData that it was a double click. It is set back to single
  // straight afterwards so that the value does not linger for later callbacks.
  gui::LastSysData = gui::DAT_DOUBLE;
  UpdateTempo();
  gui::LastSysData = gui::DAT_SINGLE;
  RunMainLoop(50);  // the mailbox takes the period
  EXPECT_TRUE(song::TempoAllow);
  EXPECT_EQ(song::BPM, 120);
  EXPECT_EQ(song::Calc, song::Orig_Calc);
  RunMainLoop(1500);  // past the song's own change
  EXPECT_EQ(song::BPM, 60);
  playback::Stop();
}

// The range of -24 to 24 makes 49 steps, and 65535 / 49 gives the page size of 1337. The second
// loop checks that the rounding does not add up: even 24 pages from the middle, 32088 in all, must
// still land on the right semitone.
TEST_F(DeskTopTest, TransposeReadsBackEveryStepAndPagesBySemitones) {
  for (int t = -24; t <= 24; ++t) EXPECT_EQ(TuneOfPot(TunePot(t)), t) << t;
  for (int n = -24; n <= 24; ++n) {
    const std::int32_t pot = std::clamp<std::int32_t>(TunePot(0) + 1337 * n, 0, 65535);
    EXPECT_EQ(TuneOfPot(static_cast<std::uint16_t>(pot)), n) << n;
  }
  // In VQ mode every call sends the tuning; the knob let go also shifts
  // the keyboard display.
  caps_.Mode = MIDI_VQ;
  KeyPropInfo.Pot = TunePot(-1);
  UpdateTune();
  EXPECT_EQ(song::Tune, -1);
  EXPECT_EQ(playback::Transpose, 25);
  // The value byte is centred on 0x40, so one semitone down is 0x3F. Transpose runs the other way
  // from 24: 24 - (-1) = 25.
  EXPECT_TRUE(Contains(Take(), {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x05, 0x3F}));
}

// UpdateTune runs twice, as in a real drag. While GAD_SELECT is set it stops the song and ToTime
// keeps the place; once the flag is gone it applies the transpose and plays on from there.
TEST_F(DeskTopTest, AGeneralMidiTransposeDragStopsAndResumesWhereItStopped) {
  Bytes notes;  // 40 eighth notes, one every 125 ms
  for (int i = 0; i < 40; ++i) notes.insert(notes.end(), {0x00, 0x90, 60, 100, 0x30, 0x80, 60, 0});
  LoadSong("long.mid", playback_test::MidiFile(notes));
  playback::Play();
  RunMainLoop(700);
  KeyPropGad.Flags |= GAD_SELECT;  // the knob is held
  KeyPropInfo.Pot = TunePot(3);
  UpdateTune();
  EXPECT_FALSE(playback::PLAYING);
  const std::int32_t stopped_at = playback::ToTime;
  EXPECT_GT(stopped_at, 0);
  KeyPropGad.Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  UpdateTune();
  EXPECT_TRUE(playback::PLAYING);
  EXPECT_TRUE(DoneFirstTime);
  EXPECT_EQ(song::Tune, 3);
  EXPECT_EQ(playback::Transpose, 21);
  // Playback must resume no earlier than the stop and less than 250000 microseconds after it.
  EXPECT_GE(playback::CalcTime, stopped_at);
  EXPECT_LT(playback::CalcTime, stopped_at + 250000);
  playback::Stop();
}

// The slider position is worked out from times divided by 65536. A song shorter than that has a
// length of 0 in these units, which cannot be divided by, so the knob goes to its end.
TEST_F(DeskTopTest, TheTimeDisplayOfAVeryShortSongSitsAtItsEnd) {
  LoadSong("short.mid", playback_test::MidiFile({0x00, 0x90, 60, 100, 0x08, 0x80, 60, 0}));
  ASSERT_NE(song::Song, nullptr);
  song::Song->Time[1] = 50000;  // 50 ms: Time div 65536 is 0
  playback::CalcTime = 40000;
  PrintTimeProp();
  EXPECT_EQ(TimePropInfo.Pot, 65535);
  song::Song->Time[1] = 10 * 65536;
  playback::CalcTime = 11 * 65536;  // past the end
  PrintTimeProp();
  EXPECT_EQ(TimePropInfo.Pot, 65535);
  playback::CalcTime = 5 * 65536 + 100;
  PrintTimeProp();
  // The extra 100 is lost in the division, so the knob stands at exactly 5/10 of the range, 32768,
  // while ToTime keeps the full time.
  EXPECT_EQ(TimePropInfo.Pot, 5 * 65536 / 10);
  EXPECT_EQ(playback::ToTime, 5 * 65536 + 100);
}

// The high byte of a key is its scan code and the low byte its character, so 0x3B00 is F1. A
// shortcut does not run its action; it queues it with the matching gadget and marks that gadget.
// Space and P depend on PLAYING, which is why each row carries it.
TEST_F(DeskTopTest, EveryShortcutKeyQueuesItsActionWithItsGadget) {
  struct Case {
    std::uint16_t key;
    bool playing;
    gui::SysType action;
    GadgetType* gadget;
  };
  const std::vector<Case> cases{
      {8, false, &playback::BackToStart, &BackGad},
      {27, false, &hooked::OpenExitReq, &QuitGad},
      {' ', true, &playback::Stop, &StopGad},
      {' ', false, &playback::Play, &PlayGad},
      {'P', true, &playback::Pause, &PauseGad},
      {'p', true, &playback::Pause, &PauseGad},
      {'p', false, nullptr, nullptr},
      {0x3B00, false, &InfoReq, &HelpGad},
      {0x3C00, false, &hooked::LoadConfigReq, &LoadCfgGad},
      {0x3D00, false, &hooked::SaveConfigReq, &SaveCfgGad},
      {0x3E00, false, &hooked::OpenShuffleRequester, &ShufGad},
      {0x3F00, false, &app::LoadSong, &LoadGad},
      {0x4000, false, &ExportSong, &ExportGad},
      {0x4100, false, &hooked::OpenImportRequester, &ImportGad},
      {0x4200, false, &ConfigureItNow, &CfgItGad},
      {0x4B00, false, &playback::Reverse, &RewGad},
      {0x4D00, false, &playback::FastForward, &FFGad},
      {'x', false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    playback::PLAYING = c.playing;
    shell::HandleKey(static_cast<std::uint8_t>(c.key >> 8), static_cast<std::uint8_t>(c.key & 0xFF));
    playback::PLAYING = false;
    if (!c.action) {
      EXPECT_EQ(gui::SysJobsQueued(), 0);
      continue;
    }
    ASSERT_EQ(gui::SysJobsQueued(), 1);
    EXPECT_NE(c.gadget->Flags & GAD_INACTIVE, 0) << "the gadget carries the pending mark";
    gui::SysType info = nullptr;
    GadgetType* response = nullptr;
    std::uint8_t data = 9;
    // The job is taken off the queue without being run, since only its target matters here.
    gui::DeSysQueue(info, response, data);
    EXPECT_EQ(info, c.action);
    EXPECT_EQ(response, c.gadget);
    EXPECT_EQ(data, gui::DAT_UNDEF);
    // PauseGad and others stand in more than one place of the program's flow, and a mark left
    // behind would let the check above pass without the key having set it.
    c.gadget->Flags &= static_cast<std::uint16_t>(~GAD_INACTIVE);
  }
  // False is the blocking state of this flag. It goes back to true before Busy is tried, so that
  // only Busy can hold the second key press back.
  gui::DeskTopFreezed = false;  // the file or shuffle requester is open
  shell::HandleKey(0x3F, 0);
  EXPECT_EQ(gui::SysJobsQueued(), 0);
  gui::DeskTopFreezed = true;
  gui::Busy = true;  // nor while busy
  shell::HandleKey(0x3F, 0);
  EXPECT_EQ(gui::SysJobsQueued(), 0);
  gui::Busy = false;
}

// The variables are static so that the hooks' lambdas can use them without a capture. Resets is
// also set to 0 by hand, because a static is initialised only once even if the test is repeated.
TEST_F(DeskTopTest, TheChordWindowOpensOnceAndLetsTheDisplaysRun) {
  static gui::RequesterType* shown = nullptr;
  static int resets = 0;
  resets = 0;
  SetDeskTopDisplayHooks({.ResetChord = [] { ++resets; }, .SetChordWindow = [](gui::RequesterType* r) { shown = r; }});
  gui::Busy = true;  // Alt-F9 acts at any time
  shell::HandleKey(0x70, 0);
  gui::Busy = false;
  ASSERT_NE(AccordReq, nullptr);
  EXPECT_EQ(shown, AccordReq);
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(playback::Freeze);
  shell::HandleKey(0x70, 0);  // ignored while open
  EXPECT_EQ(resets, 1);
  // No previous requester means that the second key press did not stack another window.
  EXPECT_EQ(gui::DeskTop.FirstRequester->Prev, nullptr);
  CloseAccordAnalyzer();
  EXPECT_EQ(AccordReq, nullptr);
  EXPECT_EQ(shown, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

// White keys are 16 pixels wide from x = 40, so the seventh ends at 151 and 40 + 7 * 16 = 152
// starts the next octave. Black keys lie over them down to y = 297; at (51, 298) the white key 24
// answers again instead of 25.
TEST_F(DeskTopTest, TheKeyboardAreaHitsItsKeysAtTheirBoundaries) {
  struct Hit {
    int x, y, note;
  };
  const std::vector<Hit> hits{
      {40, 258, 24},  {50, 260, 24},  {51, 260, 25},      {61, 260, 25},     {62, 260, 26},      {51, 297, 25},
      {51, 298, 24},  {66, 270, 26},  {67, 270, 27},      {87, 270, 28},     {98, 270, 29},      {99, 270, 30},
      {130, 270, 33}, {131, 270, 34}, {141, 270, 34},     {142, 270, 35},    {151, 324, 35},     {152, 300, 36},
      {599, 300, 83}, {589, 280, 82}, {600, 300, kNoKey}, {39, 300, kNoKey}, {300, 325, kNoKey},
  };
  for (const Hit& h : hits) EXPECT_EQ(KeyboardNoteAt(h.x, h.y), h.note) << h.x << ", " << h.y;
  // The limits for leaving are one pixel tighter at the left and the top than those for hitting a
  // key: x = 40 and y = 258 still give a note above, but count as off here.
  for (const auto& [x, y, off] : std::vector<std::tuple<int, int, bool>>{{40, 300, true},
                                                                         {41, 300, false},
                                                                         {600, 300, true},
                                                                         {599, 300, false},
                                                                         {300, 258, true},
                                                                         {300, 259, false},
                                                                         {300, 324, false},
                                                                         {300, 325, true}}) {
    EXPECT_EQ(OffKeyboard(x, y), off) << x << ", " << y;
  }
}

// MidiInFilter 3 plays on channel index 3, hence 0x93. A note on with velocity 0 ends a note.
// During a slide the new key starts before the old one ends, and a hold on the same key sends
// nothing.
TEST_F(DeskTopTest, AKeyboardDragPlaysTheNewKeyBeforeEndingTheOld) {
  static std::vector<std::pair<int, int>> vu;
  vu.clear();
  SetDeskTopDisplayHooks({.ChangeVU = [](int c, int level) { vu.emplace_back(c, level); }});
  playback::MidiInFilter = 3;
  song::ChannelVol[3].Value = 100;
  song::MasterVolume.Value = 127;
  gui::Msgtype msg{};
  msg.X = 48;
  msg.Y = 300;
  KeyboardPressed(&msg);
  EXPECT_EQ(Take(), (Bytes{0x93, 24, 127}));
  EXPECT_EQ(vu, (std::vector<std::pair<int, int>>{{3, 100}}));
  msg.X = 50;
  KeyboardHold(&msg);  // the same key
  EXPECT_TRUE(Take().empty());
  msg.X = 64;
  KeyboardHold(&msg);
  EXPECT_EQ(Take(), (Bytes{0x93, 26, 127, 0x93, 24, 0}));
  msg.X = 40;
  KeyboardHold(&msg);  // off the keyboard
  EXPECT_EQ(Take(), (Bytes{0x93, 26, 0}));
  msg.X = 80;
  KeyboardHold(&msg);  // back on: the key under the pointer
  // Letting go ends the note that is still sounding, here 28.
  KeyboardSlip(&msg);
  EXPECT_EQ(Take(), (Bytes{0x93, 28, 127, 0x93, 28, 0}));
  playback::MidiInFilter = 16;  // "1-16": silent
  KeyboardPressed(&msg);
  KeyboardHold(&msg);
  KeyboardSlip(&msg);
  EXPECT_TRUE(Take().empty());
}

// The two lists are ordered differently. The input list starts with "1-16", so entry n means
// channel index n - 1 and entry 0 means filter 16. The output list has "1-16" at the end, so its
// entry is the filter itself.
TEST_F(DeskTopTest, TheChannelChoosersSetTheFilters) {
  for (const auto& [entry, filter] : std::vector<std::pair<int, int>>{{0, 16}, {1, 0}, {4, 3}, {16, 15}}) {
    MidiInInfo.Selected = static_cast<std::uint16_t>(entry);
    AjustMidiIn();
    EXPECT_EQ(playback::MidiInFilter, filter);
  }
  MidiOutInfo.Selected = 9;
  AjustMidiOut();
  EXPECT_EQ(playback::MidiOutFilter, 9);
  EXPECT_EQ(MidiInList[0].LongNameText(), "1-16");
  EXPECT_EQ(MidiInList[4].LongNameText(), "4");
  EXPECT_EQ(MidiOutList[16].LongNameText(), "1-16");
  EXPECT_EQ(MidiInInfo.Flags & (gui::MUL_HORI | gui::MUL_LEFT), gui::MUL_HORI | gui::MUL_LEFT);
  EXPECT_EQ(MidiOutInfo.Flags & (gui::MUL_HORI | gui::MUL_LEFT), gui::MUL_HORI);
}

// Counts and positions pin the order of the linked gadgets: 21 single ones, 16 channel faders and
// the master, four groups of 16, then 32 for the instruments. A gadget left out or linked twice
// shifts every index after it.
TEST_F(DeskTopTest, TheGadgetChainRunsInItsOrder) {
  std::vector<GadgetType*> chain;
  for (GadgetType* g = &BackGad; g; g = g->NextGadget) chain.push_back(g);
  ASSERT_EQ(chain.size(), 21u + 17u + 16u * 4u + 32u);
  EXPECT_EQ(chain[1], &RewGad);
  EXPECT_EQ(chain[18], &KeyBoardCheck);
  EXPECT_EQ(chain[21], &VolGadgetCh[0]);
  EXPECT_EQ(chain[37], &VolGadgetChma);
  EXPECT_EQ(chain[38], &SelGadCh[0]);
  EXPECT_EQ(chain[54], &PanGad[0]);
  EXPECT_EQ(chain.back(), &InsCheck[15]);
  EXPECT_EQ(static_cast<ThreeStateInfoType*>(StopGad.GadgetInfo)->Status, 1);  // Stop starts pressed
  EXPECT_EQ(VolInfoMa.KnopPos, 80);
  EXPECT_EQ(PanInfo[5].ScrewPos, 7);
  EXPECT_EQ(PanInfo[5].Sensetivity, 4);
  EXPECT_EQ(TimePropInfo.Step, 4096);
  EXPECT_EQ(TempoPropInfo.Step, 313);
  EXPECT_EQ(KeyPropInfo.Step, 1337);
  EXPECT_EQ(InsGad[8].X, 527);
  EXPECT_EQ(InsCheck[15].Y, 158 + 12 * 7);
  EXPECT_EQ(RevGad[15].GadgetHelp, 57);
}

// The desktop drawn whole, with the drum requester and the chord window over
// it, compared with reviewed PNGs (SEQDECK_UPDATE_SHOTS writes them).
class DeskTopScreens : public DeskTopTest {
 protected:
  // The base set-up comes first because it attaches the graphics and resets the desktop that is
  // filled in here. The texts come from a small fixed table, so the pictures do not depend on a
  // language file.
  void SetUp() override {
    DeskTopTest::SetUp();
    saved_lookup_ = gui::TextLookup;
    gui::TextLookup = [](std::uint16_t n) -> std::string_view {
      // The map is static because the lookup returns views into its strings, which must outlive
      // the call.
      static const std::map<int, std::string> texts{
          {0, "MIDI"}, {1, "in"},    {2, "out"},       {3, "pan"},     {4, "chorus"}, {5, "reverb"},
          {6, "time"}, {7, "tempo"}, {8, "transpose"}, {151, "Close"}, {153, "OK"},   {298, "Choose a drum set"}};
      const auto it = texts.find(n);
      return it == texts.end() ? std::string_view() : std::string_view(it->second);
    };
    gui::SetDesktopHooks(
        {.button_bar_layer = &DT_ButBar, .mixer_layer = &Mixer1_, .show_displays = &ShowDeskTopReadouts});
    // The redraw comes last: the layers, the gadget chain and the palette have to be in place
    // before it draws.
    gui::DeskTop.FirstGadget = &BackGad;
    gui::SetPalette(0);
    gui::RedrawScreen(0, 0, 640, 350);
  }
  // The additions are undone before the base tear-down, which closes the open requesters and
  // detaches the graphics.
  void TearDown() override {
    gui::SetDesktopHooks({});
    gui::TextLookup = saved_lookup_;
    DeskTopTest::TearDown();
  }
  void CompareScreen(const std::string& name) {
    test_support::CompareWithReviewedPng(std::string(SEQDECK_SOURCE_DIR) + "/tests/app/expected/" + name + ".png",
                                         test_support::ScreenRgb(*machine_->FindDevice<pc::Vga>()));
  }
  std::string_view (*saved_lookup_)(std::uint16_t) = nullptr;
};

TEST_F(DeskTopScreens, TheDrumRequesterOverTheDesktop) {
  song::ChAssign[9] = song::Drum;
  // Program 25 makes the requester open with its fourth set selected.
  song::ChannelIns[9].Value = 25;
  OpenInstReq(9);
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  CompareScreen("desktop_drum_requester");
}

TEST_F(DeskTopScreens, TheChordWindowOverTheDesktop) {
  OpenAccordAnalyzer();
  ASSERT_NE(AccordReq, nullptr);
  CompareScreen("desktop_chord_window");
  // Closing through the window's own function also sets the global AccordReq back to null.
  CloseAccordAnalyzer();
}

}  // namespace
}  // namespace app
