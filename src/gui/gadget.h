// The gadget records: the info record of each kind and its flags, beside the
// gadget record itself, which the drivers share (drivers/abi/qtdr_gui.h).
//
// Gadgets and their info records are static data of the screens that declare
// them; the toolkit keeps the state (Flags, Pot, KnopPos, ScrewPos, Status)
// in them, so a screen finds its controls as it left them when it opens again.
#pragma once

#include <array>
#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {

struct WindowType;

using GadgetPtrType = GadgetType*;
using ::RenderType;
using ::ThreeStateInfoType;

constexpr int kGadgetKinds = 10;
constexpr std::uint16_t kNoGadgetHelp = 9999;

// Text field (GADGET_STRING).
constexpr std::uint16_t STR_INTEGER = 1;
constexpr std::uint16_t STR_MARK = 2;
constexpr std::uint16_t STR_PRESELECT = 4;
constexpr int kMaxStringChars = 120;

struct StringInfoType {
  std::uint16_t Flags = 0;
  // The text and its terminating zero.
  std::array<char, kMaxStringChars + 1> Buffer{};
  std::uint8_t MaxChars = 0;
  std::int16_t CursorPos = 0;  // relative to DispPos
  std::int16_t DispPos = 0;    // index of the first visible character
  std::uint16_t StrPixLen = 0;
  std::uint8_t VisibleChars = 0;
  std::uint8_t StringLen = 0;  // position (from 1) of the terminating zero
};

// Slider (GADGET_PROP).
constexpr std::uint16_t PROP_KNOPHIT = 1;  // the knob is held
constexpr std::uint16_t PROP_AUTOKNOP = 2;
constexpr std::uint16_t PROP_VERT = 4;
constexpr std::uint16_t PROP_GFX = 8;        // the knob is a picture
constexpr std::uint16_t PROP_KNOPONLY = 16;  // clicks beside the knob do nothing

struct PropInfoType {
  std::uint16_t Flags = 0;
  std::uint16_t Pot = 0;   // 0..65535
  std::uint16_t Body = 0;  // knob size as a fraction of 65535 (drawn knobs)
  std::uint16_t Step = 0;  // page step
  std::uint8_t BodyCol = 0;
  std::uint8_t BodySelCol = 0;
  std::uint8_t KnopCol = 0;
  std::uint8_t KnopSelCol = 0;
  std::uint16_t KnopSize = 0;  // pixels, computed
  std::uint16_t KnopPos = 0;   // pixels from the track's start, computed
  std::uint8_t Wide = 0;       // picture knob size
  std::uint8_t Heigh = 0;
};

// Volume fader (GADGET_VOLUME).
struct VolInfoType {
  std::uint16_t Flags = 0;
  std::uint8_t BodyCol = 0;
  std::uint16_t KnopPos = 0;  // knob height above the bottom, pixels
  std::uint8_t Wide = 0;      // knob picture size
  std::uint8_t Heigh = 0;
};

// Rotary knob (GADGET_SCREW).
constexpr std::int8_t SCREW_CENTER = 7;
constexpr std::int8_t kScrewPositions = 15;

struct ScrewInfoType {
  std::uint16_t Flags = 0;
  std::int8_t ScrewPos = SCREW_CENTER;  // 0..14
  std::uint8_t Sensetivity = 0;         // pixels of drag per position
  std::uint16_t TagPos = 0;             // pointer x where the drag started
  std::uint16_t OldPos = 0;             // ScrewPos when the drag started
};

// Check area (CheckArea): invisible, hands its messages to these.
struct CheckAreaInfoType {
  MsgRoutine CheckPressed = nullptr;
  MsgRoutine CheckHold = nullptr;
  MsgRoutine CheckSlip = nullptr;
};

// A gadget's screen position: origin + (X, Y), or (X, Y) on its own with
// GAD_DESKTOP.
struct GadgetPosType {
  int x = 0;
  int y = 0;
};
inline GadgetPosType GadgetPos(int ox, int oy, const GadgetType& g) {
  if (g.Flags & GAD_DESKTOP) return {g.X, g.Y};
  return {ox + g.X, oy + g.Y};
}

}  // namespace gui
