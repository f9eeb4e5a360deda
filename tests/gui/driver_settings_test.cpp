// Every driver module's settings requester as the configuration requester's
// configure button opens it, in the shipped English texts: drawn from the
// driver's records, its radios chosen and excluded by chain position, its
// port and interrupt tests run against the cards of the machine.
#include "app/driver_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/screen_hooks.h"
#include "drivers/host/vq_drv.h"
#include "gadget_fixture.h"
#include "pc/temp_dir.h"
#include "shell/language.h"
#include "shell/vq_cfg.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

constexpr RenderType kRadioUnavailable{GFX_ChkMark, 12, 21, 16};

// A driver's radios as its records lay them out, derived from the driver's
// tables: the port radios first, then the interrupt radios, then the VQ and
// GM radios, the OK button last. Radios start at (32, 30) in steps of 15.
struct SettingsCase {
  const char* driver;
  const char* shot;  // families with the same records share one screen
  int ports;
  int irqs;
  bool synth;
  std::vector<int> chosen;  // at the driver's defaults on the default machine
  std::vector<int> unavailable;
};

const SettingsCase kDrivers[] = {
    {"midi_fmx", "settings_fm", 4, 0, false, {0}, {}},
    {"midi_ipx", "settings_uart", 8, 8, true, {2, 11, 16}, {}},
    {"midi_pgb", "settings_uart", 8, 8, true, {2, 11, 16}, {}},
    {"midi_tcd", "settings_uart", 8, 8, true, {2, 11, 16}, {}},
    {"midi_pdu", "settings_uart", 8, 8, true, {2, 11, 16}, {}},
    {"midi_wvc", "settings_wavecard", 8, 5, false, {5, 10}, {}},
    {"midi_lkn", "settings_gm_emulation", 8, 8, false, {2, 11}, {}},
    {"midi_lkc", "settings_gm_emulation", 8, 8, false, {2, 11}, {}},
    // COM2 is the default; the BIOS reports two serial ports.
    {"midi_com", "settings_serial", 4, 0, true, {1, 5}, {2, 3}},
};

class DriverSettingsTest : public GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    for (const SettingsCase& c : kDrivers)
      fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / (std::string(c.driver) + ".drv"),
                    dir_.path() / (std::string(c.driver) + ".drv"), fs::copy_options::skip_existing);
    fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / "english.txl", dir_.path() / "english.txl");
    machine_->drives().Mount('D', dir_.str());
    shell::OurDir = "D:";
    ASSERT_EQ(shell::ReadLanguage("english.txl"), shell::Ok);
    ResetFontsState();  // the language table
    drivers::VqDrvAttach(*machine_, "D:");
    app::InstallScreenHooks();
    SetDesktopHooks({});
  }
  void TearDown() override {
    while (DeskTop.FirstRequester) CloseRequester();
    drivers::SetDriverRequesterHooks({});
    drivers::VqDrvDetach();
    shell::DisposeLanguage();
    shell::ResetConfigState();
    GadgetTest::TearDown();
  }

  void Open(const SettingsCase& c) {
    ASSERT_EQ(drivers::OpenDriver(c.driver), DRVERR_OK);
    app::OpenReconfigureReq();
    request_ = DeskTop.FirstRequester;
    ASSERT_NE(request_, nullptr);
    caps_ = drivers::MIDI_GetDevCaps();
  }
  void Close() {
    while (DeskTop.FirstRequester) CloseRequester();
    drivers::CloseDriver();
  }

  GadgetType* Gadget(int k) const {
    GadgetType* g = caps_->Res_Gadgets;
    while (k-- > 0) g = g->NextGadget;
    return g;
  }
  int Radios(const SettingsCase& c) const { return c.ports + c.irqs + (c.synth ? 2 : 0); }
  std::uint8_t Status(int k) const { return static_cast<const ThreeStateInfoType*>(Gadget(k)->GadgetInfo)->Status; }
  int X(int k) const { return request_->Window->UpperLeftX + Gadget(k)->X; }
  int Y(int k) const { return request_->Window->UpperLeftY + Gadget(k)->Y; }
  void ClickRadio(int k) { Click(X(k) + 8, Y(k) + 7); }
  // The group of radio k: [first, first + count).
  std::pair<int, int> Group(const SettingsCase& c, int k) const {
    if (k < c.ports) return {0, c.ports};
    if (k < c.ports + c.irqs) return {c.ports, c.irqs};
    return {c.ports + c.irqs, 2};
  }
  std::uint16_t Setting(int index) const {
    const std::uint8_t* key = nullptr;
    std::uint16_t value = 0;
    for (int i = 0; i <= index; ++i) drivers::MIDI_WriteConfig(i == 0 ? CONFIG_FIRST : CONFIG_NEXT, &key, &value);
    return value;
  }

  TempDir dir_;
  CapsType* caps_ = nullptr;
  RequesterType* request_ = nullptr;
};

