/*
 * Checks the picture library as data, without drawing anything. The first test compares each
 * slot's record with stated byte counts, row widths and a few heights, and counts the colours in
 * use; the second compares masked sprites with their masks pixel by pixel. Both read through
 * Pixel, which joins the four bit planes into one colour number.
 */
#include "gui/gfx.h"

#include <gtest/gtest.h>

#include <set>

namespace gui {
namespace {

// A row holds its four planes one after another, bmp_wide bytes each, with the leftmost pixel in
// bit 7. With bmp_wide 4, plane 2 of pixel (10, 1) is bit 5 of byte 16 + 8 + 1 = 25.
std::uint8_t Pixel(const GfxBitmap& b, int x, int y) {
  std::uint8_t c = 0;
  for (int p = 0; p < 4; ++p)
    c = static_cast<std::uint8_t>(
        c | (((b.data[static_cast<std::size_t>(y * 4 * b.bmp_wide + p * b.bmp_wide + x / 8)] >> (7 - x % 8)) & 1) << p));
  return c;
}

TEST(GfxLibrary, EverySlotHasItsStatedSizeAndADesignedPicture) {
  // Byte counts of slots 1..25, and the row widths the drawing records give.
  const std::size_t bytes[26] = {0,    8480, 512,  3456,  1440,  4240,  7760,  864,  936,
                                 3752, 384,  784,  5784,  10879, 3648,  2304,  519,  3967,
                                 4992, 38400, 11256, 12239, 576, 1407, 2112, 3168};
  const struct {
    int slot, bmp_wide;
  } widths[] = {{2, 4}, {3, 36}, {5, 20}, {6, 20}, {9, 14}, {10, 12}, {14, 48}, {15, 16},
                {17, 16}, {19, 40}, {20, 42}, {24, 24}, {25, 12}, {1, 40}};
  EXPECT_EQ(GFX_Lib[0], nullptr);
  for (int s = 1; s <= kGfxSlots; ++s) {
    const GfxBitmap& b = GfxBitmaps[static_cast<std::size_t>(s)];
    ASSERT_NE(b.data, nullptr) << "slot " << s;
    EXPECT_EQ(GFX_Lib[static_cast<std::size_t>(s)], b.data);
    EXPECT_EQ(b.bytes, bytes[s]) << b.name;
    // Storage is in whole rows, so a slot may be padded by less than one row: slot 17 has 3967
    // bytes in rows of 4 * 16 = 64, hence 62 rows and 3968 bytes stored.
    EXPECT_EQ(b.stored, static_cast<std::size_t>(4 * b.bmp_wide * b.height)) << b.name;
    EXPECT_GE(b.stored, b.bytes) << b.name;
    EXPECT_LT(b.stored - b.bytes, static_cast<std::size_t>(4 * b.bmp_wide)) << b.name;
    std::set<int> colours;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < 8 * b.bmp_wide; ++x) colours.insert(Pixel(b, x, y));
    EXPECT_GE(colours.size(), 3u) << b.name << " looks like a placeholder";
  }
  for (const auto& w : widths) {
    EXPECT_EQ(GfxBitmaps[static_cast<std::size_t>(w.slot)].bmp_wide, w.bmp_wide) << w.slot;
  }
  EXPECT_EQ(GfxBitmaps[GFX_Piano_Oc].height, 67);
  EXPECT_EQ(GfxBitmaps[GFX_Prikker].height, 8);
  EXPECT_EQ(GfxBitmaps[GFX_QuorInfo].height, 240);
  EXPECT_EQ(BallBitmap.bytes, 528u);
  EXPECT_EQ(Ball, BallBitmap.data);
}

TEST(GfxLibrary, MasksAreOpaqueExactlyWhereTheImageMayDraw) {
  // Masked sprites: where the mask is 0 (transparent) the image must be 0.
  const struct {
    int slot, image_x, mask_x, width, rows_from, rows_to;
  } sprites[] = {{GFX_FileGFX, 0, 0, 288, 0, 12}, {GFX_Quor_Q, 0, 80, 80, 0, 53},
                 {GFX_Info_GFX, 0, 40, 40, 0, 97}, {GFX_Info_GFX, 80, 120, 40, 0, 97}};
  for (const auto& s : sprites) {
    const GfxBitmap& b = GfxBitmaps[static_cast<std::size_t>(s.slot)];
    for (int y = s.rows_from; y < s.rows_to; ++y)
      for (int x = 0; x < s.width; ++x) {
        // The mask of GFX_FileGFX lies 12 rows below its image; the other sprites have theirs to
        // the right, on the same rows.
        const int mask_y = s.slot == GFX_FileGFX ? y + 12 : y;
        const int m = Pixel(b, s.mask_x + x, mask_y);
        ASSERT_TRUE(m == 0 || m == 15) << b.name << " mask (" << x << ", " << mask_y << ")";
        if (m == 0) {
          ASSERT_EQ(Pixel(b, s.image_x + x, y), 0) << b.name << " image (" << x << ", " << y << ")";
        }
      }
  }
}

}  // namespace
}  // namespace gui
