/*
 * Exercises the video adapter through BIOS service calls, I/O ports and direct plane access, and
 * checks the resulting registers, colours and rendered pixels. The plane bits of a pixel choose a
 * palette register; its value selects a DAC entry on a VGA and is itself the colour on an EGA.
 * Several tests load an identity palette so that only the DAC matters. Tests that touch ports
 * build a whole Machine, while the others create a bare Vga and reach it with Call or its methods.
 */
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

// The adapter classification programs do with the two BIOS calls, as an
// independent reading of the answers.
enum class Found { kNone, kEgaMono, kEgaColor, kVgaMono, kVgaColor };

// Asks for the display combination first and falls back on the EGA information call when AL does
// not come back as 1Ah. With no display both calls leave their registers alone: AL stays 0, BL
// stays 10h, and the result is kNone.
Found Classify(Vga& vga) {
  VideoRegs combo;
  combo.ax = 0x1A00;
  vga.VideoService(combo);
  if (combo.al() == 0x1A) {
    switch (combo.bl()) {
      case 4: return Found::kEgaColor;
      case 5: return Found::kEgaMono;
      case 7: return Found::kVgaMono;
      case 8: return Found::kVgaColor;
      default: return Found::kNone;
    }
  }
  VideoRegs info;
  info.ax = 0x1200;
  info.bx = 0x0010;
  vga.VideoService(info);
  // BL went in as 10h, so finding it unchanged means that no adapter answered.
  if (info.bl() == 0x10) return Found::kNone;
  return info.bh() == 0 ? Found::kEgaColor : Found::kEgaMono;
}

VideoRegs Call(Vga& vga, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
               const std::uint8_t* table = nullptr) {
  VideoRegs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.table = table;
  vga.VideoService(r);
  return r;
}

// The leftmost pixel is the top bit of its byte: x 8 is bit 80h of byte 1, and x 639 is bit 01h of
// byte 79. Bits absent from the colour are cleared, so an earlier colour does not mix in.
void SetPixel(Vga& vga, int x, int y, int colour) {
  const int offset = y * Vga::kBytesPerLine + x / 8;
  const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < Vga::kPlanes; ++p) {
    if (colour & (1 << p)) vga.Plane(p)[offset] |= bit;
    else vga.Plane(p)[offset] &= static_cast<std::uint8_t>(~bit);
  }
}

MachineConfig WithDisplay(DisplayType display) {
  MachineConfig config = MachineConfig::Defaults();
  config.display = display;
  return config;
}

