// The shipped texts fit the room their screens give them, measured with the
// program's own fonts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/fonts.h"
#include "txl_compiler.h"

namespace {

struct Room {
  std::vector<int> numbers;
  std::uint8_t font;
  int max_pixels;
  const char* where;
};

std::vector<int> Span(int first, int last) {
  std::vector<int> v;
  for (int k = first; k <= last; ++k) v.push_back(k);
  return v;
}

std::vector<int> HelpLines() {
  std::vector<int> v = Span(9, 121);
  for (const int k : {136, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 196, 197, 202, 203, 204, 211, 213,
                      214, 215, 216, 217, 218, 303, 354, 371, 376, 383, 389, 390}) {
    v.push_back(k);
  }
  for (const int k : Span(304, 315)) v.push_back(k);
  return v;
}

// Widths from the screens' layouts: the help line's width limit, the 74 x 27
// buttons (labels in the small bold font), text buttons, message headings
// and error lines in the large font, the name fields the program copies
// texts into, and group titles that must leave the frame's top edge visible.
std::vector<Room> Rooms() {
  return {
      {HelpLines(), 1, 281, "help line"},
      {{145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 374}, 5, 62, "74 x 27 button"},
      {{141, 144, 334, 335}, 1, 90, "100 x 21 text button"},
      {{142, 143}, 1, 110, "120 x 21 text button"},
      {{368}, 1, 130, "140 x 21 text button"},
      {{381, 382}, 1, 33, "35 x 11 name-mode button"},
      {{222, 236, 240, 244, 247, 250, 252, 254, 256, 259, 261, 263, 265, 267, 269, 271, 273, 276, 278, 328, 331,
        336, 359, 378, 384, 397},
       2, 240, "message heading"},
      {[] {
         auto v = Span(281, 297);
         v.push_back(301);
         return v;
       }(),
       2, 200, "error line in the error box"},
      {{299, 302}, 1, 86, "instrument name box"},
      {{326, 327, 387}, 1, 60, "driver group title"},
      {{162, 163}, 1, 30, "synthesizer label"},
      {{208, 209, 210}, 1, 65, "check box label"},
      {Span(316, 323), 1, 80, "palette chooser"},
      {{386}, 3, 140, "FM settings title (155 wide)"},
      {{298}, 3, 200, "drum set title (220 wide)"},
  };
}

std::vector<std::string> Texts(const char* file) {
  std::ifstream in(std::string(SEQDECK_SOURCE_DIR) + "/assets/lang/" + file + ".txt", std::ios::binary);
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto parsed = txl::ParseSource(source, 399);
  EXPECT_TRUE(parsed.ok()) << file;
  return parsed.language.texts;
}

TEST(TextFit, ShippedTextsFitTheirPlaces) {
  for (const char* file : {"english", "dansk"}) {
    SCOPED_TRACE(file);
    const auto t = Texts(file);
    if (t.empty()) continue;
    for (const auto& room : Rooms()) {
      for (const int k : room.numbers) {
        EXPECT_LE(gui::StringLen(t[k], room.font), room.max_pixels)
            << "text " << k << " \"" << t[k] << "\" (" << room.where << ")";
      }
    }
    // The auto-shuffle line: text 200 at x 48, the minutes field at its width
    // + 55, text 201 at its width + 83, all inside the box from x 13 to 208.
    EXPECT_LE(gui::StringLen(t[200], 1) + 83 + gui::StringLen(t[201], 1), 13 + 195 - 2) << "texts 200/201";
  }
}

// Lays a paragraph out as the message requester does: words collect while the
// line stays below 135 pixels; texts of the chain are joined with one blank.
int LineCount(const std::vector<std::string>& texts, int* widest_word) {
  std::string joined;
  for (const auto& s : texts) joined += (joined.empty() ? "" : " ") + s;
  int lines = 0;
  int width = 0;
  std::size_t i = 0;
  while (i < joined.size()) {
    std::size_t end = joined.find(' ', i + 1);
    if (end == std::string::npos) end = joined.size();
    std::string word = joined.substr(i, end - i);
    if (width == 0) word.erase(0, word.find_first_not_of(' '));
    const int w = gui::StringLen(word, 1);
    *widest_word = std::max(*widest_word, w);
    if (width > 0 && width + w >= 135) {
      ++lines;
      word.erase(0, word.find_first_not_of(' '));
      width = gui::StringLen(word, 1);
    } else {
      width += w;
    }
    i = end;
  }
  return lines + (width > 0 ? 1 : 0);
}

TEST(TextFit, MessageParagraphsWrapIntoTheirBox) {
  const std::vector<std::vector<int>> bodies = {
      {237, 238, 239}, {241, 242, 243}, {245, 246}, {248, 249}, {385}, {337, 338}, {266}, {377}, {379},
      {365, 367},      {251},           {253},      {255},      {257, 258}, {260}, {262}, {264}, {268},
      {270},           {272},           {274, 275}, {277},      {279, 280}, {360, 361}, {366, 367},
      {362, 363, 364}, {223, 224, 225}, {329, 330}, {332, 333}};
  for (const char* file : {"english", "dansk"}) {
    SCOPED_TRACE(file);
    const auto t = Texts(file);
    if (t.empty()) continue;
    for (const auto& body : bodies) {
      std::vector<std::string> texts;
      for (const int k : body) texts.push_back(t[k]);
      int widest = 0;
      const int lines = LineCount(texts, &widest);
      // Eight lines keep the requester well inside the 350-line screen.
      EXPECT_LE(lines, 8) << "message from text " << body[0];
      EXPECT_LT(widest, 135) << "a word of the message from text " << body[0] << " needs a line of its own";
    }
  }
}

}  // namespace
