// How a message requester lays out its paragraphs: the body word-wrapped
// into lines under 135 pixels, and the requester's size and button places
// that follow from the number of lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/abi/qtdr_gui.h"

namespace app {

constexpr int kMessageLineWidth = 135;
// Body lines and the heading start at these screen columns.
constexpr int kMessageTextX = 210;
constexpr int kMessageHeadingX = 203;
constexpr int kMessageHeadingY = 16;
constexpr int kMessageX = 174;
constexpr int kMessageWide = 290;
constexpr int kMessageBoxWide = 240;
constexpr int kMessageMinBox = 75;
constexpr int kMessageBaseHigh = 168;
constexpr std::uint8_t kBodyFont = 1;
constexpr std::uint8_t kHeadingFont = 2;

// The texts of a paragraph chain joined with one blank.
std::string ParagraphText(const PageType* paragraph);

// Words carry their leading blank; blanks that would start a line are
// dropped. A word too wide for any line is cut where the line is full and
// goes on in the next.
std::vector<std::string> WrapParagraph(std::string_view text, std::uint8_t font, int width = kMessageLineWidth);

struct MessageLayout {
  int TextTop = 0;   // y0: the first body line, inside the requester
  int Bottom = 0;    // b: the text's bottom edge
  int BoxHigh = 0;   // the message box
  int ButtonY = 0;
  int FirstX = 0;    // the first (or only) button
  int SecondX = 0;
  int High = 0;      // H
  int Y = 0;         // where the requester opens
};

// The layout for `lines` body lines, with or without a heading, for buttons
// of these widths (second 0: one button).
MessageLayout LayOutMessage(bool heading, int lines, int first_wide, int second_wide);
// The most body lines that keep the requester's top on the screen.
int MaxMessageLines(bool heading);

}  // namespace app
