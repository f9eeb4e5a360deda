// assets_sheet: the contact sheet of the art. Every bitmap of the library at
// 2x with its slot, name and size; every font's glyph table at 2x; and a
// 640 x 350 screen drawn with the program's own primitives, fonts and
// pointer, shown at 2x, in palette 1 (or the palette given).
//
//   assets_sheet OUT.png [PALETTE]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/gfx.h"
#include "gui/mouse.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "shell/platform.h"

namespace {

// Fills one large RGB canvas in memory and saves it as a PNG. main works down the canvas with a
// running y: it unpacks the library bitmaps plane by plane, then the font strips, and finally
// copies in a screen rendered by a simulated machine. That last part depends on order: the machine
// is attached, the video mode, palette and mouse are set up, the screen is drawn, and only then is
// the snapshot taken. The canvas starts taller than needed and is cut to the final y before it is
// written.
struct Rgb {
  unsigned char r, g, b;
};

// Pixels are stored row by row, w to a row. Set drops anything outside the canvas, so callers may
// draw over an edge. Because the width never changes, lowering h and shortening px keeps the
// remaining rows in place.
struct Sheet {
  int w, h;
  std::vector<Rgb> px;
  Sheet(int width, int height, Rgb fill) : w(width), h(height), px(static_cast<std::size_t>(width * height), fill) {}
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y * w + x)] = c;
  }
  void Block(int x, int y, int s, Rgb c) {
    for (int j = 0; j < s; ++j)
      for (int i = 0; i < s; ++i) Set(x + i, y + j, c);
  }
};

// Scales 6-bit palette levels to 8 bits, rounding down: 63 gives 255 and 41 gives 165. Neither
// argument is checked; main limits palette to 0..7 and BitmapPixel yields 0..15.
Rgb Colour(int palette, int index) {
  const std::uint8_t* t = &gui::VGAPalette[palette][index * 3];
  return Rgb{static_cast<unsigned char>(t[0] * 255 / 63), static_cast<unsigned char>(t[1] * 255 / 63),
             static_cast<unsigned char>(t[2] * 255 / 63)};
}

// Each bitmap row holds four planes one after another, bmp_wide bytes each, and plane p supplies
// bit p of the colour. Bit 7 is the leftmost pixel. With bmp_wide 4, pixel (10, 1) of plane 2 is
// in byte 16 + 8 + 1 = 25, shifted right by 5. Coordinates must lie inside the bitmap.
int BitmapPixel(const gui::GfxBitmap& b, int x, int y) {
  int c = 0;
  for (int p = 0; p < 4; ++p)
    c |= ((b.data[static_cast<std::size_t>(y * 4 * b.bmp_wide + p * b.bmp_wide + x / 8)] >> (7 - x % 8)) & 1) << p;
  return c;
}

// Text at scale s straight from a font's strip.
int Text(Sheet& sh, int x, int y, int font, const std::string& s, Rgb col, int scale = 1) {
  // The strip holds all glyphs side by side: PosArray gives a glyph's byte offset in the top row,
  // and FontBmpWide is the step to the next row.
  const gui::FontType& f = *gui::Font_Lib[static_cast<std::size_t>(font)];
  for (unsigned char c : s) {
    // Control codes draw nothing and do not advance x.
    if (c < 32) continue;
    for (int j = 0; j < f.Heigh; ++j)
      for (int i = 0; i < f.WideArray[c]; ++i)
        if ((f.FontAdr[f.PosArray[c] + j * f.FontBmpWide + i / 8] >> (7 - i % 8)) & 1)
          sh.Block(x + i * scale, y + j * scale, scale, col);
    // The gap is added after the last glyph too, so the returned x is where further text would
    // start.
    x += (f.WideArray[c] + f.AutoSpace) * scale;
  }
  return x;
}

