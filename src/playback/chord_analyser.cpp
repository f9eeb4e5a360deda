/*
 * Names the chord formed by the keys now held and draws it in the chord window. ChordNote counts
 * presses per pitch class in NoteBuffer, ChordName turns the counts into a 12-bit mask and matches
 * it against the triad and extension tables for each root, and DrawName paints the result.
 * Counting goes on while the window is not on top; only the drawing is left out.
 */
#include "playback/chord_analyser.h"

#include <string_view>

#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "playback/live_displays.h"

namespace playback {

bool AccordAnalyze = false;
std::uint8_t NumberOfNotes = 0;
std::array<std::uint8_t, 12> NoteBuffer{};

namespace {

constexpr std::array<std::string_view, 12> kNoteNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                         "Gb", "G",  "Ab", "A",  "Bb", "B"};

// Interval masks with the root on bit 11 and the interval i on bit 11 - i.
struct TriadType {
  std::uint16_t bits;
  std::string_view suffix;
};
constexpr std::uint16_t kDiminished = 0x920;
constexpr std::array<TriadType, 5> kTriads = {{
    {0x910, "m"},     // 0, 3, 7
    {0x890, ""},      // 0, 4, 7
    {kDiminished, "o"},  // 0, 3, 6
    {0x888, "+"},     // 0, 4, 8
    {0x850, "sus4"},  // 0, 5, 7
}};
struct ExtensionType {
  std::uint16_t bits;
  std::string_view suffix;
};
constexpr std::array<ExtensionType, 8> kExtensions = {{
    {0x002, "7"},
    {0x001, "A"},
    {0x202, "9"},
    {0x201, "A9"},
    {0x242, "11"},
    {0x241, "A11"},
    {0x246, "13"},
    {0x245, "A13"},
}};
// Left after a diminished triad: the diminished seventh (interval 9).
constexpr std::uint16_t kDiminishedSeventh = 0x004;

constexpr std::string_view kUnknown = "(?)";

// The chord box lies at (50, 7) in the window's inner area.
constexpr int kBoxX = 50;
constexpr int kBoxY = 7;
constexpr int kBoxWide = 100;
constexpr int kBoxHigh = 16;
constexpr std::uint8_t kBoxColour = 10;
constexpr std::uint8_t kTextColour = 0;
constexpr std::uint8_t kSmallFont = 1;
constexpr std::uint8_t kLargeFont = 3;
constexpr int kSmallDrop = 2;

// The extension's suffix for the bits a triad leaves, or false when they
// are no entry of the table.
bool Extension(std::uint16_t rest, std::string_view& suffix) {
  if (rest == 0) {
    suffix = {};
    return true;
  }
  for (const ExtensionType& e : kExtensions) {
    if (e.bits == rest) {
      suffix = e.suffix;
      return true;
    }
  }
  return false;
}

// Bit 11 re-enters at bit 0, so after each turn the next semitone stands in the root position.
std::uint16_t RotateLeft12(std::uint16_t m) { return static_cast<std::uint16_t>(((m << 1) | (m >> 11)) & 0xFFF); }

void DrawName(const std::string& name) {
  const gui::RequesterType* r = AccordRequester;
  if (!r || !r->Window) return;
  const int x = r->Window->UpperLeftX + kBoxX;
  const int y = r->Window->UpperLeftY + kBoxY;
  gui::DrawFillBox(x, y, kBoxWide, kBoxHigh, kBoxColour);
  if (name.empty()) return;
  if (name == kUnknown) {
    gui::WriteString(x, y + kSmallDrop, kBoxWide, kTextColour, name, kSmallFont);
    return;
  }
  // The root letter is drawn large; accidental, suffix and question mark follow in the small font,
  // lowered by kSmallDrop.
  const std::string_view first(name.data(), 1);
  const int first_wide = gui::StringLen(first, kLargeFont);
  gui::WriteString(x, y, kBoxWide, kTextColour, first, kLargeFont);
  gui::WriteString(x + first_wide, y + kSmallDrop, static_cast<std::uint16_t>(kBoxWide - first_wide), kTextColour,
                   std::string_view(name).substr(1), kSmallFont);
}

}  // namespace

// C, E, G, Bb give mask 0x892; at root C the triad 0x890 leaves 0x002, so the name is C7. Roots
// are tried from C upwards and the first full match wins: the symmetrical E, Ab, C is named C+.
std::string ChordName(const std::array<std::uint8_t, 12>& notes) {
  std::uint16_t m = 0;
  int held = 0;
  for (int s = 0; s < 12; ++s) {
    const int count = notes[static_cast<std::size_t>(s)];
    if (count == 0) continue;
    m = static_cast<std::uint16_t>(m | (1u << (11 - s)));
    held += count;
  }
  // Keys are counted, not pitch classes: one C with two Es passes here and ends as (?).
  if (held < 3) return {};
  std::string last;
  for (int root = 0; root < 12; ++root, m = RotateLeft12(m)) {
    for (const TriadType& triad : kTriads) {
      if ((m & triad.bits) != triad.bits) continue;
      // Kept for the end: if no root explains all the notes, the last triad found is shown with
      // (?) after it.
      last = std::string(kNoteNames[static_cast<std::size_t>(root)]) + std::string(triad.suffix);
      const auto rest = static_cast<std::uint16_t>(m ^ triad.bits);
      std::string_view extension;
      if (Extension(rest, extension)) return last + std::string(extension);
      // A diminished seventh chord gets the plain o suffix, with no extension added.
      if (triad.bits == kDiminished && rest == kDiminishedSeventh) return last;
    }
  }
  return last + std::string(kUnknown);
}

void ChordNote(std::uint8_t c, bool down) {
  c %= 12;
  // A release without a counted press is ignored; the 8-bit counters would otherwise wrap to 255.
  if (!down && NoteBuffer[c] == 0) return;
  if (down) {
    ++NumberOfNotes;
    ++NoteBuffer[c];
  } else {
    --NumberOfNotes;
    --NoteBuffer[c];
  }
  if (ChordWindowOnTop()) DrawName(ChordName(NoteBuffer));
}

void ResetChord() {
  NumberOfNotes = 0;
  NoteBuffer = {};
  if (ChordWindowOnTop()) DrawName({});
}

// Unlike ResetChord, this draws nothing and also clears AccordAnalyze.
void ResetChordState() {
  AccordAnalyze = false;
  NumberOfNotes = 0;
  NoteBuffer = {};
}

}  // namespace playback
