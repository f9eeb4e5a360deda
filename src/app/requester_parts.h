// The pieces the application's requesters are made of: button labels and
// buttons with the Buttons bitmap's faces, window titles, decoration chains
// of sunken boxes, labels and line pairs, and closing a requester by its
// identity.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "drivers/abi/qtdr_gui.h"

namespace gui {
struct RequesterType;
}

namespace app {

constexpr std::uint16_t kNoHelp = 9999;
// The fill of sunken boxes and text boxes.
constexpr std::uint8_t kBoxColour = 10;

// A button label: a dark shadow one pixel right and down, then the face.
struct ButtonLabel {
  TextType face;
  TextType shadow;
  explicit ButtonLabel(std::uint16_t text);
  ButtonLabel(const ButtonLabel&) = delete;
  ButtonLabel& operator=(const ButtonLabel&) = delete;
};

// A 74 x 27 requester button; the default one (the OK reply of a
// requester with several buttons) has the inner ring.
GadgetType RequesterButton(int x, int y, ButtonLabel& label, std::uint16_t help = kNoHelp,
                           GadgetProcType action = nullptr, bool is_default = false);

// A window title of the large font.
TextType WindowTitle(std::uint16_t text);

// A decoration chain built once and kept for the program's life.
class Decoration {
 public:
  // A sunken box filled with the box colour; its two records, for a box
  // whose size changes.
  struct Box {
    FillBoxType* fill;
    Col3RectType* frame;
  };
  Box Sunken(int x, int y, int w, int h);
  void Fill(int x, int y, int w, int h, std::uint8_t col);
  void Outline(int x, int y, int w, int h, std::uint8_t col);
  void Label(int x, int y, std::uint16_t text);
  void VertLinePair(int x, int y, int h);
  void HoriLinePair(int x, int y, int w);
  void Picture(const GFX_Type& picture);
  void Masked(const MaskGFX_Type& picture);
  GFXLayerType* Chain();
  bool Empty() const { return layers_.empty(); }

 private:
  template <class Record>
  void Add(std::uint8_t kind, const Record& record);
  std::deque<FillBoxType> fills_;
  std::deque<Col3RectType> frames_;
  std::deque<RectType> rects_;
  std::deque<TextType> texts_;
  std::deque<VertLineType> vlines_;
  std::deque<HoriLineType> hlines_;
  std::deque<GFX_Type> pictures_;
  std::deque<MaskGFX_Type> masked_;
  std::deque<GFXLayerType> layers_;
};

// The message symbol of the Info_GFX bitmap, 40 x 48 with its mask.
MaskGFX_Type MessageSymbol(int x, int y);

// Closes `r` when it is the front requester and forgets it; a requester
// still covered by another stays, as only the front one can give its screen
// back.
bool CloseIfFront(gui::RequesterType*& r);

}  // namespace app
