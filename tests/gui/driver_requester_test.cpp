// A driver's settings requester, opened from the records of the loaded
// midi_fmx.drv as the configuration requester opens it, drawn and operated
// through the real toolkit and the hooks the application wires.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "app/main_desktop.h"
#include "app/screen_hooks.h"
#include "drivers/host/vq_drv.h"
#include "gadget_fixture.h"
#include "pc/temp_dir.h"
#include "playback/transport.h"
#include "song/song.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

// Opens the settings requester of one driver module as the configuration
// requester's configure button does.
class DriverRequesterTest : public GadgetTest {
 protected:
  explicit DriverRequesterTest(std::string driver) : driver_(std::move(driver)) {}
  void SetUp() override {
    GadgetTest::SetUp();
    fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / (driver_ + ".drv"), dir_.path() / (driver_ + ".drv"));
    machine_->drives().Mount('D', dir_.str());
    drivers::VqDrvAttach(*machine_, "D:");
    app::InstallScreenHooks();
    SetDesktopHooks({});
    Texts()[386] = "FM Synth";
    Texts()[326] = "Port";
    Texts()[153] = "OK";
    Texts()[325] = "Portcard";
    Texts()[327] = "IRQ";
    Texts()[387] = "Synth";
    Texts()[162] = "VQ";
    Texts()[163] = "GM";
    ASSERT_EQ(drivers::OpenDriver(driver_), DRVERR_OK);
    // The configure button of the configuration requester.
    drivers::MIDI_InitResource();
    caps_ = drivers::MIDI_GetDevCaps();
    ASSERT_NE(caps_->Res_Title, nullptr);
    request_ = OpenRequester(caps_->X, caps_->Y, caps_->W, caps_->H, caps_->Res_Gadgets, caps_->Res_Title,
                             PatternColour(1), caps_->Res_GFXLayer, 1, nullptr, nullptr);
    ASSERT_NE(request_, nullptr);
  }
  void TearDown() override {
    drivers::SetDriverRequesterHooks({});
    playback::ResetTransportState();
    while (DeskTop.FirstRequester) CloseRequester();
    drivers::VqDrvDetach();
    GadgetTest::TearDown();
  }
  GadgetType* Radio(int k) const {
    GadgetType* g = caps_->Res_Gadgets;
    while (k-- > 0) g = g->NextGadget;
    return g;
  }
  std::uint8_t Status(int k) const { return static_cast<const ThreeStateInfoType*>(Radio(k)->GadgetInfo)->Status; }
  int X(const GadgetType* g) const { return request_->Window->UpperLeftX + g->X; }
  int Y(const GadgetType* g) const { return request_->Window->UpperLeftY + g->Y; }
  std::uint16_t Port() const {
    const std::uint8_t* key = nullptr;
    std::uint16_t value = 0;
    drivers::MIDI_WriteConfig(CONFIG_FIRST, &key, &value);
    return value;
  }

  std::string driver_;
  TempDir dir_;
  CapsType* caps_ = nullptr;
  RequesterType* request_ = nullptr;
};

class DriverRequester : public DriverRequesterTest {
 protected:
  DriverRequester() : DriverRequesterTest("midi_fmx") {}
};

TEST_F(DriverRequester, DrawsItsRecordsAsTheReviewedScreen) {
  CompareScreen("driver_requester");
  // The chosen port (220h, the default) shows the gadget's own pair.
  EXPECT_EQ(BlockMismatches(X(Radio(0)), Y(Radio(0)), 24, 15, kRadioOn), 0);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(BlockMismatches(X(Radio(k)), Y(Radio(k)), 24, 15, kRadioOff), 0);
}

TEST_F(DriverRequester, ARadioClickChoosesThePortThroughTheDriversOwnRoutine) {
  ASSERT_EQ(Port(), 0x220);
  Click(X(Radio(2)) + 8, Y(Radio(2)) + 7);
  EXPECT_EQ(Status(0), 1);
  EXPECT_EQ(Status(2), 0);
  EXPECT_EQ(Port(), 0x260);
  EXPECT_EQ(BlockMismatches(X(Radio(2)), Y(Radio(2)), 24, 15, kRadioOn), 0);
  EXPECT_EQ(BlockMismatches(X(Radio(0)), Y(Radio(0)), 24, 15, kRadioOff), 0);
  Click(X(Radio(3)) + 8, Y(Radio(3)) + 7);
  EXPECT_EQ(Port(), 0x280);
  EXPECT_EQ(Status(2), 1);
}

