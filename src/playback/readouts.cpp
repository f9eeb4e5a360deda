/*
 * Copies the song's channel state onto the mixer gadgets. A change arrives through PutReadout,
 * which queues only the channel and the kind of value; ChannelReadout later reads the value itself
 * from the song state, so a late message shows the current setting and not an outdated one. The
 * Show routines redraw one kind of readout for all 16 channels, and RefreshReadouts runs them all.
 * Drawing depends on ReadoutsShown and on the gadget table, which SetReadoutGadgets must fill
 * first, because knobs, faders and buttons with null entries are passed over.
 */
#include "playback/readouts.h"

#include <algorithm>

#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/gadget.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_fader.h"
#include "gui/gadget_slider.h"
#include "playback/channel_messages.h"
#include "playback/live_displays.h"
#include "playback/vq_play.h"
#include "playback/transport.h"
#include "song/channel_state.h"
#include "song/song.h"
#include "song/vq_load.h"

namespace playback {

namespace {

ReadoutGadgetsType readout_gadgets;

constexpr int kKnobTop = 14;
constexpr int kFaderTop = 80;
constexpr int kPanCentreValue = 64;

// The instrument names: two columns of eight, 12 rows apart, inside the
// mixer chain's 90 x 13 frames (whose lines lie on rows y and y + 12).
constexpr int kNameLeftX = 439;
constexpr int kNameRightX = 550;
constexpr int kNameTopY = 158;
constexpr int kNameStride = 12;
constexpr int kNameWide = 86;
constexpr int kNameHigh = 11;
constexpr std::uint8_t kNameBack = 9;
constexpr std::uint8_t kNameFrame = 0;
constexpr std::uint8_t kNameColour = 15;
constexpr std::uint8_t kSmallFont = 1;
constexpr std::uint8_t kNoInstrument = 128;
constexpr std::uint8_t kNoDrumSet = 6;

// The channel button's faces: the picture columns of its normal and pressed
// look for off, on and solo.
struct FaceType {
  std::uint8_t normal;
  std::uint8_t pressed;
};
constexpr std::array<FaceType, 3> kChannelFaces = {{{6, 3}, {12, 9}, {0, 15}}};

// The song's title line.
constexpr int kTitleX = 49;
constexpr int kTitleY = 5;
constexpr int kTitleWide = 355;
constexpr int kTitleHigh = 12;
constexpr std::uint8_t kTitleBack = 4;
constexpr std::uint8_t kTitleText = 0;
constexpr int kTitleTextX = 50;
constexpr int kTitleTextY = 4;
constexpr int kTitleGap = 20;
constexpr int kConfigNameWide = 110;

// Drum sets by program for the name shown: 0..15 standard, 16..23 power,
// 25 analog, 40..47 brush, 48..55 orchestra, 56 and above none; any other
// program (24, 26..39) the electronic set.
struct DrumRangeType {
  std::uint8_t first;
  std::uint8_t last;
  std::uint8_t set;
};
constexpr std::array<DrumRangeType, 6> kDrumRanges = {{
    {0, 15, 0}, {16, 23, 1}, {25, 25, 3}, {40, 47, 4}, {48, 55, 5}, {56, 255, 6},
}};
constexpr std::uint8_t kOtherDrumSet = 2;

bool Held(const GadgetType* g) { return (g->Flags & GAD_SELECT) != 0; }

// A knob already in position is not redrawn, which spares the screen when a song repeats the same
// controller value. ScrewPos is stored before the draw call, which is given only the gadget and no
// position.
void ShowKnob(GadgetType* g, int position) {
  if (!g || !g->GadgetInfo || Held(g)) return;
  auto* info = static_cast<gui::ScrewInfoType*>(g->GadgetInfo);
  if (info->ScrewPos == position) return;
  info->ScrewPos = static_cast<std::int8_t>(position);
  gui::PrintScrewGadget(0, 0, g, nullptr);
}

// The fader's position is handed to the draw routine as an argument, together with the gadget's
// place on screen, rather than stored in the info record here.
void ShowFader(GadgetType* g, int position) {
  if (!g || !g->GadgetInfo) return;
  const gui::GadgetPosType at = gui::GadgetPos(0, 0, *g);
  gui::PrintVolBut(at.x, at.y, position, g, static_cast<gui::VolInfoType*>(g->GadgetInfo));
}

void ShowPan(int n) { ShowKnob(readout_gadgets.Pan[n], PanPositionOf(song::ChannelPan[n].Value)); }
void ShowCho(int n) { ShowKnob(readout_gadgets.Cho[n], KnobPositionOf(song::ChannelCho[n].Value)); }
void ShowRev(int n) { ShowKnob(readout_gadgets.Rev[n], KnobPositionOf(song::ChannelRev[n].Value)); }
void ShowVol(int n) { ShowFader(readout_gadgets.Vol[n], FaderPositionOf(song::ChannelVol[n].Value)); }

void ShowChannelButton(int n) {
  GadgetType* g = readout_gadgets.Sel[n];
  const std::uint8_t mode = song::OMS[n];
  // mode indexes the table of faces, so a mode past the three known ones leaves the button as it
  // is.
  if (!g || mode >= kChannelFaces.size()) return;
  const FaceType& face = kChannelFaces[mode];
  // Both pictures are compared and replaced together, so that pressing the button shows the face
  // belonging to the same mode.
  if (g->GadgetRender.XPos == face.normal && g->SelectRender.XPos == face.pressed) return;
  g->GadgetRender.XPos = face.normal;
  g->SelectRender.XPos = face.pressed;
  gui::PrintGadget(0, 0, g, nullptr);
}

template <typename Fn>
void EveryChannel(Fn show) {
  // One test covers the whole loop, so nothing is visited while a requester is open.
  if (!ReadoutsShown()) return;
  for (int n = 0; n < 16; ++n) show(n);
}

std::string Name(std::string (*lookup)(std::uint8_t), std::uint8_t entry) { return lookup ? lookup(entry) : std::string{}; }

}  // namespace

void SetReadoutGadgets(const ReadoutGadgetsType& gadgets) { readout_gadgets = gadgets; }
const ReadoutGadgetsType& ReadoutGadgets() { return readout_gadgets; }

// Adding 63 before dividing by 127 rounds to the nearest step: value 58 gives 875 / 127 = 6, value
// 59 gives 889 / 127 = 7, and 127 gives 14. Values outside 0..127 are clamped first.
int KnobPositionOf(int value) { return (std::clamp(value, 0, 127) * kKnobTop + 63) / 127; }
int PanPositionOf(int value) { return value == kPanCentreValue ? gui::SCREW_CENTER : KnobPositionOf(value); }
// Adding 126 rounds up, so only value 0 puts the fader at the bottom: value 1 gives 206 / 127 = 1,
// and 127 gives 10286 / 127 = 80.
int FaderPositionOf(int value) { return (std::clamp(value, 0, 127) * kFaderTop + 126) / 127; }

void PutReadout(std::uint8_t channel, std::uint8_t what) {
  if (Freeze || channel > 15) return;
  gui::MsgPtrType msg = gui::PutGFXMsg(0, &ChannelReadout, gui::GFX_DISPLAY);
  msg->ID = channel;
  msg->X = what;
}

void ChannelReadout(gui::MsgPtrType msg) {
  if (!ReadoutsShown()) return;
  const int n = msg->ID & 15;
  switch (msg->X) {
    case kReadVolume: ShowVol(n); break;
    case kReadPan: ShowPan(n); break;
    case kReadReverb: ShowRev(n); break;
    case kReadChorus: ShowCho(n); break;
    case kReadInstrument: Show_Chn_Instr(n); break;
    default: break;
  }
}

std::uint8_t DrumSetShown(std::uint8_t program) {
  for (const DrumRangeType& r : kDrumRanges) {
    if (program >= r.first && program <= r.last) return r.set;
  }
  return kOtherDrumSet;
}

void Show_Chn_Instr(int channel) {
  if (!ReadoutsShown() || channel < 0 || channel > 15) return;
  const int x = channel < 8 ? kNameLeftX : kNameRightX;
  // Channel 10 is the third row of the right column: x = 550, y = 12 * 2 + 158 = 182. The fill
  // then covers rows 183..193 and leaves the frame line on row 182 alone, and the line on row 194,
  // shared with the name below, is drawn again.
  const int y = kNameStride * (channel % 8) + kNameTopY;
  gui::DrawFillBox(x, y + 1, kNameWide, kNameHigh, kNameBack);
  gui::HoriDrawLine(x, y + kNameStride, kNameWide, kNameFrame, gui::F_REPLACE);
  const std::uint8_t program = song::ChannelIns[static_cast<std::size_t>(channel)].Value;
  std::string name;
  bool none = false;
  if (song::ChAssign[static_cast<std::size_t>(channel)] == song::Drum) {
    const std::uint8_t set = DrumSetShown(program);
    name = Name(readout_gadgets.drum_set_name, set);
    none = set == kNoDrumSet;
  } else {
    // Programs above 128 share entry 128, the last one the name table has.
    const std::uint8_t entry = std::min(program, kNoInstrument);
    name = Name(readout_gadgets.instrument_name, entry);
    none = entry == kNoInstrument;
  }
  gui::WriteString(x, y, kNameWide, none ? kNoneColour : kNameColour, name, kSmallFont);
}

void ShowInstruments() { EveryChannel(Show_Chn_Instr); }
void ShowPanPot() { EveryChannel(ShowPan); }
void ShowChorus() { EveryChannel(ShowCho); }
void ShowReverb() { EveryChannel(ShowRev); }
void ShowVolumes() { EveryChannel(ShowVol); }
void ShowChStatus() { EveryChannel(ShowChannelButton); }

void ShowMasterVol() {
  if (!ReadoutsShown()) return;
  ShowFader(readout_gadgets.MasterVol, FaderPositionOf(song::MasterVolume.Value));
}

// With Tune 0, Transpose is 24 and note 60 lights key 36; with Tune 2 it is 22 and the same note
// lights key 38.
void ShowTranspose() {
  // The key shift takes effect for the dots whether or not it can be shown.
  Transpose = static_cast<std::int8_t>(24 - song::Tune);
  if (!ReadoutsShown()) return;
  GadgetType* g = readout_gadgets.KeyProp;
  if (g && g->GadgetInfo) {
    auto* info = static_cast<gui::PropInfoType*>(g->GadgetInfo);
    // The clamp keeps the slider's result within 16 bits: -24 gives 0, 0 gives 24 * 65535 / 48 =
    // 32767 and 24 gives 65535.
    const int tune = std::clamp<int>(song::Tune, -24, 24);
    info->Pot = static_cast<std::uint16_t>((tune + 24) * 65535 / 48);
    const gui::GadgetPosType at = gui::GadgetPos(0, 0, *g);
    gui::FastModifyProp(at.x, at.y, g);
  }
  // The number comes after the slider because it is written on the slider's knob, which has just
  // been redrawn.
  if (readout_gadgets.print_tune) readout_gadgets.print_tune();
}

void PrintSongName() {
  if (!ReadoutsShown()) return;
  // The line is wiped before the test for a song, so it ends up blank when none is loaded.
  gui::DrawFillBox(kTitleX, kTitleY, kTitleWide, kTitleHigh, kTitleBack);
  if (!SongLoaded) return;
  constexpr int right = kTitleX + kTitleWide;
  // The text is limited to the space left, but the returned x advances by its full length. After a
  // title that is too long, x therefore lies at or past the right edge and the later parts are
  // left out. A title 120 wide puts the bracket at 50 + 120 + 20 = 190.
  auto write = [&](int x, std::string_view text) {
    if (x >= right) return x;
    gui::WriteString(x, kTitleTextY, static_cast<std::uint16_t>(right - x), kTitleText, text, kSmallFont);
    return x + gui::StringLen(text, kSmallFont);
  };
  int x = write(kTitleTextX, MusicName) + kTitleGap;
  x = write(x, "(");
  const std::string config = readout_gadgets.configuration_name ? readout_gadgets.configuration_name() : std::string{};
  const int config_wide = gui::StringLen(config, kSmallFont);
  // Without this test, right - x could be negative and turn into a huge width in the unsigned
  // cast.
  if (x < right) {
    gui::WriteString(x, kTitleTextY, static_cast<std::uint16_t>(std::min(kConfigNameWide, right - x)), kTitleText,
                     config, kSmallFont);
  }
  x += std::min(config_wide, kConfigNameWide);
  // A configuration name of 110 or more is cut at 110, and the dots mark the cut.
  x = write(x, config_wide >= kConfigNameWide ? "...)" : ")") + kTitleGap;
  write(x, ConvertTime(song::Time));
}

void RefreshReadouts() {
  // Leaving here also skips ShowTranspose, so Transpose is not recomputed by a refresh that may
  // not draw.
  if (!ReadoutsShown()) return;
  ShowVolumes();
  ShowPanPot();
  ShowChorus();
  ShowReverb();
  ShowInstruments();
  ShowChStatus();
  ShowMasterVol();
  ShowTranspose();
  PrintSongName();
}

// With the table empty, the knob, fader and button routines return without drawing until gadgets
// are installed again.
void ResetReadoutsState() { readout_gadgets = ReadoutGadgetsType{}; }

}  // namespace playback
