// EGA/VGA adapter: four bit planes of 64 KiB in software. The drawing
// primitives work on the planes byte by byte; the presenter converts them to
// RGB through the attribute palette and the DAC.
//
// Ports (mapped by MapPorts; a machine without a display decodes none, EGA
// types have no DAC ports):
//   3DAh / 3BAh  read   input status 1; resets the attribute flip-flop
//   3C0h         write  attribute index (bits 0-4) then data, alternating.
//                       Index bit 5 (palette address source, PAS) must be set
//                       for the picture to show; while it is set, writes to
//                       palette registers 00h-0Fh are ignored, as on the real
//                       adapter (the border register stays writable)
//   3C0h         read   the current index byte
//   3C1h         read   the attribute register selected by the index
//   3C7h         write  DAC read index        3C8h  write  DAC write index
//   3C9h         r/w    DAC data: red, green, blue (6 bits), then next index
//
// Attribute registers: 00h-0Fh palette (colour index -> 6-bit value),
// 10h mode control, 11h overscan (border), 12h colour plane enable,
// 13h pixel panning, 14h colour select. The sequencer and graphics
// controller are not decoded: drawing code writes the planes directly.
//
// BIOS video services (VideoService, INT 10h register conventions):
//   AX=1A00h        display combination: AL=1Ah, BL=active display code
//                   (8 VGA colour, 7 VGA mono), BH=0. Not supported on EGA
//                   and without a display: registers stay as they were.
//   AH=12h BL=10h   EGA information: BH=0 colour / 1 mono, BL=3 (256 KiB),
//                   CX=switch settings. Without a display BL stays 10h.
//   AH=0Fh          get mode: AL=mode, AH=80 columns, BH=page 0
//   AH=00h          set mode AL (bit 7: keep video memory): 03h/07h text,
//                   10h 640x350x16 (not on an EGA mono display), 0Fh mono
//                   graphics. Clears the planes and loads the default palette.
//   AX=1000h        set palette register BL to BH
//   AX=1001h        set border (overscan) to BH
//   AX=1002h        set the 16 palette registers and the border from 17
//                   bytes at ES:DX (`table`)
//   AX=1010h        set DAC register BX to DH, CH, CL (red, green, blue)
//   AX=1012h        set CX DAC registers from BX on from 3-byte triples at
//                   ES:DX (`table`); VGA only: an EGA has no DAC
// Services a display type lacks leave the registers unchanged.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc {

struct VideoRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const std::uint8_t* table = nullptr;  // ES:DX for the table services

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(cx); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Vga : public Device {
 public:
  static constexpr int kPlanes = 4;
  static constexpr int kPlaneBytes = 65536;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 350;
  static constexpr int kBytesPerLine = kWidth / 8;
  static constexpr int kVisibleBytes = kBytesPerLine * kHeight;

  static constexpr std::uint8_t kModeColorText = 0x03;
  static constexpr std::uint8_t kModeMonoText = 0x07;
  static constexpr std::uint8_t kModeMonoGraphics = 0x0F;
  static constexpr std::uint8_t kModeGraphics = 0x10;

  static constexpr std::uint8_t kAttrOverscan = 0x11;
  static constexpr std::uint8_t kAttrPas = 0x20;

  // With `cpu`, the services and the snapshot take the CPU lock themselves.
  explicit Vga(DisplayType display = DisplayType::kVgaColor, Cpu* cpu = nullptr);
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // Decodes the adapter's ports on `ports` until destruction.
  void MapPorts(PortBus& ports);

  // Plane p (0..3): bit 7 of byte (y * 80 + x / 8) is pixel x of line y.
  std::uint8_t* Plane(int plane) { return planes_[static_cast<std::size_t>(plane)].data(); }
  const std::uint8_t* Plane(int plane) const { return planes_[static_cast<std::size_t>(plane)].data(); }

  // Drawing code calls this after changing visible memory, so the presenter
  // redraws only when something changed.
  void MarkChanged() { ++changes_; }
  std::uint64_t ChangeCount() const { return changes_.load(); }
  // Moves on every change of mode, palette, DAC or border.
  std::uint64_t PaletteVersion() const { return palette_version_.load(); }

  DisplayType Display() const { return display_; }

  // INT 10h. Callers may hold the CPU lock or not.
  void VideoService(VideoRegs& regs);

  // The same services by name.
  std::uint8_t Mode() const { return mode_; }
  void SetMode(std::uint8_t mode);
  void SetPaletteRegister(int index, std::uint8_t value);
  void SetAllPaletteRegisters(const std::uint8_t table[17]);
  void SetDacBlock(int first, int count, const std::uint8_t* triples);
  void SetBorder(std::uint8_t value) { SetPaletteRegister(kAttrOverscan, value); }

  std::uint8_t AttributeRegister(int index) const { return attr_[static_cast<std::size_t>(index) & 0x1F]; }
  Rgb DacEntry(int index) const { return dac_[static_cast<std::size_t>(index) & 0xFF]; }
  bool GraphicsMode() const { return mode_ == kModeGraphics || mode_ == kModeMonoGraphics; }

  // Display colour of colour index 0..15 and of the border, as the monitor
  // shows it (DAC components expanded from 6 to 8 bits). Black everywhere in
  // text mode (the console is the terminal) and while PAS is clear.
  Rgb ColourOf(int colour_index) const;
  Rgb BorderColour() const;

  // What one refresh shows: the visible plane bytes and the colours, taken
  // together under the CPU lock, so an interrupt routine drawing the pointer
  // cannot be caught half way.
  struct Snapshot {
    std::array<std::array<std::uint8_t, kVisibleBytes>, kPlanes> planes{};
    std::array<Rgb, 16> colours{};
    Rgb border;
    std::uint64_t changes = 0;
    std::uint64_t palette_version = 0;
  };
  void TakeSnapshot(Snapshot& out) const;
  // 640 x 350 RGB, 3 bytes a pixel, row by row.
  static void Render(const Snapshot& snapshot, std::uint8_t* rgb);

 private:
  bool HasDac() const { return display_ == DisplayType::kVgaColor || display_ == DisplayType::kVgaMono; }
  bool Mono() const { return display_ == DisplayType::kVgaMono || display_ == DisplayType::kEgaMono; }
  Rgb Shown(std::uint8_t attribute_value) const;
  void LoadDefaultPalette();
  void PaletteChanged() { ++palette_version_; }

  std::uint8_t ReadPort(std::uint16_t port);
  void WritePort(std::uint16_t port, std::uint8_t value);

  DisplayType display_;
  Cpu* cpu_;
  std::array<std::array<std::uint8_t, kPlaneBytes>, kPlanes> planes_{};
  std::atomic<std::uint64_t> changes_{0};
  std::atomic<std::uint64_t> palette_version_{0};
  std::uint8_t mode_;
  std::array<std::uint8_t, 32> attr_{};
  std::array<Rgb, 256> dac_{};  // 6-bit components
  std::uint8_t attr_index_ = kAttrPas;
  bool attr_expect_data_ = false;
  std::uint8_t dac_read_index_ = 0, dac_write_index_ = 0;
  int dac_read_component_ = 0, dac_write_component_ = 0;
  Rgb dac_write_latch_;
  std::uint8_t status_toggle_ = 0;
  std::vector<PortBus::Claim> port_claims_;
};

}  // namespace pc