constexpr std::array<std::uint8_t, 17> kIdentity{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

TEST(VgaBios, EachDisplayTypeIsClassifiedAsItIs) {
  const struct {
    DisplayType display;
    Found found;
  } cases[] = {
      {DisplayType::kVgaColor, Found::kVgaColor}, {DisplayType::kVgaMono, Found::kVgaMono},
      {DisplayType::kEgaColor, Found::kEgaColor}, {DisplayType::kEgaMono, Found::kEgaMono},
      {DisplayType::kNone, Found::kNone},
  };
  for (const auto& c : cases) {
    auto vga = std::make_unique<Vga>(c.display);
    EXPECT_EQ(Classify(*vga), c.found) << static_cast<int>(c.display);
  }
}

TEST(VgaBios, ModeSetClearsMemoryUnlessAskedToKeepIt) {
  auto vga = std::make_unique<Vga>();
  EXPECT_EQ(Call(*vga, 0x0F00).al(), Vga::kModeColorText);
  // Marks both ends of each plane. The picture itself needs only 80 * 350 = 28000 bytes, so a
  // clear that stopped there would leave the last byte behind.
  for (int p = 0; p < Vga::kPlanes; ++p) vga->Plane(p)[0] = vga->Plane(p)[65535] = 0xA5;
  const auto changes = vga->ChangeCount();

  Call(*vga, 0x0010);
  const VideoRegs mode = Call(*vga, 0x0F00);
  EXPECT_EQ(mode.al(), Vga::kModeGraphics);
  EXPECT_EQ(mode.ah(), 80);
  for (int p = 0; p < Vga::kPlanes; ++p) {
    EXPECT_EQ(vga->Plane(p)[0], 0) << p;
    EXPECT_EQ(vga->Plane(p)[65535], 0) << p;
  }
  EXPECT_GT(vga->ChangeCount(), changes);

  vga->Plane(2)[100] = 0x3C;
  Call(*vga, 0x0090);  // bit 7: keep video memory
  EXPECT_EQ(vga->Plane(2)[100], 0x3C);

  Call(*vga, 0x0003);
  EXPECT_EQ(Call(*vga, 0x0F00).al(), Vga::kModeColorText);
  EXPECT_EQ(vga->Plane(2)[100], 0);
}

TEST(VgaBios, DacComponentsAreExpandedFromSixToEightBits) {
  auto vga = std::make_unique<Vga>();
  vga->SetMode(Vga::kModeGraphics);
  Call(*vga, 0x1002, 0, 0, kIdentity.data());
  // Six-bit values and their v * 255 / 63 expansion.
  const std::array<std::uint8_t, 6> six{0, 1, 31, 32, 62, 63};
  // The division drops the fraction: 31 * 255 / 63 is a little over 125 and gives 125, while 63
  // gives exactly 255.
  const std::array<std::uint8_t, 6> eight{0, 4, 125, 129, 250, 255};
  std::vector<std::uint8_t> triples;
  for (std::size_t i = 0; i < six.size(); ++i) {
    // Rotating the list by one per entry puts each value once in red, once in green and once in
    // blue, so swapped components would show.
    triples.insert(triples.end(), {six[i], six[(i + 1) % 6], six[(i + 2) % 6]});
  }
  Call(*vga, 0x1012, 0, static_cast<std::uint16_t>(six.size()), triples.data());
  for (std::size_t i = 0; i < six.size(); ++i) {
    EXPECT_EQ(vga->ColourOf(static_cast<int>(i)), (Rgb{eight[i], eight[(i + 1) % 6], eight[(i + 2) % 6]})) << i;
  }
  // The DAC keeps six bits of whatever it is given.
  const std::uint8_t wide[3] = {0xFF, 0x40, 0x7F};
  // FFh becomes 63 but 40h becomes 0, so the upper bits are cut off and the value is not limited
  // to 63.
  Call(*vga, 0x1012, 15, 1, wide);
  EXPECT_EQ(vga->DacEntry(15), (Rgb{63, 0, 63}));
}

TEST(VgaBios, PaletteRegistersChooseTheDacEntry) {
  auto vga = std::make_unique<Vga>();
  vga->SetMode(Vga::kModeGraphics);
  const std::uint8_t red[3] = {63, 0, 0};
  Call(*vga, 0x1012, 40, 1, red);
  // BL names the palette register and BH its new value, 28h = 40.
  Call(*vga, 0x1000, 0x2803);  // colour 3 -> DAC 40
  EXPECT_EQ(vga->ColourOf(3), (Rgb{255, 0, 0}));
  // The mode's default palette is the EGA one: colour 6 is brown.
  EXPECT_EQ(vga->ColourOf(6), (Rgb{170, 85, 0}));
}

TEST(VgaPorts, BorderGoesThroughTheAttributeFlipFlop) {
  Machine machine(MachineConfig::Defaults(), ClockMode::kSimulated);
  Vga& vga = *machine.FindDevice<Vga>();
  vga.SetMode(Vga::kModeGraphics);
  vga.SetAllPaletteRegisters(kIdentity.data());
  PortBus& ports = machine.ports();

  // A stray index write leaves the flip-flop on "data"; reading 3DAh resets it.
  ports.Out(0x3C0, 0x33);
  // Port 3C0h takes index and data in turn. Without this read, the 31h below would be stored as
  // data and the 9 taken as an index.
  ports.In(0x3DA);
  // 31h is the overscan index 11h with bit 5 (PAS) set, which keeps the picture on while the
  // border changes.
  ports.Out(0x3C0, 0x31);
  ports.Out(0x3C0, 9);
  EXPECT_EQ(vga.AttributeRegister(Vga::kAttrOverscan), 9);
  EXPECT_EQ(vga.BorderColour(), vga.ColourOf(9));
  EXPECT_EQ(ports.In(0x3C1), 9);
  // The comparison with colour 9 would also hold if both were black.
  EXPECT_NE(vga.BorderColour(), Rgb{});

  ports.In(0x3DA);
  ports.Out(0x3C0, 0x31);
  ports.Out(0x3C0, 0);
  EXPECT_EQ(vga.BorderColour(), Rgb{});
}

TEST(VgaPorts, PaletteRegistersWriteOnlyWithPasClearAndThePictureIsBlankMeanwhile) {
  Machine machine(MachineConfig::Defaults(), ClockMode::kSimulated);
  Vga& vga = *machine.FindDevice<Vga>();
  vga.SetMode(Vga::kModeGraphics);
  PortBus& ports = machine.ports();
  // Read in advance, because every colour reads as black while PAS is clear.
  const Rgb white = vga.ColourOf(15);

  ports.In(0x3DA);
  ports.Out(0x3C0, 0x22);  // palette 2 with PAS set: locked
  ports.Out(0x3C0, 0x3F);
  EXPECT_EQ(vga.AttributeRegister(2), 0x02);

  ports.In(0x3DA);
  ports.Out(0x3C0, 0x02);  // PAS clear: writable, screen blanked
  ports.Out(0x3C0, 0x3F);
  EXPECT_EQ(vga.AttributeRegister(2), 0x3F);
  EXPECT_EQ(vga.ColourOf(15), Rgb{});

  // The data write has turned the flip-flop back to index, so no read of 3DAh is needed before PAS
  // is set again.
  ports.Out(0x3C0, 0x20);
  // Register 2 kept the 3Fh written during the blanking and now gives the same white as default
  // colour 15.
  EXPECT_EQ(vga.ColourOf(2), white);
}

TEST(VgaPorts, DacPortsWriteAndReadTriples) {
  Machine machine(MachineConfig::Defaults(), ClockMode::kSimulated);
  Vga& vga = *machine.FindDevice<Vga>();
  PortBus& ports = machine.ports();
  ports.Out(0x3C8, 7);
  // The index moves on after each third byte, so six writes fill entries 7 and 8.
  for (const std::uint8_t v : {1, 2, 3, 4, 5, 6}) ports.Out(0x3C9, v);
  EXPECT_EQ(vga.DacEntry(7), (Rgb{1, 2, 3}));
  EXPECT_EQ(vga.DacEntry(8), (Rgb{4, 5, 6}));
  // Reading starts from an index set through its own port, 3C7h, and advances in the same way.
  ports.Out(0x3C7, 8);
  EXPECT_EQ(ports.In(0x3C9), 4);
  EXPECT_EQ(ports.In(0x3C9), 5);
  EXPECT_EQ(ports.In(0x3C9), 6);
}

TEST(VgaDisplays, EgaMonoHasNoColourPaletteAndNoColourMode) {
  Machine machine(WithDisplay(DisplayType::kEgaMono), ClockMode::kSimulated);
  Vga& vga = *machine.FindDevice<Vga>();
  EXPECT_EQ(Call(vga, 0x0F00).al(), Vga::kModeMonoText);
  Call(vga, 0x0010);
  EXPECT_EQ(Call(vga, 0x0F00).al(), Vga::kModeMonoText) << "mode 10h needs a colour display";
  EXPECT_EQ(machine.ports().In(0x3C9), 0xFF) << "no DAC ports on an EGA";

  Call(vga, 0x000F);
  // Kept for comparison: on this display the DAC block call must leave the entry as it was.
  const Rgb before = vga.DacEntry(1);
  const std::uint8_t red[3] = {63, 0, 0};
  Call(vga, 0x1012, 1, 1, red);
  EXPECT_EQ(vga.DacEntry(1), before);
  // Whatever the palette registers hold, a mono monitor shows grey levels.
  std::array<std::uint8_t, 17> table{};
  // Runs from 03h to 3Fh. The two lowest bits are set in every value and must not tint the grey,
  // which depends on bits 3 (video) and 4 (intensity).
  for (int i = 0; i < 16; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 4 + 3);
  Call(vga, 0x1002, 0, 0, table.data());
  for (int i = 0; i < 16; ++i) {
    const Rgb c = vga.ColourOf(i);
    EXPECT_TRUE(c.r == c.g && c.g == c.b) << i;
  }
  EXPECT_EQ(vga.ColourOf(2), (Rgb{0xAA, 0xAA, 0xAA}));  // value 0Bh: video bit
  EXPECT_EQ(vga.ColourOf(6), (Rgb{0xFF, 0xFF, 0xFF}));  // value 1Bh: video + intensity
}

TEST(VgaDisplays, EgaColourShowsPaletteValuesAsRgbRgb) {
  auto vga = std::make_unique<Vga>(DisplayType::kEgaColor);
  vga->SetMode(Vga::kModeGraphics);
  // Bits 0 to 2 add AAh to blue, green and red, and bits 3 to 5 add 55h in the same order. So 04h
  // is red AAh, 24h is red AAh + 55h = FFh, and 12h is full green.
  const std::array<std::uint8_t, 17> table{0x00, 0x04, 0x24, 0x3F, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
  Call(*vga, 0x1002, 0, 0, table.data());
  EXPECT_EQ(vga->ColourOf(1), (Rgb{0xAA, 0x00, 0x00}));
  EXPECT_EQ(vga->ColourOf(2), (Rgb{0xFF, 0x00, 0x00}));
  EXPECT_EQ(vga->ColourOf(3), (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(vga->ColourOf(4), (Rgb{0x00, 0xFF, 0x00}));
  EXPECT_EQ(vga->BorderColour(), (Rgb{0x00, 0x00, 0xAA}));
}

TEST(VgaDisplays, VgaMonoSumsColoursToGrey) {
  auto vga = std::make_unique<Vga>(DisplayType::kVgaMono);
  vga->SetMode(Vga::kModeGraphics);
  Call(*vga, 0x1002, 0, 0, kIdentity.data());
  const std::uint8_t green[3] = {0, 63, 0};
  Call(*vga, 0x1012, 5, 1, green);
  // The grey is found in the DAC entry itself, so the conversion does not wait for ColourOf.
  EXPECT_EQ(vga->DacEntry(5), (Rgb{37, 37, 37}));  // 59 % of 63
}

TEST(VgaDisplays, NoDisplayAnswersNothing) {
  Machine machine(WithDisplay(DisplayType::kNone), ClockMode::kSimulated);
  Vga& vga = *machine.FindDevice<Vga>();
  EXPECT_EQ(machine.ports().In(0x3DA), 0xFF);
  // Nonzero BX and CX make it visible that the call returns its registers untouched.
  const VideoRegs r = Call(vga, 0x0F00, 0x1234, 0x5678);
  EXPECT_EQ(r.ax, 0x0F00);
  EXPECT_EQ(r.bx, 0x1234);
  EXPECT_EQ(r.cx, 0x5678);
}

TEST(VgaRender, PixelsComposeTheirIndexFromTheFourPlanes) {
  auto vga = std::make_unique<Vga>();
  vga->SetMode(Vga::kModeGraphics);
  Call(*vga, 0x1002, 0, 0, kIdentity.data());
  std::vector<std::uint8_t> triples;
  // Red differs from entry to entry, so a pixel composed from the wrong planes gets a different
  // colour.
  for (int i = 0; i < 16; ++i) triples.insert(triples.end(), {static_cast<std::uint8_t>(i * 4), 0, 63});
  Call(*vga, 0x1012, 0, 16, triples.data());
  const struct {
    int x, y, colour;
  } pixels[] = {{0, 0, 1}, {7, 0, 2}, {8, 0, 4}, {639, 0, 8}, {3, 200, 15}, {639, 349, 9}};
  // Colours 1, 2, 4 and 8 test one plane each, and 15 and 9 test combinations. The positions cover
  // both ends of a byte, the start of the next one and the picture's last pixel.
  for (const auto& p : pixels) SetPixel(*vga, p.x, p.y, p.colour);
  auto snapshot = std::make_unique<Vga::Snapshot>();
  // Render is given only the snapshot, so pixels and palette must be set before it is taken.
  vga->TakeSnapshot(*snapshot);
  std::vector<std::uint8_t> rgb(Vga::kWidth * Vga::kHeight * 3);
  Vga::Render(*snapshot, rgb.data());
  auto at = [&](int x, int y) {
    const std::size_t o = (static_cast<std::size_t>(y) * Vga::kWidth + static_cast<std::size_t>(x)) * 3;
    return Rgb{rgb[o], rgb[o + 1], rgb[o + 2]};
  };
  for (const auto& p : pixels) EXPECT_EQ(at(p.x, p.y), vga->ColourOf(p.colour)) << p.x << "," << p.y;
  // Neighbours of drawn pixels must stay background, which shows that single bits were drawn and
  // not whole bytes.
  EXPECT_EQ(at(1, 0), vga->ColourOf(0));
  EXPECT_EQ(at(638, 349), vga->ColourOf(0));
  // If the loaded colours were all alike, the comparisons above would prove nothing.
  EXPECT_NE(vga->ColourOf(1), vga->ColourOf(2));
}

TEST(VgaRender, TextModeShowsBlack) {
  auto vga = std::make_unique<Vga>();
  vga->Plane(0)[0] = 0xFF;
  // No mode has been set here: a new adapter starts in text mode, where all sixteen colours read
  // as black.
  EXPECT_FALSE(vga->GraphicsMode());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga->ColourOf(i), Rgb{}) << i;
}

}  // namespace
}  // namespace pc