TEST_F(DriverRequester, TheRadioMessagesRedrawOnlyARadioWhoseStatusChanges) {
  Scramble();
  const Snapshot scrambled = Snap();
  drivers::DriverCallback(CM_UNSEL_RADIO, Radio(1));  // already not chosen
  drivers::DriverCallback(CM_SEL_RADIO, Radio(0));    // already chosen
  EXPECT_EQ(Changed(scrambled, Snap()).size(), 0u);
  drivers::DriverCallback(CM_UNSEL_RADIO, Radio(0));
  drivers::DriverCallback(CM_SEL_RADIO, Radio(3));
  EXPECT_EQ(Status(0), 1);
  EXPECT_EQ(Status(3), 0);
  EXPECT_EQ(BlockMismatches(X(Radio(0)), Y(Radio(0)), 24, 15, kRadioOff), 0);
  EXPECT_EQ(BlockMismatches(X(Radio(3)), Y(Radio(3)), 24, 15, kRadioOn), 0);
  for (auto p : Changed(scrambled, Snap())) {
    EXPECT_TRUE(InRect(p, X(Radio(0)), Y(Radio(0)), 24, 15) || InRect(p, X(Radio(3)), Y(Radio(3)), 24, 15));
  }
  EXPECT_EQ(SysJobsQueued(), 0);  // the program setting a radio runs no action
}

TEST_F(DriverRequester, TheOkButtonClosesTheRequesterThroughTheDriverCallback) {
  GadgetType* ok = Radio(4);
  ASSERT_EQ(ok->NextGadget, nullptr);
  Click(X(ok) + 30, Y(ok) + 10);
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(DeskTop.FirstWindow, nullptr);
  EXPECT_TRUE(DeskTop.Flags & DT_ACTIVE);
}

// Play without a song shows the play button released (the transport's own
// rule); the application's hook draws that through ModifyGadget.
TEST_F(DriverRequester, TheTransportShowsItsButtonsThroughModifyGadget) {
  CloseRequester();
  playback::ResetTransportState();
  app::InstallScreenHooks();
  ThreeStateInfoType pressedFaces{RenderType{GFX_TransPot, 6, 0, 12}, RenderType{GFX_TransPot, 6, 0, 12}, 1};
  GadgetType play = MakeGadget(549, 24, 43, 22, GADGET_BOOL, GAD_THREESTATE, &pressedFaces);
  play.GadgetRender = play.SelectRender = RenderType{GFX_TransPot, 0, 0, 12};
  app::TransportGadgets[playback::PlayButton] = &play;
  PrintGadget(0, 0, &play, nullptr);
  EXPECT_EQ(BlockMismatches(549, 24, 43, 22, pressedFaces.GadgetRender), 0);
  playback::Play();
  EXPECT_EQ(pressedFaces.Status, 0);
  EXPECT_EQ(BlockMismatches(549, 24, 43, 22, play.GadgetRender), 0);
  const Snapshot released = Snap();
  playback::Play();
  EXPECT_EQ(Changed(released, Snap()).size(), 0u);
  app::TransportGadgets[playback::PlayButton] = nullptr;
}

// midi_ipx: eight port radios (chain 0..7), eight interrupt radios (8..15),
// the synthesizer type (16 VQ, 17 GM) and OK. The card sits at 300h, not at
// the driver's default 330h, and the mouse has interrupt 7.
class UartRequester : public DriverRequesterTest {
 protected:
  UartRequester() : DriverRequesterTest("midi_ipx") {}
  void Configure(pc::MachineConfig& config) override {
    config.mpu401.base = 0x300;
    config.mpu401.irq = 5;
    config.mouse_irq = 7;
  }
  std::uint16_t Setting(int index) const {
    const std::uint8_t* key = nullptr;
    std::uint16_t value = 0;
    for (int i = 0; i <= index; ++i) drivers::MIDI_WriteConfig(i == 0 ? CONFIG_FIRST : CONFIG_NEXT, &key, &value);
    return value;
  }
  void ClickRadio(int k) { Click(X(Radio(k)) + 8, Y(Radio(k)) + 7); }
};

TEST_F(UartRequester, DrawsItsRecordsAsTheReviewedScreen) {
  CompareScreen("uart_requester");
  EXPECT_EQ(Status(2), 0);                       // 330h
  EXPECT_EQ(Status(11), 0);                      // interrupt 5
  EXPECT_TRUE(Radio(12)->Flags & GAD_INACTIVE);  // interrupt 7, the mouse's
}

TEST_F(UartRequester, ItsRadioGroupsWorkThroughTheToolkitAndTheUnavailableOneTakesNoClick) {
  ClickRadio(12);
  EXPECT_EQ(Status(12), 1);
  EXPECT_EQ(Status(11), 0);
  EXPECT_EQ(Setting(1), 5);
  ClickRadio(0);  // 300h: the driver tests the port and takes it
  EXPECT_EQ(Status(0), 0);
  EXPECT_EQ(Status(2), 1);
  EXPECT_EQ(Setting(0), 0x300);
  EXPECT_EQ(Status(11), 0);  // the other group is left alone
  ClickRadio(17);
  EXPECT_EQ(caps_->Mode, MIDI_GM);
  EXPECT_EQ(Status(16), 1);
  ClickRadio(16);
  EXPECT_EQ(caps_->Mode, MIDI_VQ);
  EXPECT_EQ(Status(17), 1);
  GadgetType* ok = Radio(18);
  ASSERT_EQ(ok->NextGadget, nullptr);
  Click(X(ok) + 30, Y(ok) + 10);
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
}

}  // namespace
}  // namespace gui