// Draws back to front, so later boxes cover earlier ones and the order of calls matters. Needs the
// attached machine, video mode and mouse that main sets up first.
void DrawDemoScreen(pc::Vga& vga) {
  using namespace gui;
  DrawFillBox(0, 0, 640, 350, 9);
  ::GFX_Type pattern{GFX_Pattern, 0, 0, 32, 32, 0, 0, 4};
  DrawGFXPatternBox(330, 30, 300, 150, pattern);
  DrawFillBox(0, 0, 640, 22, 10);
  SetBoxSprite(7, 0, 32, 22, 0, 4, 24, GFX_Lib[GFX_Status]);
  DrawFillBox(46, 4, 359, 14, 0);
  WriteString(50, 5, 350, 15, "Sonate f\xFCr Klavier \xE6\xF8\xE5 \xC6\xD8\xC5 - 03:25", 4);
  for (int k = 0; k < 16; ++k) {
    const int x = 3 + 23 * k;
    // Source columns count bytes, not pixels: tile k starts at byte 3k, which is pixel 24k, though
    // only 23 pixels are copied.
    SetBoxSprite(x, 24, 23, 19, 0, static_cast<std::uint8_t>(3 * k), 48, GFX_Lib[GFX_Top_Num]);
    SetBoxSprite(x, 42, 21, 49, 0, 0, 4, GFX_Lib[GFX_VU_Meter]);
    SetBoxSprite(x, 90, 21, 13, 0, static_cast<std::uint8_t>(k % 3 == 0 ? 12 : k % 3 == 1 ? 6 : 0), 18, GFX_Lib[GFX_On_Off]);
    // There are fifteen knob positions, 16 rows apart, so the sixteenth channel wraps to position
    // 0.
    SetBoxSprite(x, 103, 23, 17, 16 * (k % 15), 0, 6, GFX_Lib[GFX_SkrueBut]);
    SetBoxSprite(x, 119, 23, 17, 16 * 7, 0, 6, GFX_Lib[GFX_SkrueBut]);
    SetBoxSprite(x, 135, 23, 17, 16 * 14, k == 3 ? 3 : 0, 6, GFX_Lib[GFX_SkrueBut]);
    DrawFillBox(x + 2, 154, 17, 98, 1);
    // The knob rises 5 pixels per channel. At k = 0 it starts at row 234 and its 18 rows end at
    // 252, exactly the bottom of the track.
    SetBoxSprite(x + 2, 154 + 80 - 5 * k, 17, 18, 0, 0, 6, GFX_Lib[GFX_VolBut]);
  }
  // Lit VU segments on a few meters.
  for (int k = 0; k < 16; k += 2)
    for (int s = 1; s <= 4 + k; ++s) HoriDrawLine(23 * k + 7, 88 - 2 * s, 13, 6, F_REPLACE);
  SetBoxSprite(375, 29, 124, 62, 0, 0, 16, GFX_Lib[GFX_Veltrac]);
  // Back, rewind, stop pressed, play, fast forward, pause: row and byte column.
  const int faceRow[6] = {0, 22, 66, 110, 154, 198}, faceCol[6] = {0, 0, 6, 0, 0, 0};
  const int tx[6] = {504, 549, 504, 549, 594, 594}, ty[6] = {48, 48, 24, 24, 48, 24};
  for (int i = 0; i < 6; ++i)
    SetBoxSprite(tx[i], ty[i], 43, 22, faceRow[i], static_cast<std::uint8_t>(faceCol[i]), 12, GFX_Lib[GFX_TransPot]);
  // The first knob comes from a different bitmap than the other two, so its source row and its
  // bytes per row (12 instead of 10) change with it.
  for (int i = 0; i < 3; ++i) {
    DrawFillBox(508, 82 + 29 * i, 125, 13, 5);
    SetBoxSprite(508 + 30 * i, 82 + 29 * i, 40, 13, i == 0 ? 242 : 0, 0, static_cast<std::uint8_t>(i == 0 ? 12 : 10),
                 i == 0 ? GFX_Lib[GFX_TransPot] : GFX_Lib[GFX_TempoBut]);
  }
  WriteString(508 + 38, 85, 1000, 5, "01:12", 4);
  WriteString(508 + 30 + 11, 114, 1000, 5, "120", 4);
  WriteString(508 + 60 + 16, 143, 1000, 5, "+2", 4);
  const char* names[8] = {"Piano 1", "Fingered Bass", "Strings", "Nylon-str Guitar", "Choir Aahs", "Trumpet",
                          "Alto Sax", "Standard Set"};
  for (int i = 0; i < 8; ++i) {
    SetBoxSprite(416, 158 + 12 * i, 21, 13, 13 * i, 0, 6, GFX_Lib[GFX_InstBut]);
    DrawFillBox(436, 158 + 12 * i, 90, 13, 15);
    WriteString(438, 158 + 12 * i, 88, 0, names[i], 1);
  }
  for (int o = 0; o < 5; ++o) SetBoxSprite(40 + 112 * o, 258, 112, 67, 0, 0, 14, GFX_Lib[GFX_Piano_Oc]);
  const int dotX[12] = {3, 11, 19, 27, 35, 51, 59, 67, 75, 83, 91, 99};
  // Keys count semitones from the left end of the five octaves. Key 27 is octave 2, semitone 3, a
  // black key, so its dot goes to x = 224 + 27 + 40 = 291.
  for (int key : {12, 16, 19, 24, 27, 31}) {
    const int c = key % 12, o = key / 12;
    const bool black = c == 1 || c == 3 || c == 6 || c == 8 || c == 10;
    SetDotSprite(112 * o + dotX[c] + 40, black ? 288 : 313, static_cast<std::uint8_t>(black ? 6 : 0), GFX_Lib[GFX_Prikker]);
  }
  DrawFillBox(0, 328, 640, 22, 10);
  DrawFillBox(7, 332, 284, 14, 0);
  WriteString(10, 333, 280, 15, "Loads a song from the song library", 1);
  for (int i = 0; i < 4; ++i) SetBoxSprite(297 + 57 * i, 328, 57, 22, 0, static_cast<std::uint8_t>(8 * i), 32, GFX_Lib[GFX_DeskGad]);
  SetBoxSprite(525, 328, 57, 22, 44, 0, 32, GFX_Lib[GFX_DeskGad]);
  // One pixel wider than its neighbours, so the row ends exactly at 640.
  SetBoxSprite(582, 328, 58, 22, 44, 16, 32, GFX_Lib[GFX_DeskGad]);
  // A requester with text in every font.
  DrawFillBox(120, 200, 250, 56, 2);
  WriteString(128, 203, 1000, 0, "Serif 10: Tempo 120 Bpm \xE9\xE8\xEA", 1);
  WriteString(128, 216, 1000, 15, "Bold 14: Quit SEQDECK?", 3);
  WriteString(128, 234, 1000, 1, "Mini: PAN CHORUS REVERB 0123", 4);
  WriteString(128, 244, 1000, 12, "Mini bold: MIDI OUT 1-16 \xC6\xD8\xC5", 5);
  SetSprite(230, 140, 9, 53, 0, 0, 0, 10, 20, GFX_Lib[GFX_Quor_Q]);
  MouseSetPosition(213, 180);
  vga.MarkChanged();
}