TEST_F(DriverSettingsTest, EachDriverDrawsItsRecordsWithItsSettingsChosen) {
  for (const SettingsCase& c : kDrivers) {
    SCOPED_TRACE(c.driver);
    Open(c);
    CompareScreen(c.shot);
    // Radios start at (32, 30) in steps of 15; the OK button closes the chain.
    EXPECT_EQ(Gadget(0)->X, 32);
    EXPECT_EQ(Gadget(0)->Y, 30);
    ASSERT_EQ(Gadget(Radios(c))->NextGadget, nullptr);
    EXPECT_EQ(Gadget(Radios(c))->Wide, 74);
    for (int k = 0; k < Radios(c); ++k) {
      SCOPED_TRACE(k);
      const bool chosen = std::find(c.chosen.begin(), c.chosen.end(), k) != c.chosen.end();
      const bool unavailable = std::find(c.unavailable.begin(), c.unavailable.end(), k) != c.unavailable.end();
      EXPECT_EQ(Status(k), chosen ? 0 : 1);
      EXPECT_EQ((Gadget(k)->Flags & GAD_INACTIVE) != 0, unavailable);
      const RenderType& face = chosen ? kRadioOn : unavailable ? kRadioUnavailable : kRadioOff;
      EXPECT_EQ(BlockMismatches(X(k), Y(k), 24, 15, face), 0);
    }
    Close();
  }
}

// The radios that run no hardware test: the FM chip's and the serial
// port's ports, every synthesizer pair. A click chooses the radio, unchooses
// the rest of its group by chain position and leaves the other groups.
TEST_F(DriverSettingsTest, ARadioExcludesTheOthersOfItsGroupOnly) {
  for (const SettingsCase& c : kDrivers) {
    SCOPED_TRACE(c.driver);
    Open(c);
    const bool ports_tested = c.irqs > 0;
    for (int k = ports_tested ? c.ports + c.irqs : 0; k < Radios(c); ++k) {
      if (Gadget(k)->Flags & GAD_INACTIVE) continue;
      SCOPED_TRACE(k);
      std::vector<std::uint8_t> before;
      for (int j = 0; j < Radios(c); ++j) before.push_back(Status(j));
      ClickRadio(k);
      const auto [first, count] = Group(c, k);
      for (int j = 0; j < Radios(c); ++j) {
        const bool in_group = j >= first && j < first + count;
        EXPECT_EQ(Status(j), j == k ? 0 : in_group ? 1 : before[static_cast<std::size_t>(j)]) << j;
      }
      EXPECT_EQ(BlockMismatches(X(k), Y(k), 24, 15, kRadioOn), 0);
    }
    Close();
  }
}

// What those radios set: a port (written first), the synthesizer type into
// the capabilities' Mode (the last setting).
TEST_F(DriverSettingsTest, UntestedRadiosSetTheDriversSettings) {
  struct Choice {
    const char* driver;
    int radio;
    int setting;
    std::uint16_t value;
  };
  const Choice choices[] = {
      {"midi_fmx", 3, 0, 0x280},    {"midi_fmx", 1, 0, 0x240},    {"midi_com", 0, 0, 0x3F8},
      {"midi_com", 4, 1, MIDI_VQ},  {"midi_com", 5, 1, MIDI_GM},  {"midi_ipx", 17, 2, MIDI_GM},
      {"midi_pdu", 17, 2, MIDI_GM}, {"midi_tcd", 16, 2, MIDI_VQ},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(std::string(choice.driver) + " radio " + std::to_string(choice.radio));
    for (const SettingsCase& c : kDrivers) {
      if (std::string(c.driver) != choice.driver) continue;
      Open(c);
      ClickRadio(choice.radio);
      EXPECT_EQ(Setting(choice.setting), choice.value);
      if (choice.setting > 0 && c.synth) {
        EXPECT_EQ(caps_->Mode, choice.value);
      }
      Close();
    }
  }
}

// The UART drivers test a chosen port and interrupt line against the card
// in the machine; where the card really sits the test passes, the choice is
// taken and no message opens.
class CardPresentTest : public DriverSettingsTest {
 protected:
  void Configure(pc::MachineConfig& config) override {
    config.mpu401 = {true, 0x320, 3, "none", "none"};
    config.wavecard = {true, 0x240, 10, "none", "none"};
  }
};

