/*
 * Text is converted to UTF-8 and handed to the sink, while screen clearing and key waiting ask the
 * real standard streams whether a terminal is there.
 */
#include "pc/console.h"

#include <unistd.h>

#include <cstdio>

namespace pc {
namespace {

// Indexed by the byte minus 0x80, so the order is the code page itself: 0x9B is entry 27, ø.
constexpr const char8_t* kCp865High[128] = {
    u8"Ç", u8"ü", u8"é", u8"â", u8"ä", u8"à", u8"å", u8"ç",
    u8"ê", u8"ë", u8"è", u8"ï", u8"î", u8"ì", u8"Ä", u8"Å",
    u8"É", u8"æ", u8"Æ", u8"ô", u8"ö", u8"ò", u8"û", u8"ù",
    u8"ÿ", u8"Ö", u8"Ü", u8"ø", u8"£", u8"Ø", u8"₧", u8"ƒ",
    u8"á", u8"í", u8"ó", u8"ú", u8"ñ", u8"Ñ", u8"ª", u8"º",
    u8"¿", u8"⌐", u8"¬", u8"½", u8"¼", u8"¡", u8"«", u8"¤",
    u8"░", u8"▒", u8"▓", u8"│", u8"┤", u8"╡", u8"╢", u8"╖",
    u8"╕", u8"╣", u8"║", u8"╗", u8"╝", u8"╜", u8"╛", u8"┐",
    u8"└", u8"┴", u8"┬", u8"├", u8"─", u8"┼", u8"╞", u8"╟",
    u8"╚", u8"╔", u8"╩", u8"╦", u8"╠", u8"═", u8"╬", u8"╧",
    u8"╨", u8"╤", u8"╥", u8"╙", u8"╘", u8"╒", u8"╓", u8"╫",
    u8"╪", u8"┘", u8"┌", u8"█", u8"▄", u8"▌", u8"▐", u8"▀",
    u8"α", u8"ß", u8"Γ", u8"π", u8"Σ", u8"σ", u8"µ", u8"τ",
    u8"Φ", u8"Θ", u8"Ω", u8"δ", u8"∞", u8"φ", u8"ε", u8"∩",
    u8"≡", u8"±", u8"≥", u8"≤", u8"⌠", u8"⌡", u8"÷", u8"≈",
    u8"°", u8"∙", u8"·", u8"√", u8"ⁿ", u8"²", u8"■", u8" ",
};

}  // namespace

std::string Cp865ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // Control codes pass through unchanged too, so line feeds keep working.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += reinterpret_cast<const char*>(kCp865High[c - 0x80]);
    }
  }
  return out;
}

Console::Console()
    : sink_([](std::string_view utf8) {
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fflush(stdout);
      }) {}

void Console::Write(std::string_view cp865_text) { sink_(Cp865ToUtf8(cp865_text)); }

void Console::WriteLine(std::string_view cp865_text) {
  Write(cp865_text);
  sink_("\n");
}

void Console::ClearScreen() {
  // Keeps escape sequences out of redirected output; the test looks at standard output even when
  // another sink is set.
  if (isatty(STDOUT_FILENO)) sink_("\x1b[H\x1b[2J");
}

char Console::WaitKey() {
  if (!isatty(STDIN_FILENO)) return 0;
  char c = 0;
  // End of input and read errors also give 0. The terminal's mode is left alone, so in line mode
  // this returns only after Enter.
  return ::read(STDIN_FILENO, &c, 1) == 1 ? c : 0;
}

}  // namespace pc
