/*
 * Checks the planar drawing routines pixel by pixel, and the display detection and palette loading
 * through the emulated adapter's registers. A drawing test scrambles the screen, takes a snapshot,
 * makes its calls and hands ExpectScreen a rule that gives each pixel's wanted colour from its
 * position and old colour. Stray writes therefore fail as surely as missing ones. The snapshot has
 * to be taken after the scramble and before the call, since it is the only record of the old
 * colours. The palette test builds a machine of its own for each display type instead of using the
 * fixture.
 */
#include "gui/congraph.h"

#include "gui_fixture.h"

namespace gui {
namespace {

using ConGraph = GuiTest;

// Every pixel of the visible screen and the overhang band must equal the
// snapshot except where `changed` says otherwise.
template <class F>
void ExpectScreen(const GuiTest::Snapshot& before, F&& expected, const char* what) {
  int bad = 0;
  // Rows 350 to 381 lie below the 350 visible ones, so a routine that runs past the bottom edge is
  // caught too. Both loops stop at five mismatches, or one wrong routine could report up to 640 x
  // 382 pixels.
  for (int y = 0; y < 382 && bad < 5; ++y)
    for (int x = 0; x < 640 && bad < 5; ++x) {
      // The rule is given the colour from the snapshot, not the current one, so returning `old`
      // means the pixel must be untouched.
      const int want = expected(x, y, GuiTest::PixelOf(before, x, y));
      if (GetPix(x, y) != want) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << int(GetPix(x, y)) << ", expected " << want;
        ++bad;
      }
    }
}

// The cases cover the ways a span can lie on the eight-pixel bytes. x=5 w=2 stays inside one byte
// and x=7 w=2 straddles two. x=6 w=20 covers pixels 6 to 25: the last two of byte 0, all of bytes
// 1 and 2, and the first two of byte 3. Width 0 must draw nothing.
TEST_F(ConGraph, HorizontalSpansChangeExactlyTheirPixels) {
  struct Case {
    int x, w;
  } cases[] = {{0, 8}, {0, 0}, {5, 2}, {3, 1}, {7, 2}, {6, 20}, {632, 8}, {1, 638}, {8, 16}, {13, 3}};
  for (const Case& c : cases) {
    Scramble(static_cast<std::uint32_t>(c.x * 31 + c.w));
    const Snapshot before = Snap();
    HoriDrawLine(c.x, 10, c.w, 13, F_REPLACE);
    ExpectScreen(before, [&](int x, int y, int old) { return (y == 10 && x >= c.x && x < c.x + c.w) ? 13 : old; },
                 ("HoriDrawLine x=" + std::to_string(c.x) + " w=" + std::to_string(c.w)).c_str());
  }
}

// With old colour 3 and drawing colour 5, replace gives 5, AND gives 1, OR gives 7 and XOR gives
// 6.
TEST_F(ConGraph, WriteFunctionsCombineWithTheOldColour) {
  struct Case {
    std::uint8_t func;
    int (*result)(int old, int col);
  } cases[] = {{F_REPLACE, [](int, int col) { return col; }},
               {F_AND, [](int old, int col) { return old & col; }},
               {F_OR, [](int old, int col) { return old | col; }},
               {F_XOR, [](int old, int col) { return old ^ col; }}};
  for (const Case& c : cases) {
    for (std::uint8_t col : {std::uint8_t{0x5}, std::uint8_t{0xA}, std::uint8_t{0xF}}) {
      Scramble(col + c.func);
      const Snapshot before = Snap();
      HoriDrawLine(3, 20, 30, col, c.func);
      VertDrawLine(100, 30, 7, col, c.func);
      ExpectScreen(before,
                   [&](int x, int y, int old) {
                     // The two lines share no pixel, so the function is applied once per pixel.
                     // Where they crossed, a second XOR would bring the old colour back and this
                     // rule would no longer hold.
                     const bool hit = (y == 20 && x >= 3 && x < 33) || (x == 100 && y >= 30 && y < 37);
                     return hit ? c.result(old, col) : old;
                   },
                   "write function");
    }
  }
}

// The 639-wide box must leave column 639 alone, and the one at (630, 345) ends exactly in the
// corner pixel (639, 349). A zero width or height makes the expected rectangle empty, so nothing
// may change.
TEST_F(ConGraph, BoxesPixelsAndZeroSizes) {
  struct Case {
    int x, y, w, h;
  } cases[] = {{5, 3, 2, 4}, {0, 0, 639, 350}, {17, 40, 0, 9}, {17, 40, 9, 0}, {630, 345, 10, 5}, {7, 7, 1, 1}};
  for (const Case& c : cases) {
    Scramble(static_cast<std::uint32_t>(c.x + 7 * c.w));
    const Snapshot before = Snap();
    DrawFillBox(c.x, c.y, c.w, c.h, 9);
    ExpectScreen(before,
                 [&](int x, int y, int old) {
                   return (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) ? 9 : old;
                 },
                 ("DrawFillBox " + std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" +
                  std::to_string(c.h))
                     .c_str());
  }
  Scramble();
  const Snapshot before = Snap();
  SetPix(333, 222, 6);
  // A line of height 0 must add nothing, so the single pixel above remains the only difference.
  VertDrawLine(50, 60, 0, 1, F_REPLACE);
  ExpectScreen(before, [](int x, int y, int old) { return (x == 333 && y == 222) ? 6 : old; }, "SetPix");
}

// The mask keeps colours within the four planes. The x / 7 term matters: 3 * 16 is 0 modulo 16, so
// without it a source read 16 pixels off would look the same and pass.
std::uint8_t Stripes(int x, int y) { return static_cast<std::uint8_t>((x * 3 + y * 5 + x / 7) & 15); }

TEST_F(ConGraph, BoxSpriteShowsTheSourceBlockAtEveryShift) {
  // The bitmap is 6 bytes, or 48 pixels, wide and 20 rows high. The source column counts bytes:
  // srcCol 1 with w 33 reads pixels 8 to 40. The case at x=255 reads from the last byte column and
  // the last row.
  const auto bitmap = MakeBitmap(6, 20, &Stripes);
  struct Case {
    int x, w, srcCol, srcRow, h;
  } cases[] = {{3, 12, 0, 0, 5}, {8, 16, 1, 2, 3}, {101, 33, 1, 4, 10}, {255, 1, 5, 19, 1}, {66, 40, 0, 0, 7},
               {71, 9, 2, 1, 2}, {632, 8, 3, 0, 4}, {20, 5, 0, 0, 0}};
  for (const Case& c : cases) {
    Scramble(static_cast<std::uint32_t>(c.x));
    const Snapshot before = Snap();
    // The call takes the source row before the source column, the reverse of the order in Case.
    SetBoxSprite(c.x, 50, c.w, c.h, c.srcRow, static_cast<std::uint8_t>(c.srcCol), 6, bitmap.data());
    ExpectScreen(before,
                 [&](int x, int y, int old) {
                   if (x < c.x || x >= c.x + c.w || y < 50 || y >= 50 + c.h) return old;
                   return int(BitmapPixel(bitmap.data(), 6, 8 * c.srcCol + (x - c.x), c.srcRow + (y - 50)));
                 },
                 ("SetBoxSprite x=" + std::to_string(c.x)).c_str());
  }
}

TEST_F(ConGraph, DotSpriteIsTenByEightFromRowZero) {
  const auto bitmap = MakeBitmap(12, 8, &Stripes);
  for (int x : {43, 51, 100}) {
    Scramble(static_cast<std::uint32_t>(x));
    const Snapshot before = Snap();
    // The 4 is a byte column, so the ten source pixels begin at pixel 32 of the 96-pixel bitmap.
    SetDotSprite(x, 313, 4, bitmap.data());
    ExpectScreen(before,
                 [&](int px, int py, int old) {
                   if (px < x || px >= x + 10 || py < 313 || py >= 321) return old;
                   return int(BitmapPixel(bitmap.data(), 12, 32 + px - x, py - 313));
                 },
                 "SetDotSprite");
  }
}

// Image colour 4 where the mask is 15; mask columns 2..3, image 0..1.
std::uint8_t MaskedArt(int x, int y) {
  // Taking x modulo 16 gives image and mask the same shape 16 pixels apart. In row 0, pixel 0 is
  // transparent while 1 and 2 are opaque.
  const bool opaque = ((x % 16) + y) % 3 != 0;
  if (x < 16) return opaque ? 4 : 0;
  return opaque ? 15 : 0;
}

TEST_F(ConGraph, MaskedSpriteDrawsOpaquePixelsAndDropsTheShiftedTail) {
  const auto bitmap = MakeBitmap(4, 6, &MaskedArt);
  for (int x : {80, 83, 87}) {
    Scramble(static_cast<std::uint32_t>(x));
    const Snapshot before = Snap();
    // wb = 1: a 16-pixel sprite; at x mod 8 = s its last s columns fall away.
    SetSprite(x, 30, 1, 6, 0, 0, 0, 2, 4, bitmap.data());
    const int s = x % 8;
    ExpectScreen(before,
                 [&](int px, int py, int old) {
                   const int i = px - x;
                   // Drawing ends at pixel 95 for each x tried: 16 columns from 80, 13 from 83 and
                   // 9 from 87.
                   if (i < 0 || i >= 16 - s || py < 30 || py >= 36) return old;
                   return MaskedArt(16 + i, py - 30) == 15 ? 4 : old;
                 },
                 ("SetSprite x=" + std::to_string(x)).c_str());
  }
  const Snapshot before = Snap();
  SetSprite(80, 30, 1, 0, 0, 0, 0, 2, 4, bitmap.data());
  ExpectScreen(before, [](int, int, int old) { return old; }, "SetSprite with no rows");
}

TEST_F(ConGraph, PatternFillTilesFromTheTopLeftWithPartialTiles) {
  const GfxBitmap& tile = GfxBitmaps[GFX_Pattern];
  // The expected pixels are read with a stride of 4 bytes and a tile width of 32, so a tile of
  // another width would make the comparison meaningless.
  ASSERT_EQ(tile.bmp_wide, 4);
  GFX_Type pattern{};
  pattern.GFX = GFX_Pattern;
  pattern.Wide = 32;
  pattern.Heigh = 32;
  pattern.BmpWide = 4;
  struct Case {
    int x, y, w, h;
  } cases[] = {{13, 20, 70, 40}, {0, 0, 640, 350}, {100, 100, 5, 3}};
  for (const Case& c : cases) {
    Scramble(static_cast<std::uint32_t>(c.w));
    const Snapshot before = Snap();
    DrawGFXPatternBox(c.x, c.y, c.w, c.h, pattern);
    ExpectScreen(before,
                 [&](int x, int y, int old) {
                   if (x < c.x || x >= c.x + c.w || y < c.y || y >= c.y + c.h) return old;
                   // Tiles are counted from the box's corner, not the screen's. In the first case
                   // pixel (50, 20) shows tile column 37 % 32 = 5, row 0. That box is two tiles
                   // and 6 pixels wide, one tile and 8 rows high.
                   return int(BitmapPixel(tile.data, 4, (x - c.x) % 32, (y - c.y) % 32));
                 },
                 "DrawGFXPatternBox");
  }
  // A tile without area draws nothing instead of looping.
  pattern.Wide = 0;
  const Snapshot before = Snap();
  DrawGFXPatternBox(0, 0, 100, 100, pattern);
  ExpectScreen(before, [](int, int, int old) { return old; }, "empty tile");
}

TEST_F(ConGraph, MovesEqualACopyThroughABuffer) {
  struct Case {
    int sx, sy, w, h, dx, dy;
  } cases[] = {{40, 40, 100, 30, 37, 40}, {40, 40, 100, 30, 45, 40},  {40, 40, 100, 30, 40, 35},
               {40, 40, 100, 30, 40, 47}, {43, 60, 77, 20, 30, 51},   {11, 100, 5, 5, 200, 120},
               {0, 0, 640, 340, 0, 10},   {5, 300, 629, 40, 0, 300}, {200, 200, 1, 1, 203, 204}};
  for (const Case& c : cases) {
    Scramble(static_cast<std::uint32_t>(c.dx * 7 + c.dy));
    const Snapshot before = Snap();
    // Source and destination may overlap, so the direction decides which routine can copy without
    // reading pixels it has already overwritten. Moving from x=40 to x=45 from the left would
    // replace pixel 45 before it was copied to 50. A higher destination row counts as up-left
    // whatever its column, and equal rows are decided by x.
    const bool upLeft = c.dy < c.sy || (c.dy == c.sy && c.dx <= c.sx);
    if (upLeft) {
      MoveBoxUL(c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    } else {
      MoveBoxLR(c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    }
    ExpectScreen(before,
                 [&](int x, int y, int old) {
                   if (x < c.dx || x >= c.dx + c.w || y < c.dy || y >= c.dy + c.h) return old;
                   return int(PixelOf(before, c.sx + x - c.dx, c.sy + y - c.dy));
                 },
                 ("move " + std::to_string(c.sx) + "," + std::to_string(c.sy) + " -> " + std::to_string(c.dx) + "," +
                  std::to_string(c.dy))
                     .c_str());
  }
}

TEST_F(ConGraph, ScrollsMoveTheBlockAndFillWhatTheyUncover) {
  enum Dir { kLeft, kRight, kUp, kDown };
  struct Case {
    Dir dir;
    int n;
  } cases[] = {{kLeft, 1}, {kLeft, 13}, {kRight, 3}, {kRight, 8}, {kUp, 1}, {kUp, 12}, {kDown, 12}, {kDown, 2}};
  const int x0 = 101, y0 = 50, w = 150, h = 60;
  for (const Case& c : cases) {
    Scramble(static_cast<std::uint32_t>(c.n + 100 * c.dir));
    const Snapshot before = Snap();
    // The shift of the block's contents, used below to find the source of each moved pixel.
    int dx = 0, dy = 0;
    switch (c.dir) {
      case kLeft: ScrollLeft(x0, y0, w, h, c.n, 5); dx = -c.n; break;
      case kRight: ScrollRight(x0, y0, w, h, c.n, 5); dx = c.n; break;
      case kUp: ScrollUp(x0, y0, w, h, c.n, 5); dy = -c.n; break;
      case kDown: ScrollDown(x0, y0, w, h, c.n, 5); dy = c.n; break;
    }
    ExpectScreen(before,
                 [&](int x, int y, int old) {
                   // The filled strip is where the block no longer reaches, on its trailing side.
                   const bool inFill = (c.dir == kLeft && x >= x0 + w - c.n && x < x0 + w && y >= y0 && y < y0 + h) ||
                                       (c.dir == kRight && x >= x0 && x < x0 + c.n && y >= y0 && y < y0 + h) ||
                                       (c.dir == kUp && y >= y0 + h - c.n && y < y0 + h && x >= x0 && x < x0 + w) ||
                                       (c.dir == kDown && y >= y0 && y < y0 + c.n && x >= x0 && x < x0 + w);
                   if (inFill) return 5;
                   const int tx = x - dx, ty = y - dy;
                   // The whole block moves, so it also lands outside its old bounds. Scrolling
                   // left by 13 puts columns 101 to 250 at 88 to 237, and the fill takes 238 to
                   // 250.
                   if (x >= x0 + dx && x < x0 + dx + w && y >= y0 + dy && y < y0 + dy + h) return int(PixelOf(before, tx, ty));
                   return old;
                 },
                 "scroll");
  }
}

TEST_F(ConGraph, SaveUnderStackRestoresInReverseOrder) {
  Scramble();
  const Snapshot original = Snap();
  SaveScreenArea(13, 20, 100, 50);
  const std::uint32_t afterFirst = SaveBackOfs;
  // Each row takes 100 / 8 + 2 = 14 bytes, so 50 rows advance the offset by 700.
  EXPECT_EQ(afterFirst, kSaveBackStart + 50u * (100 / 8 + 2));
  DrawFillBox(13, 20, 100, 50, 1);
  SaveScreenArea(50, 40, 33, 80);
  DrawFillBox(40, 30, 200, 100, 2);
  // The last area saved has to be restored first, because the offset only steps back over the top
  // of the stack.
  RestoreScreenArea(50, 40, 33, 80);
  EXPECT_EQ(SaveBackOfs, afterFirst);
  RestoreScreenArea(13, 20, 100, 50);
  EXPECT_EQ(SaveBackOfs, kSaveBackStart);
  // Both areas, widened to whole bytes, come back as they were saved: the
  // first holds the original screen, the part of the second below the first
  // too; the second box stays wherever neither area reaches.
  ExpectScreen(original,
               [&](int x, int y, int old) {
                 // x=13 rounds down to 8, and 14 bytes reach pixel 119. The second area likewise
                 // takes 33 / 8 + 2 = 6 bytes from 48 to 95. Both tests must precede the one for
                 // the box of colour 2, which overlaps them.
                 if (x >= 8 && x < 120 && y >= 20 && y < 70) return old;
                 if (x >= 48 && x < 96 && y >= 40 && y < 120) return old;
                 if (x >= 40 && x < 240 && y >= 30 && y < 130) return 2;
                 return old;
               },
               "restore");
  // An unbalanced restore changes nothing.
  const Snapshot now = Snap();
  RestoreScreenArea(0, 0, 100, 10);
  EXPECT_EQ(SaveBackOfs, kSaveBackStart);
  ExpectScreen(now, [](int, int, int old) { return old; }, "unbalanced restore");
}

TEST(Palettes, DetectionAndLoadingFollowTheDisplay) {
  struct Case {
    pc::DisplayType display;
    ResModeType mode;
    std::uint16_t segment;
  } cases[] = {{pc::DisplayType::kVgaColor, ResModeType::VGAColor, 0xA000},
               {pc::DisplayType::kVgaMono, ResModeType::VGAMono, 0xA000},
               {pc::DisplayType::kEgaColor, ResModeType::EGAColor, 0xA000},
               {pc::DisplayType::kEgaMono, ResModeType::EGAMono, 0},
               {pc::DisplayType::kNone, ResModeType::None, 0}};
  for (const Case& c : cases) {
    pc::MachineConfig config = pc::MachineConfig::Defaults();
    config.display = c.display;
    config.audio_device = "none";
    pc::Machine machine(config, pc::ClockMode::kSimulated);
    pc::Vga* vga = machine.FindDevice<pc::Vga>();
    ConGraphAttach(machine);
    // Cleared so that a segment found in an earlier case cannot pass for this one's result; mono
    // EGA expects 0 right after a case that expects A000h.
    VideoSeg = 0;
    CheckMode();
    EXPECT_EQ(ResMode, c.mode) << int(c.display);
    EXPECT_EQ(VideoSeg, c.segment) << int(c.display);
    if (!vga || c.mode == ResModeType::None) continue;
    // Read before the mode switch, since Init640350 has to remember this mode for RestoreOldMode.
    const std::uint8_t textMode = vga->Mode();
    Init640350();
    EXPECT_EQ(OldVideoMode, textMode);
    std::array<std::uint8_t, 16> before{};
    // Taken once, after the mode switch and before the first palette, so all eight palettes are
    // held against the same registers in the mono EGA case.
    for (int i = 0; i < 16; ++i) before[static_cast<std::size_t>(i)] = vga->AttributeRegister(i);
    for (int p = 0; p < 8; ++p) {
      SetPalette(static_cast<PaletteType>(p));
      if (c.mode != ResModeType::None) {
        // Attribute register 11h is the overscan, or border, colour.
        EXPECT_EQ(vga->AttributeRegister(0x11), 9) << int(c.display) << " palette " << p;
      }
      for (int i = 0; i < 16; ++i) {
        const pc::Rgb dac = vga->DacEntry(i);
        // Each colour takes three consecutive entries: red, green, blue.
        const std::uint8_t* want = &VGAPalette[p][i * 3];
        switch (c.mode) {
          case ResModeType::VGAColor:
            EXPECT_EQ(dac, (pc::Rgb{want[0], want[1], want[2]})) << "palette " << p << " colour " << i;
            // Pixel colours reach the DAC through these registers, so entry i is the colour of
            // pixel value i only while the mapping is one to one.
            EXPECT_EQ(vga->AttributeRegister(i), i);
            break;
          case ResModeType::VGAMono:
            EXPECT_TRUE(dac.r == dac.g && dac.g == dac.b) << "palette " << p << " colour " << i;
            break;
          case ResModeType::EGAMono:
            EXPECT_EQ(vga->AttributeRegister(i), before[static_cast<std::size_t>(i)]);
            break;
          default:
            break;
        }
      }
      if (c.mode == ResModeType::EGAColor) {
        // White is rgbRGB 3Fh, black 0, full blue (0, 0, 15) both blue bits.
        EXPECT_EQ(vga->AttributeRegister(15), 0x3F);
        EXPECT_EQ(vga->AttributeRegister(0), 0x00);
        // Bit 0 is the strong blue and bit 3 the weak one, together 09h. Colours 0, 12 and 15 have
        // to keep these values in each of the eight palettes.
        EXPECT_EQ(vga->AttributeRegister(12), 0x09);
      }
    }
    if (c.mode == ResModeType::VGAColor) {
      RestoreOldMode();
      EXPECT_EQ(vga->Mode(), textMode);
      EXPECT_EQ(vga->AttributeRegister(0x11), 0);
    }
  }
  // Spot checks against the published tables.
  EXPECT_EQ(VGAPalette[0][6 * 3 + 1], 56);
  EXPECT_EQ(VGAPalette[7][1 * 3 + 1], 24);
  EXPECT_EQ(VGAPalette[4][9 * 3 + 0], 41);
  EXPECT_EQ(EGAPalette[2][6 * 3 + 2], 11);
  EXPECT_EQ(EGAPalette[7][10 * 3 + 1], 10);
  ConGraphDetach();
}

TEST_F(ConGraph, ModeSwitchClearsVideoMemory) {
  Scramble();
  Init640350();
  EXPECT_TRUE(vga_->GraphicsMode());
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < pc::Vga::kPlaneBytes; i += 997) {
      ASSERT_EQ(vga_->Plane(p)[i], 0);
    }
  const auto before = vga_->ChangeCount();
  // Memory is all zero by now, so colour 1 is a real change, and the change count has to show that
  // drawing still reaches the adapter after the switch.
  DrawFillBox(0, 0, 8, 1, 1);
  EXPECT_GT(vga_->ChangeCount(), before);
}

}  // namespace
}  // namespace gui