TEST_F(CardPresentTest, APortAndLineWhereTheCardSitsPassTheirTests) {
  struct Card {
    const char* driver;
    int port_radio;
    std::uint16_t port;
    int irq_radio;
    std::uint16_t irq;
  };
  const Card cards[] = {
      {"midi_ipx", 1, 0x320, 9, 3},   {"midi_pgb", 1, 0x320, 9, 3}, {"midi_tcd", 1, 0x320, 9, 3},
      {"midi_pdu", 1, 0x320, 9, 3},   {"midi_lkn", 1, 0x320, 9, 3}, {"midi_lkc", 1, 0x320, 9, 3},
      {"midi_wvc", 2, 0x240, 11, 10},
  };
  for (const Card& card : cards) {
    SCOPED_TRACE(card.driver);
    for (const SettingsCase& c : kDrivers) {
      if (std::string(c.driver) != card.driver) continue;
      Open(c);
      drivers::DriverErrorTitle.Text = 0;
      ClickRadio(card.port_radio);
      EXPECT_EQ(Setting(0), card.port);
      ClickRadio(card.irq_radio);
      EXPECT_EQ(Setting(1), card.irq);
      EXPECT_EQ(drivers::DriverErrorTitle.Text, 0);  // no message
      EXPECT_EQ(DeskTop.FirstRequester, request_);
      EXPECT_EQ(Status(card.port_radio), 0);
      EXPECT_EQ(Status(card.irq_radio), 0);
      EXPECT_EQ(Status(2), card.port_radio == 2 ? 0 : 1);  // the default port's radio let go
      Close();
    }
  }
}

// On the default machine the card sits at 330h: a port radio elsewhere fails
// its test, and the driver's port message goes to the message requester
// over the settings requester with the driver's accept (334) and revert
// (335) buttons, under the host's title record given the message's title.
// Until the answer the port in force stays; revert closes only the message
// and chooses 330h again, accept takes 300h.
TEST_F(DriverSettingsTest, APortWithoutACardFailsItsTestAndAsks) {
  auto button = [](RequesterType* message, std::uint16_t text) -> GadgetType* {
    for (GadgetType* g = message->Window->FirstGadget; g; g = g->NextGadget)
      if (g->Text && g->Text->Text == text) return g;
    return nullptr;
  };
  auto click = [this](RequesterType* r, const GadgetType* g) {
    Click(r->Window->UpperLeftX + g->X + g->Wide / 2, r->Window->UpperLeftY + g->Y + g->Heigh / 2);
  };
  for (const char* driver : {"midi_ipx", "midi_pgb", "midi_tcd", "midi_pdu", "midi_lkn", "midi_lkc"}) {
    SCOPED_TRACE(driver);
    for (const SettingsCase& c : kDrivers) {
      if (std::string(c.driver) != driver) continue;
      Open(c);
      ClickRadio(0);  // 300h
      RequesterType* message = DeskTop.FirstRequester;
      ASSERT_NE(message, request_);
      ASSERT_EQ(message->Prev, request_);
      EXPECT_EQ(drivers::DriverErrorTitle.Text, 123);
      EXPECT_EQ(Setting(0), 0x330);
      ASSERT_NE(button(message, 334), nullptr);
      ASSERT_NE(button(message, 335), nullptr);
      if (c.driver == std::string("midi_ipx")) CompareScreen("settings_uart_port_error");
      click(message, button(message, 335));
      EXPECT_EQ(DeskTop.FirstRequester, request_);
      EXPECT_EQ(Status(0), 1);
      EXPECT_EQ(Status(2), 0);
      EXPECT_EQ(Setting(0), 0x330);
      ClickRadio(0);
      message = DeskTop.FirstRequester;
      ASSERT_NE(message, request_);
      click(message, button(message, 334));
      EXPECT_EQ(DeskTop.FirstRequester, request_);
      EXPECT_EQ(Status(0), 0);
      EXPECT_EQ(Setting(0), 0x300);
      Close();
    }
  }
}

TEST_F(DriverSettingsTest, WithoutASettingsTitleTheConfigureButtonOpensNothing) {
  ASSERT_EQ(drivers::OpenDriver("none"), DRVERR_OK);
  const Snapshot before = Snap();
  app::OpenReconfigureReq();
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(Changed(before, Snap()).size(), 0u);
}

}  // namespace
}  // namespace gui
