/*
 * Builds the records from which requesters are drawn: buttons, titles and decoration. A Decoration
 * keeps each drawing record in a deque for its kind and adds one layer that points at it, so the
 * order of the calls is the order of the chain that Chain() hands out. Nothing is drawn here, and
 * the records must outlive the requesters that use them.
 */
#include "app/requester_parts.h"

#include "gui/desktop.h"
#include "gui/gfx.h"
#include "gui/requester.h"

namespace app {
namespace {

constexpr RenderType kFace{gui::GFX_Buttons, 20, 0, 40};
constexpr RenderType kFacePressed{gui::GFX_Buttons, 30, 0, 40};
constexpr RenderType kDefaultFace{gui::GFX_Buttons, 0, 0, 40};
constexpr RenderType kDefaultPressed{gui::GFX_Buttons, 10, 0, 40};

std::int16_t S(int v) { return static_cast<std::int16_t>(v); }

}  // namespace

// The shadow heads the chain and points at the face inside the same object. A copy would still
// point at the face of the old label, which is why copying is deleted.
ButtonLabel::ButtonLabel(std::uint16_t text)
    : face{nullptr, 37, 8, 15, ALIGN_CENTER, 5, text}, shadow{&face, 38, 9, 5, ALIGN_CENTER, 5, text} {}

// The gadget keeps a pointer to the label's shadow, so the label must live as long as the gadget
// does.
GadgetType RequesterButton(int x, int y, ButtonLabel& label, std::uint16_t help, GadgetProcType action,
                           bool is_default) {
  GadgetType g{};
  g.X = S(x);
  g.Y = S(y);
  g.Wide = 74;
  g.Heigh = 27;
  g.GadgetIDType = GADGET_BOOL;
  g.GadgetRender = is_default ? kDefaultFace : kFace;
  g.SelectRender = is_default ? kDefaultPressed : kFacePressed;
  g.Text = &label.shadow;
  g.GadgetHelp = help;
  g.UserData = action;
  return g;
}

TextType WindowTitle(std::uint16_t text) { return TextType{nullptr, 0, 0, 5, ALIGN_CENTER, 3, text}; }

template <class Record>
void Decoration::Add(std::uint8_t kind, const Record& record) {
  // The layer stores the record's address, so callers pass the element just placed in a deque, not
  // a temporary. Growing a deque at its end leaves the existing elements where they are; a vector
  // could move them and break both these pointers and the Next links.
  layers_.push_back({nullptr, kind, const_cast<Record*>(&record)});
  if (layers_.size() > 1) layers_[layers_.size() - 2].Next = &layers_.back();
}

void Decoration::Fill(int x, int y, int w, int h, std::uint8_t col) {
  Add(LAYER_FILLBOX, fills_.emplace_back(FillBoxType{S(x), S(y), S(w), S(h), col}));
}

void Decoration::Outline(int x, int y, int w, int h, std::uint8_t col) {
  Add(LAYER_RECT, rects_.emplace_back(RectType{S(x), S(y), S(w), S(h), col}));
}

Decoration::Box Decoration::Sunken(int x, int y, int w, int h) {
  Fill(x, y, w, h, kBoxColour);
  Add(LAYER_COL3RECT, frames_.emplace_back(Col3RectType{S(x), S(y), S(w), S(h), 1, kBoxColour, 15}));
  return {&fills_.back(), &frames_.back()};
}

void Decoration::Label(int x, int y, std::uint16_t text) {
  Add(LAYER_TXT, texts_.emplace_back(TextType{nullptr, S(x), S(y), 0, ALIGN_LEFT, 1, text}));
}

void Decoration::VertLinePair(int x, int y, int h) {
  Add(LAYER_VERTLINE, vlines_.emplace_back(VertLineType{S(x), S(y), S(h), 5}));
  Add(LAYER_VERTLINE, vlines_.emplace_back(VertLineType{S(x + 1), S(y), S(h), 15}));
}

void Decoration::HoriLinePair(int x, int y, int w) {
  Add(LAYER_HORILINE, hlines_.emplace_back(HoriLineType{S(x), S(y), S(w), 5}));
  Add(LAYER_HORILINE, hlines_.emplace_back(HoriLineType{S(x), S(y + 1), S(w), 15}));
}

void Decoration::Picture(const GFX_Type& picture) { Add(LAYER_GFX, pictures_.emplace_back(picture)); }

void Decoration::Masked(const MaskGFX_Type& picture) { Add(LAYER_MASKGFX, masked_.emplace_back(picture)); }

GFXLayerType* Decoration::Chain() { return layers_.empty() ? nullptr : &layers_.front(); }

MaskGFX_Type MessageSymbol(int x, int y) { return MaskGFX_Type{gui::GFX_Info_GFX, S(x), S(y), 4, 48, 0, 0, 5, 0, 20}; }

bool CloseIfFront(gui::RequesterType*& r) {
  // CloseRequester takes no argument, so the identity must be checked first. On false, r is left
  // as it was and the caller can try again later.
  if (!r || gui::DeskTop.FirstRequester != r) return false;
  gui::CloseRequester();
  r = nullptr;
  return true;
}

}  // namespace app
