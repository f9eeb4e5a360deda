#include "app/message_layout.h"

#include <algorithm>

#include "gui/fonts.h"

namespace app {
namespace {

constexpr int kScreenHigh = 350;
// The tallest requester whose top row stays on the screen.
constexpr int kMaxHigh = kScreenHigh - 20;

// The word at `start`: at most one leading blank, then up to the next blank.
std::size_t WordEnd(std::string_view text, std::size_t start) {
  std::size_t end = start;
  if (end < text.size() && text[end] == ' ') ++end;
  while (end < text.size() && text[end] != ' ') ++end;
  return end;
}

// b before the lines are added.
int TextBase(bool heading) { return heading ? 25 + gui::FontHeigh(kHeadingFont) : 22; }

}  // namespace

std::string ParagraphText(const PageType* paragraph) {
  std::string text;
  for (const PageType* p = paragraph; p; p = p->Next) {
    if (p != paragraph) text += ' ';
    text += gui::TextLookup(p->Text);
  }
  return text;
}

std::vector<std::string> WrapParagraph(std::string_view text, std::uint8_t font, int width) {
  std::vector<std::string> lines;
  std::string line;
  int line_wide = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    const std::size_t end = WordEnd(text, pos);
    if (line.empty()) {
      while (start < end && text[start] == ' ') ++start;
      if (start == end) {
        pos = end;
        continue;
      }
    }
    const std::string_view word = text.substr(start, end - start);
    const int wide = gui::StringLen(word, font);
    if (line_wide + wide < width) {
      line += word;
      line_wide += wide;
      pos = end;
      continue;
    }
    if (!line.empty()) {
      // The same word starts the next line, without its blank.
      lines.push_back(line);
      line.clear();
      line_wide = 0;
      pos = start;
      continue;
    }
    // Alone and still too wide: as much as fits, at least one character so
    // that the layout always ends.
    std::size_t fit = 1;
    while (fit < word.size() && gui::StringLen(word.substr(0, fit + 1), font) < width) ++fit;
    lines.emplace_back(word.substr(0, fit));
    pos = start + fit;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int MaxMessageLines(bool heading) {
  const int f = gui::FontHeigh(kBodyFont);
  if (f <= 0) return 0;
  return std::max(0, (kMaxHigh - kMessageBaseHigh + kMessageMinBox - TextBase(heading)) / f);
}

MessageLayout LayOutMessage(bool heading, int lines, int first_wide, int second_wide) {
  const int f = gui::FontHeigh(kBodyFont);
  MessageLayout l;
  l.TextTop = heading ? 23 + gui::FontHeigh(kHeadingFont) : 20;
  l.Bottom = TextBase(heading) + lines * f;
  l.BoxHigh = std::max(l.Bottom, kMessageMinBox);
  l.ButtonY = l.BoxHigh + 16;
  l.High = kMessageBaseHigh + std::max(0, l.Bottom - kMessageMinBox);
  l.Y = (kScreenHigh - l.High) / 2 - 10;
  if (second_wide > 0) {
    l.FirstX = 115 - first_wide;
    l.SecondX = 151;
  } else {
    l.FirstX = (266 - first_wide) / 2;
  }
  return l;
}

}  // namespace app
