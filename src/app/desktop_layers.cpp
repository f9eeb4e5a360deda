/*
 * Builds the desktop's fixed decoration as two linked chains of drawing records, one for the bars
 * and labels and one for the mixer. Small helpers append the records for a bar, a sunken box or a
 * shadowed label, and Link then joins them in the order they were added. That order matters where
 * shapes overlap, since fills come before outlines and shadows before faces. Each chain is built
 * on the first request and the same head is returned afterwards.
 */
#include "app/desktop_layers.h"

#include <array>
#include <deque>
#include <vector>

#include "gui/gfx.h"

namespace app {
namespace {

// A chain built once from records that live as long as the program.
class LayerChain {
 public:
  // The layer keeps a bare pointer to the stored copy. A deque leaves existing elements in place
  // when it grows at the end; a vector could move them and leave earlier layers pointing at freed
  // memory.
  template <class Record>
  void Add(std::uint8_t kind, Record record) {
    auto& stored = Store<Record>().emplace_back(record);
    layers_.push_back({nullptr, kind, &stored});
  }
  // Call after the last Add, since layers added later would not be joined. The last layer keeps
  // the null Next it got in Add, which ends the chain.
  GFXLayerType* Link() {
    // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty
    // chain.
    for (std::size_t i = 0; i + 1 < layers_.size(); ++i) layers_[i].Next = &layers_[i + 1];
    return layers_.empty() ? nullptr : &layers_.front();
  }

 private:
  template <class Record>
  static std::deque<Record>& Store() {
    // One store per record type, shared by both chains, so it must not be cleared for the sake of
    // one of them.
    static std::deque<Record> records;
    return records;
  }
  std::deque<GFXLayerType> layers_;
};

// A raised bar: fill, black outline, light top-left and dark bottom-right.
void Bar(LayerChain& c, int x, int y, int w, int h) {
  c.Add(LAYER_FILLBOX, FillBoxType{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                   static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), 4});
  c.Add(LAYER_RECT, RectType{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(w),
                             static_cast<std::int16_t>(h), 0});
  // The bevel lies one pixel inside the black outline: a 640 x 22 bar at (0, 0) gets a 638 x 20
  // bevel at (1, 1).
  c.Add(LAYER_COL3RECT, Col3RectType{static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1),
                                     static_cast<std::int16_t>(w - 2), static_cast<std::int16_t>(h - 2), 15, 4, 5});
}

// A sunken box around (x, y) w x h, filled with col.
void Sunken(LayerChain& c, int x, int y, int w, int h, std::uint8_t col) {
  // The frame lies outside the given area, with the bar's light and dark colours swapped. The song
  // line at (46, 4), 359 x 14, is framed from (45, 3) with 361 x 16.
  c.Add(LAYER_COL3RECT, Col3RectType{static_cast<std::int16_t>(x - 1), static_cast<std::int16_t>(y - 1),
                                     static_cast<std::int16_t>(w + 2), static_cast<std::int16_t>(h + 2), 5, 4, 15});
  c.Add(LAYER_FILLBOX, FillBoxType{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                   static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), col});
}

// A label drawn twice: shadow one pixel right and down, then the face.
void Label(LayerChain& c, int x, int y, std::uint16_t text) {
  c.Add(LAYER_TXT,
        TextType{nullptr, static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1), 0, ALIGN_LEFT, 4, text});
  c.Add(LAYER_TXT,
        TextType{nullptr, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 15, ALIGN_LEFT, 4, text});
}

constexpr int kSliderX = 508;
constexpr std::array<int, 3> kSliderY{82, 111, 140};
constexpr int kSliderWide = 125;
constexpr int kSliderHigh = 13;

GFXLayerType* BuildButBar() {
  // Static because the returned chain points into it. A second run would append everything again,
  // which the static in DT_ButBar prevents.
  static LayerChain c;
  Bar(c, 0, 0, 640, 22);
  Bar(c, 0, 328, 640, 22);
  Sunken(c, 46, 4, 359, 14, 0);   // song line
  Sunken(c, 7, 332, 284, 14, 4);  // help line
  c.Add(LAYER_GFX, GFX_Type{gui::GFX_Status, 7, 0, 32, 22, 20, 0, 24});  // stopped
  // Fills the gap between the bars exactly: 22 + 306 = 328, where the lower bar starts.
  c.Add(LAYER_RECT, RectType{0, 22, 640, 306, 10});
  c.Add(LAYER_HORILINE, HoriLineType{1, 256, 638, 10});
  c.Add(LAYER_GFX, GFX_Type{gui::GFX_Veltrac, 375, 29, 124, 62, 0, 0, 16});
  // Frames only, without a fill. The labels sit 12 pixels above each slider, at 70, 99 and 128,
  // and use texts 6 to 8.
  for (std::size_t i = 0; i < kSliderY.size(); ++i) {
    c.Add(LAYER_COL3RECT, Col3RectType{kSliderX - 1, static_cast<std::int16_t>(kSliderY[i] - 1), kSliderWide + 2,
                                       kSliderHigh + 2, 5, 4, 15});
    Label(c, 508, kSliderY[i] - 12, static_cast<std::uint16_t>(6 + i));  // time, tempo, transpose
  }
  Label(c, 375, 104, 3);  // pan
  Label(c, 375, 120, 4);  // chorus
  Label(c, 375, 136, 5);  // reverb
  Label(c, 2, 262, 0);    // MIDI output selector, two lines
  Label(c, 2, 274, 2);
  Label(c, 602, 262, 0);  // MIDI input selector
  Label(c, 602, 274, 1);
  return c.Link();
}

GFXLayerType* BuildMixer() {
  static LayerChain c;
  for (int k = 1; k <= 16; ++k) {
    // Channel 16 lands at x = 3 + 23 * 15 = 348 and takes its picture from source column 45.
    c.Add(LAYER_GFX, GFX_Type{gui::GFX_Top_Num, static_cast<std::int16_t>(3 + 23 * (k - 1)), 24, 23, 19,
                              static_cast<std::uint16_t>(3 * (k - 1)), 0, 48});
  }
  for (int k = 1; k <= 16; ++k) {
    // Two columns of eight. Rows are 12 apart but frames 13 high, so neighbours share a line;
    // channel 9 starts the right column at (547, 158), and the last row ends just above the
    // separator at 256.
    c.Add(LAYER_RECT, RectType{static_cast<std::int16_t>(k <= 8 ? 436 : 547),
                               static_cast<std::int16_t>(158 + 12 * ((k - 1) % 8)), 90, 13, 0});
  }
  return c.Link();
}

}  // namespace

GFXLayerType* DT_ButBar() {
  static GFXLayerType* chain = BuildButBar();
  return chain;
}

GFXLayerType* Mixer1_() {
  static GFXLayerType* chain = BuildMixer();
  return chain;
}

}  // namespace app
