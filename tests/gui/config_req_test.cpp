// The configuration requester over the real driver modules and the shipped
// language files in a program directory on disk: what opening, a driver, a
// palette or a language chosen, Save and Cancel leave on the screen, in the
// driver host and in SEQDECK.CFG.
//
// The list and the choosers are marked the way their gadgets leave them
// after a release (the entry's Activ mark, the chooser's Selected), then
// their actions run; the buttons are clicked.
#include "app/config_req.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/screen_hooks.h"
#include "drivers/host/vq_drv.h"
#include "gadget_fixture.h"
#include "pc/temp_dir.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/language.h"
#include "shell/program_flags.h"
#include "shell/vq_cfg.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

const char* const kDrivers[] = {"midi_fmx", "midi_ipx", "midi_pgb", "midi_tcd", "midi_pdu",
                                "midi_wvc", "midi_lkn", "midi_lkc", "midi_com"};
// The list in Name order: FM Synth Driver, LarkCard, Larkin, Piggyback
// Board, Portcard Duo, Portcard IPX, Serial (Orna-xx), ToneCard, Wavecard,
// [None].
const std::vector<std::string> kListed{"midi_fmx", "midi_lkc", "midi_lkn", "midi_pgb", "midi_pdu",
                                       "midi_ipx", "midi_com", "midi_tcd", "midi_wvc", "none"};

// The requester's inner origin: (89, 30) plus frame and title bar.
constexpr int kInnerX = 101;
constexpr int kInnerY = 66;

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

class ConfigReqTest : public GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    for (const char* driver : kDrivers)
      fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / (std::string(driver) + ".drv"),
                    dir_.path() / (std::string(driver) + ".drv"));
    for (const char* language : {"english.txl", "dansk.txl"})
      fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / language, dir_.path() / language);
    machine_->drives().Mount('D', dir_.str());
    shell::OurDir = "D:";
    shell::ReadLanguageDir();
    ASSERT_EQ(shell::ReadLanguage("english.txl"), shell::Ok);
    ResetFontsState();  // the language table
    drivers::VqDrvAttach(*machine_, "D:");
    drivers::ReadDriverDir();
    shell::CfgData = shell::CFGRec{};
    shell::CfgData.Driver = "midi_fmx";
    shell::PaletteList = shell::MakePaletteList(nullptr);
    ASSERT_EQ(drivers::OpenDriver(shell::CfgData.Driver), DRVERR_OK);
    drivers::MIDI_Open(&playback::Decode_MIDI_In, 0);
    SetPalette(shell::CfgData.Palette);
    app::InstallScreenHooks();
    SetDesktopHooks({});
    app::InitConfigRadio();
    shell::DoWriteCfg = false;
  }
  void TearDown() override {
    while (DeskTop.FirstRequester) CloseRequester();
    app::ResetConfigReqState();
    drivers::SetDriverRequesterHooks({});
    drivers::VqDrvDetach();
    shell::DisposeSelectList(shell::PaletteList);
    shell::DisposeSelectList(shell::LanguageList);
    shell::DisposeLanguage();
    shell::ResetLanguageState();
    shell::ResetConfigState();
    shell::ResetProgramFlagsState();
    playback::ResetTransportState();
    GadgetTest::TearDown();
  }

  shell::Select_List* Entry(shell::Select_List* first, const std::string& dos) {
    for (shell::Select_List* e = first; e && e->Sentinel == 0; e = e->Next)
      if (e->DosName == dos) return e;
    return nullptr;
  }
  shell::Select_List* Driver(const std::string& dos) { return Entry(drivers::DriverList->Next, dos); }
  std::vector<std::string> MarkedDrivers() {
    std::vector<std::string> out;
    for (shell::Select_List* e = drivers::DriverList->Next; e->Sentinel == 0; e = e->Next)
      if (e->Activ) out.push_back(e->DosName);
    return out;
  }

  // What the list's release leaves: only the clicked entry marked.
  void ChooseDriver(const std::string& dos) {
    for (shell::Select_List* e = drivers::DriverList->Next; e->Sentinel == 0; e = e->Next) e->Activ = false;
    Driver(dos)->Activ = true;
    app::DriverSelect();
  }
  void ChoosePalette(int k) {
    app::CR_PalInfo.Selected = static_cast<std::uint16_t>(k);
    app::SelectPalette();
  }
  void ChooseLanguage(const std::string& dos) {
    int index = 0;
    for (shell::Select_List* e = app::CR_LanInfo.List; e && e->Sentinel == 0; e = e->Next, ++index)
      if (e->DosName == dos) app::CR_LanInfo.Selected = static_cast<std::uint16_t>(index);
    app::SelectLanguage();
  }
  void ClickButton(const GadgetType& g) { Click(kInnerX + g.X + g.Wide / 2, kInnerY + g.Y + g.Heigh / 2); }

  // The 16 DAC colours are those of palette p.
  bool ShowsPalette(int p) const {
    for (int i = 0; i < 16; ++i) {
      const pc::Rgb want{VGAPalette[p][3 * i], VGAPalette[p][3 * i + 1], VGAPalette[p][3 * i + 2]};
      if (!(vga_->DacEntry(i) == want)) return false;
    }
    return true;
  }
  int DriverTimerSlots() const {
    int n = 0;
    for (int slot = 1; slot <= playback::Tm_MaxTimers; ++slot)
      if (playback::Tm_Slot(slot).Active == playback::TIMERSLOT_ACTIVE) ++n;
    return n;
  }
  // DOS creates its files under lower-case host names.
  std::string ReadHostFile(const std::string& name) const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string ExpectedCfg(const std::string& driver, int palette, const std::string& language) const {
    return Lines({"[MIDI DRIVER]", driver, "[PALETTE]", "palette" + std::to_string(palette), "[LANGUAGE]", language,
                  "[AUTOSHUFFLE]", "on,5", "[SONG SHOW]", "stdm", "[SONG LIBRARY]", "c:\\"});
  }

  TempDir dir_;
};

