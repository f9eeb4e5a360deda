// The bitmap library: 25 planar bitmaps in slots 1..25 plus the unslotted
// Ball, and the records that cut pieces out of them.
//
// A bitmap row is 4 x BmpWide bytes: plane 0, plane 1, plane 2, plane 3, each
// BmpWide bytes with bit 7 leftmost. The data is generated at build time from
// the PNG sources under assets/gfx (tools/gfxc); every bitmap is stored padded
// to whole rows plus a few zero bytes, so a shifted blit that reads one byte
// past the right edge of the last row stays inside the array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "drivers/abi/qtdr_gui.h"

namespace gui {

enum : std::uint8_t {
  GFX_None = 0,
  GFX_Buttons = 1,
  GFX_Pattern = 2,
  GFX_FileGFX = 3,
  GFX_Arrows = 4,
  GFX_Quor_Q = 5,
  GFX_Info_GFX = 6,
  GFX_VolBut = 7,
  GFX_On_Off = 8,
  GFX_Piano_Oc = 9,
  GFX_Prikker = 10,
  GFX_VU_Meter = 11,
  GFX_SkrueBut = 12,
  GFX_DeskGad = 13,
  GFX_Top_Num = 14,
  GFX_ChkMark = 15,
  GFX_TempoBut = 16,
  GFX_Veltrac = 17,
  GFX_InstBut = 18,
  GFX_QuorInfo = 19,
  GFX_Config = 20,
  GFX_TransPot = 21,
  GFX_SideArw = 22,
  GFX_Conf_but = 23,
  GFX_Status = 24,
  GFX_Import = 25,
};
constexpr int kGfxSlots = 25;

// The cut-out records are the plain C records shared with the drivers.
using ::GFX_Type;
using ::MaskGFX_Type;

// One bitmap as the build generated it.
struct GfxBitmap {
  const char* name = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t bytes = 0;       // the stated byte count (may lack the last byte)
  std::size_t stored = 0;      // padded to whole rows
  std::uint16_t bmp_wide = 0;  // bytes per plane row
  std::uint16_t height = 0;    // rows
};

// Slot 0 is empty. GFX_Lib[s] is the data pointer of slot s.
extern const std::array<const std::uint8_t*, kGfxSlots + 1> GFX_Lib;
extern const std::array<GfxBitmap, kGfxSlots + 1> GfxBitmaps;
extern const GfxBitmap BallBitmap;
extern const std::uint8_t* const Ball;

}  // namespace gui
