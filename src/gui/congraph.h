// ConGraph: the lowest layer of the toolkit. Adapter detection, the
// 640 x 350 x 16 mode, the eight palettes and the drawing primitives on the
// four bit planes of the virtual VGA.
//
// Every primitive works byte by byte on the planes with the edge masks of a
// span, and every primitive brackets itself with the pointer guard, so the
// software pointer (mouse.h) is never drawn over or saved half-drawn. No
// primitive clips; coordinates are the caller's business, but no byte outside
// the four 64 KiB plane arrays is ever read or written.
#pragma once

#include <array>
#include <cstdint>

#include "gui/gfx.h"

namespace pc {
class Machine;
class Vga;
}  // namespace pc

namespace gui {

constexpr int ScreenWide = 640;
constexpr int ScreenHigh = 350;
constexpr int MaxX = 639;
constexpr int MaxY = 350;  // stored as 350, not 349
constexpr int HideXLeft = 40;
constexpr int HideXRight = 16;
constexpr int HideYUpper = 32;

constexpr std::uint16_t SC_INDEX = 0x3C4;
constexpr std::uint8_t SC_MAP_MASK = 2;
constexpr std::uint16_t GC_INDEX = 0x3CE;
constexpr std::uint8_t GC_FN_SELECT = 3;
constexpr std::uint8_t GC_READ_MAP = 4;
constexpr std::uint8_t GC_GRAPH_MODE = 5;
constexpr std::uint8_t GC_MISCELL = 6;
constexpr std::uint8_t GC_BIT_MASK = 8;

constexpr std::uint8_t F_REPLACE = 0;
constexpr std::uint8_t F_AND = 8;
constexpr std::uint8_t F_OR = 16;
constexpr std::uint8_t F_XOR = 24;

// Layout of every plane.
constexpr int kBytesPerRow = 80;
constexpr int kVisibleBytes = 28000;     // rows 0..349
constexpr int kOverhangEnd = 30560;      // rows 350..381: the pointer's band
constexpr std::uint32_t kSaveBackStart = 30560;
constexpr std::uint32_t kPlaneBytes = 65536;

enum class ResModeType : std::uint8_t { None = 0, EGAMono = 1, EGAColor = 2, VGAMono = 3, VGAColor = 4 };

using PaletteType = std::uint8_t;  // 0..7

extern ResModeType ResMode;
extern std::uint16_t VideoSeg;
// First free byte of the save-under stack in every plane. Held wider than
// the 16 bits it needs so that an overflowing push cannot wrap onto the
// visible screen; bytes beyond the plane are simply not stored.
extern std::uint32_t SaveBackOfs;
extern std::array<std::uint8_t, 16> PalPos;
extern std::uint8_t OldVideoMode;

// 8 palettes x 16 colours x (red, green, blue): 6-bit DAC values for VGA,
// 4-bit values for EGA.
extern const std::uint8_t VGAPalette[8][48];
extern const std::uint8_t EGAPalette[8][48];

// Binds the primitives to a machine's CPU (for the pointer guard) and to its
// video adapter. Unbound, they use the program's machine (shell::Pc()) when
// one is bound. Without a Vga device the primitives draw nothing.
void ConGraphAttach(pc::Machine& machine);
void ConGraphAttach(pc::Machine& machine, pc::Vga& vga);
void ConGraphDetach();
// Unbinds and puts the mode, the video segment and the save-under stack back
// at their start values (tests, a second program run).
void ResetConGraphState();
pc::Vga* AttachedVga();
pc::Machine* AttachedMachine();
// Plane p of the attached adapter (nullptr when none).
std::uint8_t* VideoPlane(int p);

// Mode and palette.
void CheckMode();
void Init640350();
void RestoreOldMode();
void SetPalette(PaletteType p);
void SetEGAPal(const std::uint8_t* table17);
void SetVGAPal(const std::uint8_t* table48);

// Lines, boxes, pixels.
void HoriDrawLine(int x, int y, int w, std::uint8_t col, std::uint8_t func);
void VertDrawLine(int x, int y, int h, std::uint8_t col, std::uint8_t func);
void DrawFillBox(int x, int y, int w, int h, std::uint8_t col);
void SetPix(int x, int y, std::uint8_t col);

// Copies between the screen and off-screen video memory, all planes.
void CopyVideo2VBuf(int x, int y, int wb, int h, std::uint32_t ofs);
void CopyVBuf2Video(int x, int y, int wb, int h, std::uint32_t ofs);
void SaveScreenArea(int x, int y, int w, int h);
void RestoreScreenArea(int x, int y, int w, int h);

// Bitmaps.
void SetBoxSprite(int x, int y, int w, int h, int srcRow, std::uint8_t srcCol, std::uint8_t bmpWide,
                  const std::uint8_t* bitmap);
void SetSprite(int x, int y, int wb, int h, int imgRow, int maskRow, std::uint8_t imgCol, std::uint8_t maskCol,
               std::uint8_t bmpWide, const std::uint8_t* bitmap);
void SetDotSprite(int x, int y, std::uint8_t srcCol, const std::uint8_t* bitmap);
void DrawGFXPatternBox(int x, int y, int w, int h, const GFX_Type& pattern);

// Moves and scrolls.
void MoveBoxUL(int sx, int sy, int w, int h, int dx, int dy);
void MoveBoxLR(int sx, int sy, int w, int h, int dx, int dy);
void ScrollLeft(int x, int y, int w, int h, int n, std::uint8_t col);
void ScrollRight(int x, int y, int w, int h, int n, std::uint8_t col);
void ScrollUp(int x, int y, int w, int h, int n, std::uint8_t col);
void ScrollDown(int x, int y, int w, int h, int n, std::uint8_t col);

// The pointer guard around a primitive: hides the pointer when the pointer
// (at its current or last drawn position) lies in [x1, x2] x [y1, y2], and
// shows or catches it up afterwards. WriteString uses it too.
class PointerGuard {
 public:
  PointerGuard(int x1, int x2, int y1, int y2);
  ~PointerGuard();
  PointerGuard(const PointerGuard&) = delete;
  PointerGuard& operator=(const PointerGuard&) = delete;
};

// The colour index of a pixel on the attached planes (0 when none).
std::uint8_t GetPix(int x, int y);

}  // namespace gui