TEST_F(ConfigReqTest, OpensWithTheConfiguredDriverMarkedAndItsPortClosed) {
  const int slots_open = DriverTimerSlots();
  ASSERT_GE(slots_open, 1);  // the FM driver's own routine
  app::ConfigReq();
  ASSERT_NE(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(DeskTop.FirstRequester->Window->UpperLeftX, kInnerX);
  EXPECT_EQ(DeskTop.FirstRequester->Window->UpperLeftY, kInnerY);
  EXPECT_EQ(DeskTop.FirstRequester->OK_Reply, &app::CR_Save_Gad);
  EXPECT_EQ(DeskTop.FirstRequester->Can_Reply, &app::CR_Cancel_Gad);
  EXPECT_EQ(DriverTimerSlots(), slots_open - 1);
  EXPECT_EQ(MarkedDrivers(), std::vector<std::string>{"midi_fmx"});
  EXPECT_EQ(app::DriverListInfo.PrevSelAdr, Driver("midi_fmx"));
  EXPECT_EQ(app::DriverListInfo.PrevSelLine, 0);
  EXPECT_EQ(app::DriverListInfo.Entries, kListed.size());
  EXPECT_EQ(app::DriverListInfo.List, drivers::DriverList->Next);
  // The choosers over the language and palette lists, the loaded ones chosen.
  EXPECT_EQ(app::CR_LanInfo.Entries, 2);
  EXPECT_EQ(app::CR_LanInfo.Selected, 1);  // Dansk, English
  EXPECT_EQ(app::CR_PalInfo.List, shell::PaletteList);
  EXPECT_EQ(app::CR_PalInfo.Selected, 1);
  CompareScreen("config_req_fm");
}

TEST_F(ConfigReqTest, WithoutMemoryItStaysClosedAndTheMemoryMessageFollows) {
  void* rest = machine_->heap().Allocate(machine_->heap().TotalFree());
  ASSERT_NE(rest, nullptr);
  app::ConfigReq();
  machine_->heap().Free(rest);
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
  EXPECT_TRUE(song::SMF_MemError);
  EXPECT_FALSE(app::ConfigSessionOpen());
}

TEST_F(ConfigReqTest, ALateDriverIsScrolledIntoTheList) {
  ASSERT_EQ(kListed[8], "midi_wvc");
  shell::CfgData.Driver = "midi_wvc";
  app::ConfigReq();
  EXPECT_EQ(app::DriverListInfo.PrevSelLine, 8);
  EXPECT_EQ(app::DriverListInfo.Pos, 4);
  EXPECT_EQ(app::DriverListInfo.List, Driver(kListed[4]));
}

TEST_F(ConfigReqTest, OpeningStopsWindingAndTheDriverStaysClosed) {
  playback::SongLoaded = true;
  for (bool* winding : {&playback::FFrw, &playback::Rew}) {
    *winding = true;
    app::ConfigReq();
    EXPECT_FALSE(playback::FFrw || playback::Rew);
    CloseRequester();
  }
}

TEST_F(ConfigReqTest, AChosenDriverIsLoadedNotOpenedAndItsPanelDrawn) {
  app::ConfigReq();
  const int slots_closed = DriverTimerSlots();
  ChooseDriver("midi_com");
  EXPECT_EQ(drivers::DriverName, "midi_com");
  EXPECT_EQ(DriverTimerSlots(), slots_closed);
  EXPECT_EQ(shell::CfgData.Driver, "midi_fmx");
  CompareScreen("config_req_serial");
}

TEST_F(ConfigReqTest, APaletteShowsAtOnceAndCancelRestoresTheStoredOne) {
  app::ConfigReq();
  const int slots_closed = DriverTimerSlots();
  ChoosePalette(5);
  EXPECT_TRUE(ShowsPalette(5));
  ClickButton(app::CR_Cancel_Gad);
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
  EXPECT_TRUE(ShowsPalette(1));
  EXPECT_EQ(shell::CfgData.Palette, 1);
  EXPECT_EQ(app::CR_PalInfo.Selected, 1);
  EXPECT_FALSE(fs::exists(dir_.path() / "seqdeck.cfg"));
  // The configured driver is loaded again and open for output.
  EXPECT_EQ(drivers::DriverName, "midi_fmx");
  EXPECT_EQ(DriverTimerSlots(), slots_closed + 1);
  EXPECT_FALSE(app::ConfigSessionOpen());
}

TEST_F(ConfigReqTest, PaletteAndLanguageSavedAsTheScreenShowsThem) {
  app::ConfigReq();
  ChoosePalette(3);
  ChooseLanguage("dansk.txl");
  // Closed, the desktop redrawn in Danish, and opened again by the start-up
  // error handling: the palette chooser on the new list, its choice kept.
  ASSERT_NE(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(shell::LanguageFile, "dansk.txl");
  EXPECT_EQ(shell::ConfigError, shell::Configure);
  EXPECT_EQ(app::CR_PalInfo.List, shell::PaletteList);
  EXPECT_EQ(shell::PaletteList->LongNameText(), shell::TextOf(316));
  EXPECT_EQ(app::CR_PalInfo.Selected, 3);
  EXPECT_EQ(app::CR_LanInfo.Selected, 0);
  EXPECT_TRUE(ShowsPalette(3));
  CompareScreen("config_req_dansk");

  ClickButton(app::CR_Save_Gad);
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(ReadHostFile("seqdeck.cfg"), ExpectedCfg("midi_fmx", 3, "dansk.txl"));
  EXPECT_TRUE(ShowsPalette(3));
}

TEST_F(ConfigReqTest, ADriverChosenBeforeALanguageChangeIsTheOneSaved) {
  app::ConfigReq();
  ChooseDriver("midi_com");
  ChooseLanguage("dansk.txl");
  ASSERT_NE(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(MarkedDrivers(), std::vector<std::string>{"midi_com"});
  EXPECT_EQ(drivers::DriverName, "midi_com");
  ClickButton(app::CR_Save_Gad);
  EXPECT_EQ(ReadHostFile("seqdeck.cfg"), ExpectedCfg("midi_com", 1, "dansk.txl"));
  EXPECT_EQ(drivers::DriverName, "midi_com");
}

TEST_F(ConfigReqTest, ChoosingTheLoadedLanguageChangesNothing) {
  app::ConfigReq();
  RequesterType* open = DeskTop.FirstRequester;
  const Snapshot before = Snap();
  ChooseLanguage("english.txl");
  EXPECT_EQ(DeskTop.FirstRequester, open);
  EXPECT_EQ(shell::ConfigError, shell::Configure);
  EXPECT_TRUE(Changed(before, Snap()).empty());
}

// The configured driver's file went away after the scan: nothing is marked,
// and Save keeps the name (the next start reports it).
TEST_F(ConfigReqTest, SaveWithNoDriverMarkedKeepsTheConfiguredName) {
  shell::CfgData.Driver = "midi_gone";
  app::ConfigReq();
  EXPECT_TRUE(MarkedDrivers().empty());
  ClickButton(app::CR_Save_Gad);
  EXPECT_EQ(ReadHostFile("seqdeck.cfg"), ExpectedCfg("midi_gone", 1, "english.txl"));
}

TEST_F(ConfigReqTest, SaveStoresTheLoadedLanguageFileEvenWhenTheListLacksIt) {
  fs::copy_file(dir_.path() / "dansk.txl", dir_.path() / "extra.txl");
  ASSERT_EQ(shell::ReadLanguage("extra.txl"), shell::Ok);
  ASSERT_EQ(shell::LanguageSelAdr, nullptr);
  app::ConfigReq();
  ClickButton(app::CR_Save_Gad);
  EXPECT_EQ(shell::CfgData.Language, "extra.txl");
  EXPECT_EQ(ReadHostFile("seqdeck.cfg"), ExpectedCfg("midi_fmx", 1, "extra.txl"));
}

TEST_F(ConfigReqTest, TheNullDriverIgnoresReconfigure) {
  app::ConfigReq();
  ChooseDriver("none");
  RequesterType* open = DeskTop.FirstRequester;
  const Snapshot before = Snap();
  ClickButton(app::DriverReconfigGad);
  EXPECT_EQ(DeskTop.FirstRequester, open);
  EXPECT_TRUE(Changed(before, Snap()).empty());
}

// The FM driver's requester over this one; a port chosen there survives
// Cancel, which closes the driver (writing its settings) before loading the
// configured one again.
TEST_F(ConfigReqTest, ReconfigureOpensTheDriversRequesterAndCancelKeepsItsSettings) {
  app::ConfigReq();
  RequesterType* config = DeskTop.FirstRequester;
  ClickButton(app::DriverReconfigGad);
  RequesterType* settings = DeskTop.FirstRequester;
  ASSERT_NE(settings, config);
  ASSERT_EQ(settings->Prev, config);
  const CapsType* caps = drivers::MIDI_GetDevCaps();
  EXPECT_EQ(settings->Window->X, caps->X);
  EXPECT_EQ(settings->Window->Y, caps->Y);
  EXPECT_EQ(settings->OK_Reply, nullptr);
  EXPECT_EQ(settings->Can_Reply, nullptr);
  CompareScreen("config_req_fm_settings");
  // The second port radio (240h), then the driver's OK.
  const GadgetType* radio = caps->Res_Gadgets->NextGadget;
  Click(settings->Window->UpperLeftX + radio->X + 8, settings->Window->UpperLeftY + radio->Y + 7);
  GadgetType* ok = caps->Res_Gadgets;
  while (ok->NextGadget) ok = ok->NextGadget;
  Click(settings->Window->UpperLeftX + ok->X + 30, settings->Window->UpperLeftY + ok->Y + 13);
  ASSERT_EQ(DeskTop.FirstRequester, config);
  ClickButton(app::CR_Cancel_Gad);
  EXPECT_EQ(ReadHostFile("midi_fmx.cfg"), Lines({"[PORT]", "576"}));
}

// Every driver's requester fits on the save-under stack over this one, with
// the room for the memory message still kept.
TEST_F(ConfigReqTest, EveryDriversRequesterOpensOverIt) {
  app::ConfigReq();
  RequesterType* config = DeskTop.FirstRequester;
  for (const char* driver : kDrivers) {
    SCOPED_TRACE(driver);
    ChooseDriver(driver);
    ClickButton(app::DriverReconfigGad);
    ASSERT_NE(DeskTop.FirstRequester, config);
    EXPECT_FALSE(song::SMF_MemError);
    EXPECT_GE(kPlaneBytes - SaveBackOfs, kMemErrorSaveBytes);
    CloseRequester();
  }
}

// Opened at start-up (/c), Save and Cancel both end in the information
// requester, which is what marks the settings for writing at exit; opened
// from the desktop they do not.
TEST_F(ConfigReqTest, OpenedAtStartUpSaveAndCancelShowTheInformation) {
  struct Case {
    bool at_start_up;
    const GadgetType* button;
    bool informs;
  };
  const Case cases[] = {{true, &app::CR_Save_Gad, true},
                        {true, &app::CR_Cancel_Gad, true},
                        {false, &app::CR_Save_Gad, false},
                        {false, &app::CR_Cancel_Gad, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.at_start_up ? "start-up " : "desktop ") +
                 (c.button == &app::CR_Save_Gad ? "Save" : "Cancel"));
    if (app::InfoReqShown()) app::CloseInfoReq();
    while (DeskTop.FirstRequester) CloseRequester();
    shell::DoWriteCfg = false;
    if (c.at_start_up) {
      // As the spine does: With_Info only around the first requester.
      shell::ConfigError = shell::Configure;
      shell::With_Info = true;
      app::HandleConfigError();
      shell::With_Info = false;
    } else {
      app::ConfigureItNow();
    }
    ASSERT_NE(DeskTop.FirstRequester, nullptr);
    EXPECT_EQ(app::ConfigOpenedAtStartUp(), c.at_start_up);
    ClickButton(*c.button);
    EXPECT_EQ(shell::DoWriteCfg, c.informs);
    EXPECT_EQ(app::InfoReqShown(), c.informs);
    EXPECT_FALSE(app::ConfigOpenedAtStartUp());
  }
}

// The language change closes and reopens the requester; that reopening is
// still the start-up's.
TEST_F(ConfigReqTest, ALanguageChangeKeepsTheStartUpOpening) {
  shell::ConfigError = shell::Configure;
  shell::With_Info = true;
  app::HandleConfigError();
  shell::With_Info = false;
  ChooseLanguage("dansk.txl");
  ASSERT_NE(DeskTop.FirstRequester, nullptr);
  EXPECT_TRUE(app::ConfigOpenedAtStartUp());
  ClickButton(app::CR_Cancel_Gad);
  EXPECT_TRUE(shell::DoWriteCfg);
  // Cancel brought the stored language back.
  EXPECT_EQ(shell::LanguageFile, "english.txl");
}

// Twenty-two languages, the last one loaded: its chooser opens over the
// requester with the whole list on screen, and a press outside closes it
// leaving the screen as it was, byte for byte.
TEST_F(ConfigReqTest, ALongLanguageListStaysOnScreenAndLeavesNoTrace) {
  std::ifstream in(dir_.path() / "english.txl", std::ios::binary);
  const std::string english((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (int k = 0; k < 20; ++k) {
    // The display name sits at byte 5, ended by a zero.
    std::string copy = english;
    const std::string name = "Zlang " + std::to_string(10 + k);
    std::fill(copy.begin() + 5, copy.begin() + 36, '\0');
    std::copy(name.begin(), name.end(), copy.begin() + 5);
    std::ofstream(dir_.path() / ("zlang" + std::to_string(10 + k) + ".txl"), std::ios::binary) << copy;
  }
  shell::ReadLanguageDir();
  ASSERT_EQ(shell::LanguageNum, 22);
  ASSERT_EQ(shell::ReadLanguage("zlang29.txl"), shell::Ok);
  ASSERT_EQ(shell::LanguageSel, 21);
  app::ConfigReq();
  ASSERT_EQ(app::CR_LanInfo.Selected, 21);
  const Snapshot before = Snap();
  const int x = kInnerX + app::CR_LanGad.X + 40;
  const int y = kInnerY + app::CR_LanGad.Y + 7;
  Click(x, y);
  std::set<int> rows;
  for (const auto& [px, py] : Changed(before, Snap())) rows.insert(py);
  ASSERT_FALSE(rows.empty());
  // Every entry's line is on screen: the list and its frame, 22 lines of 13.
  EXPECT_GE(*rows.rbegin() - *rows.begin() + 1, 22 * 13);
  EXPECT_GE(*rows.begin(), 0);
  EXPECT_LT(*rows.rbegin(), ScreenHigh);
  Click(600, 10);
  EXPECT_TRUE(Changed(before, Snap()).empty());
  EXPECT_EQ(app::CR_LanInfo.Selected, 21);
  EXPECT_EQ(shell::LanguageFile, "zlang29.txl");
}

}  // namespace
}  // namespace gui
