/*
 * Shows help for CurrentGadget by polling it. WriteGadgetHelp compares what the gadget asks for
 * with LastHelpText and LastHelpNote, repaints the box when they differ, and queues itself again.
 * A keyboard gadget goes through KeyboardSemitone to a note name; other gadgets use their own help
 * number. Clearing the box without resetting LastHelpText would keep the same text from being
 * drawn again.
 */
#include "gui/help_line.h"

#include <array>

#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/mouse.h"

namespace gui {

bool HelpText_Active = true;
GadgetType* CurrentGadget = nullptr;
std::uint16_t LastHelpText = kNoHelpText;
std::uint8_t LastHelpNote = kNoHelpNote;

namespace {

constexpr int kTextX = 10;
constexpr int kTextY = 332;
constexpr std::uint16_t kTextWidth = 281;
constexpr std::uint8_t kBoxColour = 4;
constexpr std::uint8_t kPen = 8;
constexpr std::uint8_t kFont = 1;

constexpr int kOctaveWide = 112;
constexpr int kWhiteKeyWide = 16;
constexpr int kBlackKeyDepth = 40;

struct BlackKey {
  int from, to;  // open interval from the octave's left edge
  int semitone;
};
constexpr std::array<BlackKey, 5> kBlackKeys{{{10, 22, 1}, {26, 38, 3}, {58, 70, 6}, {74, 86, 8}, {90, 102, 10}}};
constexpr std::array<int, 7> kWhiteKeys{0, 2, 4, 5, 7, 9, 11};

void ClearBox() { DrawFillBox(kHelpBoxX, kHelpBoxY, kHelpBoxWide, kHelpBoxHigh, kBoxColour); }

void WriteHelp(std::uint16_t text) {
  WriteString(kTextX, kTextY, kTextWidth, kPen, TextLookup ? TextLookup(text) : std::string_view(), kFont);
}

bool StrictlyInside(const GadgetType& g, int px, int py) {
  return px > g.X && px < g.X + g.Wide && py > g.Y && py < g.Y + g.Heigh;
}

void ShowNote(const GadgetType& keyboard) {
  const int px = MouseX;
  const int py = MouseY;
  if (StrictlyInside(keyboard, px, py)) {
    const int semitone = KeyboardSemitone(keyboard, px, py);
    if (semitone != LastHelpNote) {
      LastHelpNote = static_cast<std::uint8_t>(semitone);
      ClearBox();
      WriteHelp(static_cast<std::uint16_t>(kNoteNameText + semitone));
    }
  } else if (LastHelpNote != kNoHelpNote) {
    LastHelpNote = kNoHelpNote;
    ClearBox();
  }
  // Marks the box as the keyboard's, so the next gadget with another number, or no gadget, clears
  // the note name.
  LastHelpText = kKeyboardHelp;
}

void ShowGadgetHelp(const GadgetType& gadget) {
  // Forgetting the note makes the next visit to the keyboard write its name even on the same key.
  LastHelpNote = kNoHelpNote;
  if (gadget.GadgetHelp == LastHelpText) return;
  ClearBox();
  if (gadget.GadgetHelp != kNoHelpText) WriteHelp(gadget.GadgetHelp);
  LastHelpText = gadget.GadgetHelp;
}

}  // namespace

int KeyboardSemitone(const GadgetType& keyboard, int px, int py) {
  const int gx = keyboard.X;
  // Folds the pointer into the first octave but keeps screen coordinates. With gx = 40 and px =
  // 170, b is 58, which is 18 pixels into the octave: semitone 1 in the black key zone, otherwise
  // white key 18 / 16 = 1, semitone 2.
  const int b = px - kOctaveWide * ((px - gx) / kOctaveWide);
  if (py - keyboard.Y < kBlackKeyDepth) {
    for (const BlackKey& k : kBlackKeys)
      if (b > gx + k.from && b < gx + k.to) return k.semitone;
  }
  return kWhiteKeys[static_cast<std::size_t>((b - gx) / kWhiteKeyWide) % kWhiteKeys.size()];
}

void WriteGadgetHelp(MsgPtrType msg) {
  (void)msg;
  if (HelpText_Active) {
    if (!CurrentGadget) {
      LastHelpNote = kNoHelpNote;
      if (LastHelpText != kNoHelpText) {
        ClearBox();
        LastHelpText = kNoHelpText;
      }
    } else if (CurrentGadget->GadgetHelp == kKeyboardHelp) {
      ShowNote(*CurrentGadget);
    } else {
      ShowGadgetHelp(*CurrentGadget);
    }
  }
  // Kept work: a refused or evicted help job would end its chain for the
  // rest of the run.
  PutGFXMsg(kHelpJobSlice, WriteGadgetHelp, GFX_KEEP);
}

void ClearGadgetHelp() {
  if (HelpText_Active) ClearBox();
  LastHelpText = kNoHelpText;
  CurrentGadget = nullptr;
}

void ResetHelpLineState() {
  HelpText_Active = true;
  CurrentGadget = nullptr;
  LastHelpText = kNoHelpText;
  LastHelpNote = kNoHelpNote;
}

}  // namespace gui