// Returns false if the file cannot be opened, which main turns into exit status 1.
bool WritePng(const char* path, const Sheet& sh) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(sh.w), static_cast<png_uint_32>(sh.h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rgb is three bytes without padding, so a row of px can be passed as packed 8-bit RGB.
  for (int y = 0; y < sh.h; ++y) png_write_row(png, reinterpret_cast<png_const_bytep>(&sh.px[static_cast<std::size_t>(y * sh.w)]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: assets_sheet OUT.png [PALETTE]\n");
    return 2;
  }
  // The mask keeps the index in 0..7: 9 becomes 1, and text that is not a number becomes 0.
  const int palette = argc > 2 ? std::atoi(argv[2]) & 7 : 1;
  const Rgb bg{40, 40, 48}, label{230, 230, 230}, dim{150, 150, 160};
  Sheet sh(1400, 5600, bg);
  int y = 8;
  Text(sh, 8, y, 3, "SEQDECK art, palette " + std::to_string(palette) + " (shown at 2x)", label, 2);
  y += 40;
  // Bitmaps, flowed left to right.
  int x = 8, rowH = 0;
  // Places one bitmap with its title and moves the shared x, y and rowH on. y changes only when a
  // row wraps.
  auto place = [&](const gui::GfxBitmap& b, const std::string& title) {
    const int w = 16 * b.bmp_wide, h = 2 * b.height + 16;
    // Narrow bitmaps still reserve 200 pixels for the title. At x = 1200 that would reach 1400,
    // past the limit of 1392, so a new row starts.
    if (x + std::max(w, 200) > sh.w - 8) {
      x = 8;
      y += rowH + 12;
      rowH = 0;
    }
    Text(sh, x, y, 1, title, label);
    for (int j = 0; j < b.height; ++j)
      for (int i = 0; i < 8 * b.bmp_wide; ++i) sh.Block(x + 2 * i, y + 14 + 2 * j, 2, Colour(palette, BitmapPixel(b, i, j)));
    x += std::max(w, 200) + 16;
    rowH = std::max(rowH, h);
  };
  // Slots are numbered from 1, hence the inclusive bound.
  for (int s = 1; s <= gui::kGfxSlots; ++s) {
    const gui::GfxBitmap& b = gui::GfxBitmaps[static_cast<std::size_t>(s)];
    place(b, std::to_string(s) + " " + b.name + "  " + std::to_string(8 * b.bmp_wide) + " x " + std::to_string(b.height) +
                 ", " + std::to_string(b.bytes) + " bytes");
  }
  place(gui::BallBitmap, std::string("Ball  ") + std::to_string(8 * gui::BallBitmap.bmp_wide) + " x " +
                             std::to_string(gui::BallBitmap.height) + ", " + std::to_string(gui::BallBitmap.bytes) + " bytes");
  // The last row never wrapped, so its height is added here.
  y += rowH + 24;
  // Fonts: 32 glyphs a row, each cell with its code's glyph at 2x.
  const char* fontNames[6] = {"", "1 Serif_font_10", "2 Serif_font_14", "3 Serif_font_14_Bold", "4 Mini", "5 Mini_Bold"};
  for (int n = 1; n <= 5; ++n) {
    const gui::FontType& f = *gui::Font_Lib[static_cast<std::size_t>(n)];
    Text(sh, 8, y, 1, fontNames[n], label);
    y += 16;
    // The strip covers the 224 codes 32..255 in equal byte cells. A strip of 448 bytes gives 2
    // bytes a glyph, so 32 pixels at 2x plus a gap of 8.
    const int cellW = (f.FontBmpWide / 224) * 8 * 2 + 8, cellH = f.Heigh * 2 + 6;
    for (int c = 32; c < 256; ++c) {
      const int cx = 8 + ((c - 32) % 32) * cellW, cy = y + ((c - 32) / 32) * cellH;
      for (int j = 0; j < f.Heigh; ++j)
        for (int i = 0; i < f.WideArray[static_cast<std::size_t>(c)]; ++i) {
          // Blank pixels are painted as well, in a dark shade, which makes each glyph's own width
          // visible.
          const bool ink = (f.FontAdr[f.PosArray[static_cast<std::size_t>(c)] + j * f.FontBmpWide + i / 8] >> (7 - i % 8)) & 1;
          sh.Block(cx + 2 * i, cy + 2 * j, 2, ink ? Rgb{255, 255, 255} : Rgb{60, 60, 90});
        }
      (void)dim;
    }
    y += 7 * cellH + 8;
    // The literal is split after some escapes because a following b would be read as another hex
    // digit.
    Text(sh, 8, y, n, "The quick brown fox jumps over the lazy dog. 0123456789 (\xC6" "ble, \xF8rn, p\xE5, \xDC" "ber, caf\xE9!)", label, 2);
    y += 2 * f.Heigh + 14;
  }
  // A screen drawn by the program's own code.
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.audio_device = "none";
  config.mpu401.out = "none";
  pc::Machine machine(config, pc::ClockMode::kSimulated);
  shell::MachineBinding binding(machine);
  pc::Vga& vga = *machine.FindDevice<pc::Vga>();
  gui::ConGraphAttach(machine);
  gui::CheckMode();
  gui::Init640350();
  gui::SetPalette(static_cast<gui::PaletteType>(palette));
  gui::MouseInit(639, 350);
  DrawDemoScreen(vga);
  pc::Vga::Snapshot snap;
  vga.TakeSnapshot(snap);
  // Render fills the whole screen at three bytes a pixel, and the loop below indexes it the same
  // way.
  std::vector<std::uint8_t> rgb(640 * 350 * 3);
  pc::Vga::Render(snap, rgb.data());
  Text(sh, 8, y, 1, "A screen drawn with the primitives, fonts and pointer (2x)", label);
  y += 16;
  for (int j = 0; j < 350; ++j)
    for (int i = 0; i < 640; ++i) {
      const std::size_t k = static_cast<std::size_t>((j * 640 + i) * 3);
      sh.Block(8 + 2 * i, y + 2 * j, 2, Rgb{rgb[k], rgb[k + 1], rgb[k + 2]});
    }
  y += 700 + 8;
  // If the content ran past the initial height, the sheet keeps that height and the excess has
  // already been clipped.
  sh.h = std::min(sh.h, y);
  sh.px.resize(static_cast<std::size_t>(sh.w * sh.h));
  // Detach while the machine still exists; it is destroyed when main returns.
  gui::ConGraphDetach();
  return WritePng(argv[1], sh) ? 0 : 1;
}
