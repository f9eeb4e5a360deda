/*
 * Keeps the palette, DAC and mode state of an emulated EGA/VGA adapter and turns its four bit
 * planes into RGB pixels. Changes arrive through VideoService, which unpacks the registers and
 * calls the named setters, or byte by byte through WritePort; both end in attr_ and dac_ and move
 * the palette version. ColourOf and BorderColour resolve those tables to displayed colours.
 * TakeSnapshot copies planes and resolved colours under the CPU lock, and Render works from that
 * copy alone, so converting a frame does not hold the lock.
 */
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr std::uint8_t kAttrModeControl = 0x10;
constexpr std::uint8_t kAttrPlaneEnable = 0x12;
constexpr std::uint8_t kAttrColourSelect = 0x14;
constexpr int kAttrRegisters = 0x15;

// The BIOS palette of the 16-colour modes: EGA colours 0-5, brown, 7, then
// the bright half of the 64-colour range.
constexpr std::array<std::uint8_t, 16> kDefaultPalette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                       0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The DAC's 6-bit levels shown at 8 bits: v * 255 / 63, so 63 is full white.
std::uint8_t Expand6(std::uint8_t v) { return static_cast<std::uint8_t>((v & 0x3F) * 255 / 63); }

// An EGA palette value rgbRGB: the upper-case bits give two thirds of a
// gun's intensity, the lower-case ones a third.
int EgaGun(std::uint8_t value, int high_bit, int low_bit) {
  // Yields 0 to 3. Brown, 0x14, has bits 2 and 4 set: red (bits 2, 5) gives 2, green (bits 1, 4)
  // gives 1, blue gives 0.
  return ((value >> high_bit) & 1) * 2 + ((value >> low_bit) & 1);
}

// Scoped CPU lock that does nothing for a null cpu. Copying is deleted because a second destructor
// would enable interrupts a second time.
class LockIf {
 public:
  explicit LockIf(Cpu* cpu) : cpu_(cpu) {
    if (cpu_) cpu_->DisableInterrupts();
  }
  ~LockIf() {
    if (cpu_) cpu_->EnableInterrupts();
  }
  LockIf(const LockIf&) = delete;
  LockIf& operator=(const LockIf&) = delete;

 private:
  Cpu* cpu_;
};

}  // namespace

Vga::Vga(DisplayType display, Cpu* cpu)
    : display_(display), cpu_(cpu), mode_(Mono() ? kModeMonoText : kModeColorText) {
  LoadDefaultPalette();
}

void Vga::MapPorts(PortBus& ports) {
  if (display_ == DisplayType::kNone) return;
  auto read = [this](std::uint16_t port) { return ReadPort(port); };
  auto write = [this](std::uint16_t port, std::uint8_t value) { WritePort(port, value); };
  port_claims_.push_back(ports.Map(0x3BA, 1, read, write));
  port_claims_.push_back(ports.Map(0x3C0, 2, read, write));
  if (HasDac()) port_claims_.push_back(ports.Map(0x3C7, 3, read, write));
  port_claims_.push_back(ports.Map(0x3DA, 1, read, write));
}

// Resets palette, DAC and the 3C0h flip-flop. mode_ must be set beforehand, since the mode control
// value depends on GraphicsMode().
void Vga::LoadDefaultPalette() {
  std::copy(kDefaultPalette.begin(), kDefaultPalette.end(), attr_.begin());
  attr_[kAttrModeControl] = GraphicsMode() ? 0x01 : 0x08;
  attr_[kAttrOverscan] = 0;
  attr_[kAttrPlaneEnable] = 0x0F;
  attr_[kAttrColourSelect] = 0;
  attr_index_ = kAttrPas;
  attr_expect_data_ = false;
  dac_.fill(Rgb{});
  // Entries 0-63 reproduce the EGA colours, so a palette value can serve directly as a DAC index.
  // A gun's 0-3 times 0x15 spans 0-63: value 0x14 becomes (42, 21, 0). Entries 64-255 stay black.
  for (int i = 0; i < 64; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    const Rgb ega{static_cast<std::uint8_t>(EgaGun(v, 2, 5) * 0x15), static_cast<std::uint8_t>(EgaGun(v, 1, 4) * 0x15),
                  static_cast<std::uint8_t>(EgaGun(v, 0, 3) * 0x15)};
    dac_[static_cast<std::size_t>(i)] = ega;
  }
  if (display_ == DisplayType::kVgaMono) {
    for (auto& entry : dac_) {
      // The weights add up to 100 and the 50 rounds to nearest: (42, 21, 0) gives (1260 + 1239 +
      // 50) / 100 = 25, and full white stays 63.
      const auto grey = static_cast<std::uint8_t>((entry.r * 30 + entry.g * 59 + entry.b * 11 + 50) / 100);
      entry = Rgb{grey, grey, grey};
    }
  }
  PaletteChanged();
}

