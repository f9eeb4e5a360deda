/*
 * Draws lines, boxes, bitmaps and block moves straight into the four bit planes of an emulated VGA
 * adapter, and sets video mode and palette through its video service and ports. The public
 * primitives put up a PointerGuard, split their pixels into bytes and edge masks, change the
 * planes and then call Changed. The adapter comes from AttachedVga, bound explicitly or taken from
 * the shell's machine; without one, drawing leaves no trace. CheckMode has to run before
 * SetPalette, which picks its table by ResMode. Saved screen areas form a stack in plane memory
 * whose top is SaveBackOfs.
 */
#include "gui/congraph.h"

#include <algorithm>
#include <cstring>

#include "gui/mouse.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "shell/platform.h"

namespace gui {

ResModeType ResMode = ResModeType::None;
std::uint16_t VideoSeg = 0;
// Next free byte for SaveScreenArea, as an offset that applies to each of the four planes. It
// grows upward from kSaveBackStart.
std::uint32_t SaveBackOfs = kSaveBackStart;
// The colour register that SetVGAPal assigns to each of the 16 pixel colours. The table is loaded
// into registers 0 to 15, so the identity order shows colour i with the table's triple i.
std::array<std::uint8_t, 16> PalPos{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Mode 3, the 80-column text mode, is what RestoreOldMode sets if Init640350 has not recorded
// another one.
std::uint8_t OldVideoMode = 3;

// clang-format off
const std::uint8_t VGAPalette[8][48] = {
  {0,0,0, 20,20,31, 41,55,52, 42,53,53, 0,41,41, 0,7,20, 63,56,63, 41,35,41, 20,20,20, 0,24,29, 31,31,41, 0,0,0, 0,62,0, 0,63,0, 0,31,0, 63,63,63},
  {0,0,0, 20,20,31, 41,41,52, 42,53,53, 0,41,41, 0,20,20, 63,42,63, 41,19,41, 20,0,20, 0,24,29, 31,31,41, 0,0,35, 0,0,62, 63,0,0, 31,0,0, 63,63,63},
  {0,0,0, 32,20,31, 53,41,52, 42,53,63, 0,41,63, 0,20,42, 63,63,44, 41,41,13, 18,18,0, 0,24,35, 39,31,41, 0,0,35, 0,0,62, 63,0,0, 31,0,0, 63,63,63},
  {0,0,0, 0,31,31, 0,63,63, 33,33,63, 0,0,63, 0,0,34, 0,43,63, 0,30,41, 0,12,25, 8,30,44, 0,42,42, 0,0,35, 0,0,62, 0,63,0, 0,31,0, 63,63,63},
  {0,0,0, 63,0,31, 63,42,53, 63,25,26, 63,31,0, 31,15,0, 0,43,63, 0,30,41, 0,12,25, 41,21,22, 63,34,46, 0,0,35, 0,0,62, 0,63,63, 0,31,0, 63,63,63},
  {0,0,0, 18,18,18, 42,42,42, 50,50,61, 31,31,42, 12,12,23, 0,43,43, 0,30,30, 0,12,12, 0,20,15, 34,34,34, 0,0,35, 0,0,62, 0,63,63, 0,31,0, 63,63,63},
  {0,0,0, 18,18,18, 42,42,42, 50,50,61, 31,31,42, 12,12,23, 0,43,43, 0,30,30, 0,12,12, 36,18,21, 34,34,34, 0,0,35, 0,0,62, 0,63,63, 0,31,0, 63,63,63},
  {0,0,0, 0,24,0, 45,63,45, 33,51,63, 0,31,53, 0,20,33, 63,0,0, 36,0,0, 21,0,0, 22,22,22, 0,42,0, 0,0,35, 0,0,62, 0,63,0, 0,31,0, 63,63,63},
};
// Components run from 0 to 15 here, against 0 to 63 in VGAPalette. SetPalette passes each triple
// through EgaRegister, because an EGA register has just two bits per primary.
const std::uint8_t EGAPalette[8][48] = {
  {0,0,0, 5,5,7, 10,10,13, 10,13,13, 0,10,10, 0,5,5, 15,10,15, 10,5,10, 0,0,0, 0,6,7, 7,7,10, 0,0,8, 0,0,15, 0,0,0, 0,0,0, 15,15,15},
  {0,0,0, 5,5,7, 10,10,13, 10,13,13, 0,10,10, 0,5,5, 15,10,15, 10,4,10, 5,0,5, 0,6,7, 7,7,10, 0,0,8, 0,0,15, 15,0,0, 7,0,0, 15,15,15},
  {0,0,0, 8,5,7, 13,10,13, 10,13,15, 0,10,15, 0,5,10, 15,15,11, 10,10,4, 4,4,0, 0,6,8, 9,7,10, 0,0,8, 0,0,15, 15,0,0, 7,0,0, 15,15,15},
  {0,0,0, 0,7,7, 0,15,15, 8,8,15, 0,0,15, 0,0,8, 0,10,15, 0,7,10, 0,4,6, 2,7,11, 0,10,10, 0,0,8, 0,0,15, 0,15,0, 0,7,0, 15,15,15},
  {0,0,0, 15,0,7, 15,10,13, 15,6,6, 15,7,0, 7,4,0, 0,11,15, 0,7,10, 0,3,6, 10,5,5, 15,8,11, 0,0,8, 0,0,15, 0,15,15, 0,7,0, 15,15,15},
  {0,0,0, 4,4,4, 10,10,10, 12,12,15, 7,7,10, 3,3,6, 0,11,11, 0,7,7, 0,3,3, 0,5,4, 8,8,8, 0,0,9, 0,0,15, 0,15,15, 0,7,0, 15,15,15},
  {0,0,0, 4,4,4, 10,10,10, 12,12,15, 7,7,10, 3,3,6, 0,11,11, 0,7,7, 0,3,3, 9,4,5, 8,8,8, 0,0,9, 0,0,15, 0,15,15, 0,7,0, 15,15,15},
  {0,0,0, 0,6,0, 11,15,11, 8,13,15, 0,8,13, 0,5,8, 15,0,0, 9,0,0, 5,0,0, 5,5,5, 0,10,0, 0,0,9, 0,0,15, 0,15,0, 0,7,0, 15,15,15},
};
// clang-format on

namespace {

pc::Machine* g_machine = nullptr;
pc::Vga* g_vga = nullptr;
// Set by ConGraphAttach. While it is true, AttachedMachine keeps to the given machine and ignores
// the one bound in the shell.
bool g_explicit = false;

// Rounds toward minus infinity, where plain division rounds toward zero: -1 gives -1 and -9 gives
// -2. Together with Mod8 this keeps v = 8 * FloorDiv8(v) + Mod8(v) true for negative v, for
// example -1 = -8 + 7.
int FloorDiv8(int v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }
int Mod8(int v) { return v & 7; }

// The only clipping applied to plane access. It checks the plane's two ends and not the screen's
// edges, so a byte column left of 0 belongs to the end of the row above.
bool InPlane(long off) { return off >= 0 && off < static_cast<long>(kPlaneBytes); }

std::uint8_t At(const std::uint8_t* plane, long off) { return InPlane(off) ? plane[off] : 0; }

// The primitives write plane bytes through raw pointers, so the adapter has to be told separately
// that its picture changed.
void Changed() {
  if (pc::Vga* vga = AttachedVga()) vga->MarkChanged();
}

// Calls f(byte column, mask) for every byte a span of w pixels from x touches,
// left to right, with the edge masks.
template <class F>
void ForSpan(int x, int w, F&& f) {
  if (w <= 0) return;
  const int first = FloorDiv8(x);
  const std::uint8_t left = static_cast<std::uint8_t>(0xFF >> Mod8(x));
  // Bit 7 is the leftmost pixel. For x = 5, w = 10 the left mask is 0x07 and the right one 0xFE,
  // which makes 3 + 7 = 10 pixels in byte columns 0 and 1.
  const std::uint8_t right = static_cast<std::uint8_t>(~(0xFF >> Mod8(x + w)));
  const int n = FloorDiv8(x + w) - first;
  // Both ends fall in one byte, so the masks are intersected: x = 2, w = 3 gives 0x3F & 0xF8 =
  // 0x38, pixels 2 to 4.
  if (n == 0) {
    f(first, static_cast<std::uint8_t>(left & right));
    return;
  }
  f(first, left);
  for (int k = 1; k < n; ++k) f(first + k, std::uint8_t{0xFF});
  // A span that ends on a byte boundary has an empty right mask, and the byte after it must not be
  // touched.
  if (right != 0) f(first + n, right);
}

// The four planes of the bound adapter, looked up once per primitive.
struct Planes {
  std::uint8_t* p[4] = {nullptr, nullptr, nullptr, nullptr};
  Planes() {
    if (pc::Vga* vga = AttachedVga())
      for (int i = 0; i < 4; ++i) p[i] = vga->Plane(i);
  }
  explicit operator bool() const { return p[0] != nullptr; }
};

// The adapter's write mode 2 with a function select: every plane receives its
// bit of the colour, combined with the latched old byte under the mask.
void WriteColour(const Planes& planes, long off, std::uint8_t mask, std::uint8_t col, std::uint8_t func) {
  if (!planes || !InPlane(off) || mask == 0) return;
  for (int p = 0; p < 4; ++p) {
    std::uint8_t& b = planes.p[p][off];
    // Bit p of the colour goes to plane p, so colour 10 (binary 1010) sets the pixel in planes 1
    // and 3 and, when replacing, clears it in planes 0 and 2.
    const bool bit = (col >> p) & 1;
    // Bits 3 and 4 select the function, as in the adapter's own function select register. A set
    // colour bit leaves the plane alone under AND, a clear one under OR and XOR.
    switch (func & 0x18) {
      case F_AND:
        if (!bit) b = static_cast<std::uint8_t>(b & ~mask);
        break;
      case F_OR:
        if (bit) b = static_cast<std::uint8_t>(b | mask);
        break;
      case F_XOR:
        if (bit) b = static_cast<std::uint8_t>(b ^ mask);
        break;
      default:
        b = static_cast<std::uint8_t>((b & ~mask) | (bit ? mask : 0));
        break;
    }
  }
}

void FillBox(int x, int y, int w, int h, std::uint8_t col) {
  const Planes planes;
  for (int j = 0; j < h; ++j) {
    const long row = static_cast<long>(y + j) * kBytesPerRow;
    ForSpan(x, w, [&](int c, std::uint8_t m) { WriteColour(planes, row + c, m, col, F_REPLACE); });
  }
}

// Source byte k of a shifted stream: the first byte alone, then each 16-bit
// big-endian pair shifted right.
std::uint8_t Shifted(const std::uint8_t* src, int k, int s) {
  if (k == 0) return static_cast<std::uint8_t>(src[0] >> s);
  // With s = 3 the result is the last three bits of the previous byte followed by the first five
  // of this one. With s = 0 it is source byte k unchanged.
  return static_cast<std::uint8_t>(((src[k - 1] << 8) | src[k]) >> s);
}

void BlitBox(int x, int y, int w, int h, int srcRow, int srcCol, int bmpWide, const std::uint8_t* bitmap) {
  pc::Vga* vga = AttachedVga();
  if (!vga || !bitmap || w <= 0 || h <= 0) return;
  const int s = Mod8(x);
  const int first = FloorDiv8(x);
  // A bitmap row stores its four planes one after another, bmpWide bytes each. With bmpWide = 12,
  // row 2 of plane 1 starts at 2 * 48 + 12 = 108.
  const long stride = 4L * bmpWide;
  for (int j = 0; j < h; ++j) {
    const long row = static_cast<long>(y + j) * kBytesPerRow;
    for (int p = 0; p < 4; ++p) {
      const std::uint8_t* src = bitmap + (srcRow + j) * stride + p * bmpWide + srcCol;
      std::uint8_t* plane = vga->Plane(p);
      ForSpan(x, w, [&](int c, std::uint8_t m) {
        const long off = row + c;
        if (!InPlane(off)) return;
        // The source byte is counted from the first byte touched, so k = 0 is the box's left edge.
        // Shifted may bring in bits beyond the box, and the mask m keeps them off the screen.
        const std::uint8_t v = Shifted(src, c - first, s);
        plane[off] = static_cast<std::uint8_t>((plane[off] & ~m) | (v & m));
      });
    }
  }
}

// Eight pixels of a plane row starting at pixel position px (may be
// negative or run past the row: planar memory is linear).
std::uint8_t ReadBits(const std::uint8_t* plane, long rowOff, int px) {
  const long b = rowOff + FloorDiv8(px);
  const int sh = Mod8(px);
  // Two neighbouring bytes are joined so that eight pixels can start at any bit: with sh = 3 the
  // result is the last five bits of the first byte and the first three of the second. Bytes
  // outside the plane read as 0.
  const unsigned pair = (static_cast<unsigned>(At(plane, b)) << 8) | At(plane, b + 1);
  return static_cast<std::uint8_t>((pair << sh) >> 8);
}

// Source and target may overlap, so the order matters. Forward takes rows from the top and bytes
// from the left, which suits moves up or left; backward suits moves down or right. In the wrong
// order, source pixels would be overwritten before they are read.
void MoveBox(int sx, int sy, int w, int h, int dx, int dy, bool forward) {
  pc::Vga* vga = AttachedVga();
  if (!vga || w <= 0 || h <= 0) return;
  struct Byte {
    int col;
    std::uint8_t mask;
  };
  std::array<Byte, 96> bytes{};
  int count = 0;
  // The span is the same in each row, so it is worked out once. The cap of 720 pixels limits it to
  // 91 bytes when unaligned, which fits the array of 96.
  ForSpan(dx, std::min(w, 8 * 90), [&](int c, std::uint8_t m) { bytes[static_cast<std::size_t>(count++)] = {c, m}; });
  for (int p = 0; p < 4; ++p) {
    std::uint8_t* plane = vga->Plane(p);
    for (int jj = 0; jj < h; ++jj) {
      const int j = forward ? jj : h - 1 - jj;
      const long srcRow = static_cast<long>(sy + j) * kBytesPerRow;
      const long dstRow = static_cast<long>(dy + j) * kBytesPerRow;
      for (int kk = 0; kk < count; ++kk) {
        const Byte& b = bytes[static_cast<std::size_t>(forward ? kk : count - 1 - kk)];
        const long off = dstRow + b.col;
        if (!InPlane(off)) continue;
        // The source position that matches the first pixel of the target byte. With sx = 20 and dx
        // = 5, byte column 0 reads from pixel 15, which brings source pixel 20 to target pixel 5.
        const std::uint8_t v = ReadBits(plane, srcRow, sx + b.col * 8 - dx);
        plane[off] = static_cast<std::uint8_t>((plane[off] & ~b.mask) | (v & b.mask));
      }
    }
  }
}

// Copies whole bytes within each plane. The two strides differ because screen rows lie
// kBytesPerRow apart while saved rows are packed wb apart. A byte whose source or target is
// outside the plane is skipped.
void CopyBytes(long from, long fromStride, long to, long toStride, int wb, int h) {
  pc::Vga* vga = AttachedVga();
  if (!vga || wb <= 0 || h <= 0) return;
  for (int p = 0; p < 4; ++p) {
    std::uint8_t* plane = vga->Plane(p);
    for (int r = 0; r < h; ++r) {
      for (int b = 0; b < wb; ++b) {
        const long src = from + r * fromStride + b;
        const long dst = to + r * toStride + b;
        if (InPlane(src) && InPlane(dst)) plane[dst] = plane[src];
      }
    }
  }
}

}  // namespace

void ConGraphAttach(pc::Machine& machine) {
  g_machine = &machine;
  g_vga = machine.FindDevice<pc::Vga>();
  g_explicit = true;
}

void ConGraphAttach(pc::Machine& machine, pc::Vga& vga) {
  g_machine = &machine;
  g_vga = &vga;
  g_explicit = true;
}

// Clearing g_explicit also returns AttachedMachine to following the shell's machine.
void ConGraphDetach() {
  g_machine = nullptr;
  g_vga = nullptr;
  g_explicit = false;
}

void ResetConGraphState() {
  ConGraphDetach();
  ResMode = ResModeType::None;
  VideoSeg = 0;
  SaveBackOfs = kSaveBackStart;
  OldVideoMode = 3;
}

pc::Machine* AttachedMachine() {
  if (g_explicit) return g_machine;
  if (!shell::PcBound()) return nullptr;
  pc::Machine* m = &shell::Pc();
  // The device lookup is repeated only when the shell's machine is a different one from last time.
  if (m != g_machine) {
    g_machine = m;
    g_vga = m->FindDevice<pc::Vga>();
  }
  return g_machine;
}

pc::Vga* AttachedVga() {
  // Called for its effect: it refreshes g_vga when the shell has bound another machine.
  AttachedMachine();
  return g_vga;
}

std::uint8_t* VideoPlane(int p) {
  pc::Vga* vga = AttachedVga();
  return vga ? vga->Plane(p) : nullptr;
}

std::uint8_t GetPix(int x, int y) {
  pc::Vga* vga = AttachedVga();
  const long off = static_cast<long>(y) * kBytesPerRow + FloorDiv8(x);
  if (!vga || !InPlane(off)) return 0;
  // The leftmost pixel of a byte is bit 7. Each plane supplies one bit of the colour, plane 0 the
  // lowest. Outside the plane the function returns 0, which cannot be told apart from colour 0.
  const int bit = 7 - Mod8(x);
  std::uint8_t c = 0;
  for (int p = 0; p < 4; ++p) c = static_cast<std::uint8_t>(c | (((vga->Plane(p)[off] >> bit) & 1) << p));
  return c;
}

// ---- Mode and palette ------------------------------------------------------

namespace {

void Video(pc::VideoRegs& regs) {
  if (pc::Vga* vga = AttachedVga()) vga->VideoService(regs);
}

// The border is the attribute controller's overscan register, written
// through the ports with the palette address source bit set.
void SetBorderColour(std::uint8_t colour) {
  pc::Machine* m = AttachedMachine();
  if (!m) return;
  (void)m->ports().In(0x3DA);
  // The read of port 0x3DA resets the attribute controller's flip-flop, so this write is taken as
  // an index and the next as data. 0x31 is register 0x11, the overscan, plus bit 5, without which
  // the display would stay blanked.
  m->ports().Out(0x3C0, 0x31);
  m->ports().Out(0x3C0, colour);
}

}  // namespace

void CheckMode() {
  ResMode = ResModeType::None;
  pc::VideoRegs regs;
  regs.ax = 0x1A00;
  Video(regs);
  // The service returns 0x1A in AL if it knows this call. Otherwise the EGA information call is
  // tried: BL goes in as 0x10, and an unchanged BL means that no EGA answered. With no adapter
  // attached the registers stay as set, so ResMode ends as None.
  if (regs.al() == 0x1A) {
    switch (regs.bl()) {
      case 4: ResMode = ResModeType::EGAColor; break;
      case 5: ResMode = ResModeType::EGAMono; break;
      case 7: ResMode = ResModeType::VGAMono; break;
      case 8: ResMode = ResModeType::VGAColor; break;
      default: break;
    }
  } else {
    regs = pc::VideoRegs{};
    regs.ax = 0x1200;
    regs.bx = 0x0010;
    Video(regs);
    if (regs.bl() != 0x10) ResMode = regs.bh() == 0 ? ResModeType::EGAColor : ResModeType::EGAMono;
  }
  if (ResMode == ResModeType::EGAColor || ResMode == ResModeType::VGAMono || ResMode == ResModeType::VGAColor) {
    VideoSeg = 0xA000;
  }
}

void Init640350() {
  pc::VideoRegs regs;
  regs.ax = 0x0F00;
  Video(regs);
  // Records the current mode for RestoreOldMode before switching to mode 10h, 640 by 350 in 16
  // colours. A second call without a restore would record mode 10h itself.
  OldVideoMode = regs.al();
  regs = pc::VideoRegs{};
  regs.ax = 0x0010;
  Video(regs);
  Changed();
}

void RestoreOldMode() {
  pc::VideoRegs regs;
  // AH is 0, the set-mode function, and AL the recorded mode.
  regs.ax = OldVideoMode;
  Video(regs);
  SetBorderColour(0);
  Changed();
}

// The table holds the 16 palette registers followed by the border colour.
void SetEGAPal(const std::uint8_t* table17) {
  pc::VideoRegs regs;
  regs.ax = 0x1002;
  regs.table = table17;
  Video(regs);
}

void SetVGAPal(const std::uint8_t* table48) {
  // The palette registers do not all hold their own index after a mode set, so each is first
  // pointed at its colour register PalPos[i]. Then one call loads 16 triples from register 0 on.
  for (int i = 0; i < 16; ++i) {
    pc::VideoRegs regs;
    regs.ax = 0x1000;
    regs.bx = static_cast<std::uint16_t>((PalPos[static_cast<std::size_t>(i)] << 8) | i);
    Video(regs);
  }
  pc::VideoRegs regs;
  regs.ax = 0x1012;
  regs.bx = 0;
  regs.cx = 16;
  regs.table = table48;
  Video(regs);
}

namespace {

// An EGA palette register holds rgbRGB: two bits per primary (bits 2/1/0 the
// two-thirds intensity, bits 5/4/3 the one-third). The 4-bit components are
// rounded to the nearest of the four levels.
std::uint8_t EgaRegister(const std::uint8_t* rgb) {
  static constexpr int kHigh[3] = {2, 1, 0};
  static constexpr int kLow[3] = {5, 4, 3};
  int reg = 0;
  for (int c = 0; c < 3; ++c) {
    // Maps 0 to 15 onto levels 0 to 3 with rounding: 5 gives 22 / 15 = 1 and 10 gives 37 / 15 = 2.
    // The triple 10, 5, 10 thus sets bit 2 for red, bit 4 for green and bit 0 for blue, which is
    // 0x15.
    const int level = (rgb[c] * 3 + 7) / 15;
    if (level & 2) reg |= 1 << kHigh[c];
    if (level & 1) reg |= 1 << kLow[c];
  }
  return static_cast<std::uint8_t>(reg);
}

}  // namespace

void SetPalette(PaletteType p) {
  // Keeps the table index within 0 to 7 for whatever value is passed.
  const int index = p & 7;
  if (ResMode == ResModeType::VGAColor || ResMode == ResModeType::VGAMono) {
    SetVGAPal(VGAPalette[index]);
  } else if (ResMode == ResModeType::EGAColor) {
    std::uint8_t table[17];
    for (int i = 0; i < 16; ++i) table[i] = EgaRegister(&EGAPalette[index][i * 3]);
    table[16] = 9;
    SetEGAPal(table);
  }
  // The VGA path loads no border, so it is set here for both. In the other modes no palette is
  // loaded, yet the border is still written.
  SetBorderColour(9);
  Changed();
}

// ---- Pointer guard ---------------------------------------------------------

PointerGuard::PointerGuard(int x1, int x2, int y1, int y2) {
  int mx = 0;
  int my = 0;
  {
    if (pc::Machine* m = AttachedMachine()) m->cpu().DisableInterrupts();
    // The flag is inverted, not set, so guards must not nest: an inner one would lift the freeze
    // of the outer. Interrupts are off so that the flag and the position are taken as one step.
    MouseFreezed = static_cast<std::uint8_t>(~MouseFreezed);
    mx = MouseX;
    my = MouseY;
    if (pc::Machine* m = AttachedMachine()) m->cpu().EnableInterrupts();
  }
  if (!MouseActive) return;
  const auto inside = [&](int px, int py) { return px >= x1 && px <= x2 && py >= y1 && py <= y2; };
  // The tests are on single points, so callers widen their box by the Hide margins to catch a
  // pointer image that reaches in from outside. Both the current position and BufX, BufY count.
  if (inside(mx, my) || inside(BufX, BufY)) Hide_Mouse();
}

PointerGuard::~PointerGuard() {
  // The pointer is brought back or moved on while MouseFreezed is still inverted; the flag is
  // turned back last.
  if (MouseActive) {
    if (MouseHided) {
      Show_Mouse();
    } else {
      Move_Mouse();
    }
  }
  if (pc::Machine* m = AttachedMachine()) m->cpu().DisableInterrupts();
  MouseFreezed = static_cast<std::uint8_t>(~MouseFreezed);
  if (pc::Machine* m = AttachedMachine()) m->cpu().EnableInterrupts();
}

// ---- Lines, boxes, pixels --------------------------------------------------

void HoriDrawLine(int x, int y, int w, std::uint8_t col, std::uint8_t func) {
  PointerGuard guard(x - HideXLeft, x + w + HideXRight, y - HideYUpper, y + 2);
  const Planes planes;
  const long row = static_cast<long>(y) * kBytesPerRow;
  ForSpan(x, w, [&](int c, std::uint8_t m) { WriteColour(planes, row + c, m, col, func); });
  Changed();
}

void VertDrawLine(int x, int y, int h, std::uint8_t col, std::uint8_t func) {
  PointerGuard guard(x - HideXLeft, x + 18, y - HideYUpper + 1, y + h - 1);
  // x does not change down the line, so one mask serves all rows.
  const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> Mod8(x));
  const Planes planes;
  for (int j = 0; j < h; ++j) WriteColour(planes, static_cast<long>(y + j) * kBytesPerRow + FloorDiv8(x), mask, col, func);
  Changed();
}

void DrawFillBox(int x, int y, int w, int h, std::uint8_t col) {
  PointerGuard guard(x - HideXLeft, x + w + HideXRight, y - HideYUpper, y + h);
  FillBox(x, y, w, h, col);
  Changed();
}

void SetPix(int x, int y, std::uint8_t col) {
  PointerGuard guard(x - HideXLeft, x + 1, y - HideYUpper, y + 1);
  WriteColour(Planes(), static_cast<long>(y) * kBytesPerRow + FloorDiv8(x), static_cast<std::uint8_t>(0x80 >> Mod8(x)),
              col, F_REPLACE);
  Changed();
}

// ---- Off-screen copies -----------------------------------------------------

void CopyVideo2VBuf(int x, int y, int wb, int h, std::uint32_t ofs) {
  // Saves whole bytes, so x is rounded down to a byte boundary. The guard keeps the pointer's
  // image out of the saved copy. Changed is not called, as the visible picture stays the same.
  PointerGuard guard(x - HideXLeft, x + 8 * wb + HideXRight, y - HideYUpper, y + h);
  CopyBytes(static_cast<long>(y) * kBytesPerRow + FloorDiv8(x), kBytesPerRow, static_cast<long>(ofs), wb, wb, h);
}

void CopyVBuf2Video(int x, int y, int wb, int h, std::uint32_t ofs) {
  PointerGuard guard(x - HideXLeft, x + 8 * wb + HideXRight, y - HideYUpper, y + h);
  CopyBytes(static_cast<long>(ofs), wb, static_cast<long>(y) * kBytesPerRow + FloorDiv8(x), kBytesPerRow, wb, h);
  Changed();
}

void SaveScreenArea(int x, int y, int w, int h) {
  // The two extra bytes cover the division's remainder and an unaligned x: for x = 7, w = 15 the
  // last pixel is 21, in the third byte, and 15 / 8 + 2 = 3. RestoreScreenArea has to use the same
  // formula, or its rows would not line up.
  const int wb = w / 8 + 2;
  CopyVideo2VBuf(x, y, wb, h, SaveBackOfs);
  if (h > 0) SaveBackOfs += static_cast<std::uint32_t>(h * wb);
}

// Areas come back in reverse order of saving and with the same w and h, since the size taken off
// the stack is computed again from them. For w = 100, h = 10 it is 14 * 10 = 140 bytes per plane.
void RestoreScreenArea(int x, int y, int w, int h) {
  const int wb = w / 8 + 2;
  if (h <= 0) return;
  const auto size = static_cast<std::uint32_t>(h * wb);
  // An unbalanced restore would underflow the stack into the overhang band
  // and the screen; it is refused instead.
  if (size > SaveBackOfs - kSaveBackStart) return;
  SaveBackOfs -= size;
  CopyVBuf2Video(x, y, wb, h, SaveBackOfs);
}

// ---- Bitmaps ---------------------------------------------------------------

void SetBoxSprite(int x, int y, int w, int h, int srcRow, std::uint8_t srcCol, std::uint8_t bmpWide,
                  const std::uint8_t* bitmap) {
  PointerGuard guard(x - HideXLeft, x + w + HideXRight, y - HideYUpper, y + h);
  BlitBox(x, y, w, h, srcRow, srcCol, bmpWide, bitmap);
  Changed();
}

void SetSprite(int x, int y, int wb, int h, int imgRow, int maskRow, std::uint8_t imgCol, std::uint8_t maskCol,
               std::uint8_t bmpWide, const std::uint8_t* bitmap) {
  PointerGuard guard(x - HideXLeft, x + 8 * wb + HideXRight, y - HideYUpper, y + h);
  pc::Vga* vga = AttachedVga();
  if (!vga || !bitmap || wb < 0 || h <= 0) return;
  const int s = Mod8(x);
  const int first = FloorDiv8(x);
  const long stride = 4L * bmpWide;
  for (int j = 0; j < h; ++j) {
    const long row = static_cast<long>(y + j) * kBytesPerRow + first;
    for (int p = 0; p < 4; ++p) {
      const std::uint8_t* img = bitmap + (imgRow + j) * stride + p * bmpWide + imgCol;
      const std::uint8_t* msk = bitmap + (maskRow + j) * stride + p * bmpWide + maskCol;
      std::uint8_t* plane = vga->Plane(p);
      // Runs one byte past wb to place the pixels that the shift pushes out of the last byte.
      // Source byte wb takes part too, with its top 8 - s bits, so image and mask need a blank
      // byte there to leave the screen as it is.
      for (int k = 0; k <= wb; ++k) {
        const long off = row + k;
        if (!InPlane(off)) continue;
        // A set mask bit clears the screen pixel before the image is ORed in. Where both mask and
        // image are 0 the background shows through.
        plane[off] = static_cast<std::uint8_t>((plane[off] & ~Shifted(msk, k, s)) | Shifted(img, k, s));
      }
    }
  }
  Changed();
}

void SetDotSprite(int x, int y, std::uint8_t srcCol, const std::uint8_t* bitmap) {
  PointerGuard guard(x - HideXLeft, x + 26, y - HideYUpper, y + 8);
  BlitBox(x, y, 10, 8, 0, srcCol, 12, bitmap);
  Changed();
}

void DrawGFXPatternBox(int x, int y, int w, int h, const GFX_Type& pattern) {
  const int tw = pattern.Wide;
  const int th = pattern.Heigh;
  // A tile without area would never advance; such a pattern draws nothing.
  if (tw <= 0 || th <= 0 || pattern.GFX == GFX_None || pattern.GFX > kGfxSlots) return;
  const std::uint8_t* bitmap = GFX_Lib[pattern.GFX];
  const auto col = static_cast<std::uint8_t>(pattern.XPos & 0xFF);
  const auto bw = static_cast<std::uint8_t>(pattern.BmpWide & 0xFF);
  const int srcRow = pattern.Ypos;
  int cy = y;
  // Draws one row of tiles at cy, which it captures by reference and the loop below advances.
  // Tiles keep their full size and the last is cut: w = 100 with tiles of 32 gives three whole
  // ones and one of 4 pixels. SetBoxSprite guards the pointer, so no guard is held here.
  const auto band = [&](int rows) {
    int cx = x;
    int rest = w;
    while (rest >= tw) {
      SetBoxSprite(cx, cy, tw, rows, srcRow, col, bw, bitmap);
      cx += tw;
      rest -= tw;
    }
    if (rest > 0) SetBoxSprite(cx, cy, rest, rows, srcRow, col, bw, bitmap);
  };
  int rest = h;
  while (rest >= th) {
    band(th);
    cy += th;
    rest -= th;
  }
  if (rest > 0) band(rest);
}

// ---- Moves and scrolls -----------------------------------------------------

void MoveBoxUL(int sx, int sy, int w, int h, int dx, int dy) {
  // For moves up or left. The guarded box runs from the target's top left to the source's bottom
  // right, which encloses both only if dx <= sx and dy <= sy.
  PointerGuard guard(dx - 48, sx + w + 24, dy - HideYUpper, sy + h);
  MoveBox(sx, sy, w, h, dx, dy, true);
  Changed();
}

// The mirror case for moves down or right: the guarded box starts at the source and ends at the
// target.
void MoveBoxLR(int sx, int sy, int w, int h, int dx, int dy) {
  PointerGuard guard(sx - 48, dx + w + 24, sy - HideYUpper, dy + h);
  MoveBox(sx, sy, w, h, dx, dy, false);
  Changed();
}

// The whole box moves, so the n columns left of x are overwritten. For x = 100, w = 50, n = 8 it
// lands at 92, and the vacated columns 142 to 149 are filled with col.
void ScrollLeft(int x, int y, int w, int h, int n, std::uint8_t col) {
  MoveBoxUL(x, y, w, h, x - n, y);
  DrawFillBox(x - n + w, y, n, h, col);
}

// Overwrites n columns to the right of the box and fills the first n columns of its old place.
void ScrollRight(int x, int y, int w, int h, int n, std::uint8_t col) {
  MoveBoxLR(x, y, w, h, x + n, y);
  DrawFillBox(x, y, n, h, col);
}

// Overwrites the n rows above the box. For y = 40, h = 24, n = 8 it lands at 32 and rows 56 to 63
// are filled.
void ScrollUp(int x, int y, int w, int h, int n, std::uint8_t col) {
  MoveBoxUL(x, y, w, h, x, y - n);
  DrawFillBox(x, y + h - n, w, n, col);
}

// Moves downward, so it needs the backward copy of MoveBoxLR: with n less than h the target covers
// source rows that are still to be read.
void ScrollDown(int x, int y, int w, int h, int n, std::uint8_t col) {
  MoveBoxLR(x, y, w, h, x, y + n);
  DrawFillBox(x, y, w, n, col);
}

}  // namespace gui