// Bit 7 is stripped before the mode is checked: 0x90 selects mode 0x10 without clearing the
// planes. A mode the display lacks is dropped before anything changes.
void Vga::SetMode(std::uint8_t requested) {
  const std::uint8_t mode = requested & 0x7F;
  bool supported = false;
  switch (display_) {
    case DisplayType::kVgaColor:
    case DisplayType::kEgaColor:
      supported = mode == kModeColorText || mode == kModeGraphics || mode == kModeMonoText;
      break;
    case DisplayType::kVgaMono:
      supported = mode == kModeMonoText || mode == kModeMonoGraphics || mode == kModeGraphics;
      break;
    case DisplayType::kEgaMono:
      supported = mode == kModeMonoText || mode == kModeMonoGraphics;
      break;
    case DisplayType::kNone:
      break;
  }
  if (!supported) return;
  LockIf lock(cpu_);
  mode_ = mode;
  if (!(requested & 0x80)) {
    for (auto& plane : planes_) plane.fill(0);
  }
  LoadDefaultPalette();
  MarkChanged();
}

// An index out of range is ignored. Unlike a write through port 3C0h, this changes palette
// registers even while PAS is set, so the picture need not be blanked.
void Vga::SetPaletteRegister(int index, std::uint8_t value) {
  if (display_ == DisplayType::kNone || index < 0 || index >= kAttrRegisters) return;
  LockIf lock(cpu_);
  attr_[static_cast<std::size_t>(index)] = value;
  PaletteChanged();
}

void Vga::SetAllPaletteRegisters(const std::uint8_t table[17]) {
  if (display_ == DisplayType::kNone || !table) return;
  LockIf lock(cpu_);
  std::copy(table, table + 16, attr_.begin());
  attr_[kAttrOverscan] = table[16];
  PaletteChanged();
}

// Register numbers wrap at 256: first 250 with count 10 fills 250-255 and then 0-3. triples must
// hold 3 * count bytes. On a mono VGA the grey itself is stored, so DacEntry and reads of port
// 3C9h return it instead of the colour passed in.
void Vga::SetDacBlock(int first, int count, const std::uint8_t* triples) {
  if (!HasDac() || !triples) return;
  LockIf lock(cpu_);
  for (int i = 0; i < count; ++i) {
    Rgb entry{static_cast<std::uint8_t>(triples[3 * i] & 0x3F), static_cast<std::uint8_t>(triples[3 * i + 1] & 0x3F),
              static_cast<std::uint8_t>(triples[3 * i + 2] & 0x3F)};
    if (display_ == DisplayType::kVgaMono) {
      const auto grey = static_cast<std::uint8_t>((entry.r * 30 + entry.g * 59 + entry.b * 11 + 50) / 100);
      entry = Rgb{grey, grey, grey};
    }
    dac_[static_cast<std::size_t>((first + i) & 0xFF)] = entry;
  }
  PaletteChanged();
}

void Vga::VideoService(VideoRegs& regs) {
  if (display_ == DisplayType::kNone) return;
  switch (regs.ah()) {
    case 0x00:
      SetMode(regs.al());
      return;
    case 0x0F:
      regs.ax = static_cast<std::uint16_t>((80 << 8) | mode_);
      regs.bx &= 0x00FF;
      return;
    case 0x10:
      switch (regs.al()) {
        case 0x00:
          // SetPaletteRegister would accept indexes up to 14h; this check keeps the service to the
          // 16 palette registers.
          if (regs.bl() < 16) SetPaletteRegister(regs.bl(), regs.bh());
          return;
        case 0x01:
          SetBorder(regs.bh());
          return;
        case 0x02:
          SetAllPaletteRegisters(regs.table);
          return;
        case 0x10: {
          const std::uint8_t triple[3] = {regs.dh(), regs.ch(), regs.cl()};
          SetDacBlock(regs.bx, 1, triple);
          return;
        }
        case 0x12:
          SetDacBlock(regs.bx, regs.cx, regs.table);
          return;
        default:
          return;
      }
    case 0x12:
      if (regs.bl() == 0x10) {
        const bool mono = Mono();
        // BH carries the mono flag, so BX is 0103h on a mono display and 0003h on a colour one.
        regs.bx = static_cast<std::uint16_t>(((mono ? 1 : 0) << 8) | 0x03);
        regs.cx = mono ? 0x000B : 0x0009;
      }
      return;
    case 0x1A:
      if (regs.al() == 0x00 && HasDac()) {
        regs.ax = 0x001A;
        regs.bx = display_ == DisplayType::kVgaMono ? 0x0007 : 0x0008;
      }
      return;
    default:
      return;
  }
}

Rgb Vga::Shown(std::uint8_t value) const {
  switch (display_) {
    case DisplayType::kVgaColor:
    case DisplayType::kVgaMono: {
      const std::uint8_t select = attr_[kAttrColourSelect];
      // The colour select register supplies the upper index bits. With mode control bit 7 set it
      // gives four and the palette value keeps only four; otherwise it gives two and the value
      // keeps six. Value 0x14 with select 0x0C becomes 0xC4 in the first case and 0xD4 in the
      // second.
      const int index = (attr_[kAttrModeControl] & 0x80) ? ((value & 0x0F) | ((select & 0x0F) << 4))
                                                           : ((value & 0x3F) | ((select & 0x0C) << 4));
      const Rgb entry = dac_[static_cast<std::size_t>(index)];
      return Rgb{Expand6(entry.r), Expand6(entry.g), Expand6(entry.b)};
    }
    case DisplayType::kEgaColor:
      return Rgb{static_cast<std::uint8_t>(EgaGun(value, 2, 5) * 0x55),
                 static_cast<std::uint8_t>(EgaGun(value, 1, 4) * 0x55),
                 static_cast<std::uint8_t>(EgaGun(value, 0, 3) * 0x55)};
    case DisplayType::kEgaMono: {
      // Mono monitor: bit 3 switches the video on, bit 4 adds intensity.
      const auto level = static_cast<std::uint8_t>(((value >> 3) & 1) * 0xAA + ((value >> 4) & 1) * 0x55);
      return Rgb{level, level, level};
    }
    case DisplayType::kNone:
      break;
  }
  return Rgb{};
}

Rgb Vga::ColourOf(int colour_index) const {
  if (!GraphicsMode() || !(attr_index_ & kAttrPas)) return Rgb{};
  // A disabled plane counts as 0: with plane enable 0x07, colour 12 uses palette register 4.
  const int index = colour_index & attr_[kAttrPlaneEnable] & 0x0F;
  return Shown(attr_[static_cast<std::size_t>(index)]);
}

Rgb Vga::BorderColour() const {
  if (!(attr_index_ & kAttrPas)) return Rgb{};
  return Shown(attr_[kAttrOverscan]);
}

void Vga::TakeSnapshot(Snapshot& out) const {
  LockIf lock(cpu_);
  for (int p = 0; p < kPlanes; ++p) {
    std::memcpy(out.planes[static_cast<std::size_t>(p)].data(), Plane(p), kVisibleBytes);
  }
  for (int i = 0; i < 16; ++i) out.colours[static_cast<std::size_t>(i)] = ColourOf(i);
  out.border = BorderColour();
  out.changes = ChangeCount();
  out.palette_version = PaletteVersion();
}

namespace {

// Byte b spread so that bit 7 - i lands in bit 0 of byte i: four planes
// shifted by their number and OR-ed give eight colour indices at once.
struct SpreadTable {
  std::array<std::uint64_t, 256> v{};
  SpreadTable() {
    for (int b = 0; b < 256; ++b) {
      std::uint64_t spread = 0;
      for (int i = 0; i < 8; ++i) {
        // 0x81 becomes 0x0100000000000001: the leftmost pixel, bit 7, lands in byte 0 and the
        // rightmost in byte 7.
        if (b & (0x80 >> i)) spread |= std::uint64_t{1} << (8 * i);
      }
      v[static_cast<std::size_t>(b)] = spread;
    }
  }
};
const SpreadTable kSpread;

}  // namespace

void Vga::Render(const Snapshot& s, std::uint8_t* rgb) {
  for (std::size_t o = 0; o < static_cast<std::size_t>(kVisibleBytes); ++o) {
    // A spread byte holds at most bit 0, so shifts of up to 3 cannot reach a neighbouring pixel. A
    // pixel set in planes 0 and 2 gets index 5.
    const std::uint64_t indices = kSpread.v[s.planes[0][o]] | (kSpread.v[s.planes[1][o]] << 1) |
                                  (kSpread.v[s.planes[2][o]] << 2) | (kSpread.v[s.planes[3][o]] << 3);
    for (int i = 0; i < 8; ++i) {
      const Rgb c = s.colours[(indices >> (8 * i)) & 0x0F];
      rgb[0] = c.r;
      rgb[1] = c.g;
      rgb[2] = c.b;
      rgb += 3;
    }
  }
}

std::uint8_t Vga::ReadPort(std::uint16_t port) {
  switch (port) {
    case 0x3BA:
    case 0x3DA:
      // The next write to 3C0h is then taken as an index, whatever came before; a program reads
      // this port first to get a known state.
      attr_expect_data_ = false;
      // Retrace and display-enable bits change on every read, so a program
      // waiting for a retrace edge finds one.
      status_toggle_ ^= 0x09;
      return status_toggle_;
    case 0x3C0:
      return attr_index_;
    case 0x3C1:
      return attr_[attr_index_ & 0x1F];
    case 0x3C7:
      return 0;
    case 0x3C8:
      return dac_write_index_;
    case 0x3C9: {
      const Rgb entry = dac_[dac_read_index_];
      const std::uint8_t value = dac_read_component_ == 0 ? entry.r : dac_read_component_ == 1 ? entry.g : entry.b;
      // Three reads deliver one entry, then the 8-bit index moves on by itself and wraps from 255
      // to 0.
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        ++dac_read_index_;
      }
      return value;
    }
    default:
      return 0xFF;
  }
}

void Vga::WritePort(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C0:
      if (!attr_expect_data_) {
        // Compares with the old index byte, so it must come before the assignment. Toggling PAS
        // blanks or shows the picture, which counts as a palette change.
        if ((value ^ attr_index_) & kAttrPas) PaletteChanged();
        attr_index_ = value & 0x3F;
        attr_expect_data_ = true;
      } else {
        // Cleared before the checks below, so an ignored data byte still completes the pair and
        // the next write is an index again.
        attr_expect_data_ = false;
        const int index = attr_index_ & 0x1F;
        if (index >= kAttrRegisters) return;
        if (index < 16 && (attr_index_ & kAttrPas)) return;
        attr_[static_cast<std::size_t>(index)] = value;
        PaletteChanged();
      }
      return;
    case 0x3C7:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      return;
    case 0x3C8:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      return;
    case 0x3C9: {
      const std::uint8_t v = value & 0x3F;
      // Components wait in the latch until blue arrives, so a half-written colour never reaches
      // dac_. After index 5, the bytes 63, 0, 0 set entry 5 to red on a colour VGA and leave the
      // index at 6. Writing 3C8h in between drops a partial triple.
      if (dac_write_component_ == 0) dac_write_latch_.r = v;
      if (dac_write_component_ == 1) dac_write_latch_.g = v;
      if (dac_write_component_ == 2) dac_write_latch_.b = v;
      if (++dac_write_component_ == 3) {
        dac_write_component_ = 0;
        const std::uint8_t triple[3] = {dac_write_latch_.r, dac_write_latch_.g, dac_write_latch_.b};
        SetDacBlock(dac_write_index_, 1, triple);
        ++dac_write_index_;
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace pc
