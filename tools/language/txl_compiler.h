// Language text compiler: turns a UTF-8 text source into a .txl language file.
//
// Source format (one entry a line, UTF-8, LF or CR LF line ends):
//
//   # a comment: a line whose first non-blank character is '#'
//   @name: English          the display name shown in the language list
//   0: MIDI                 text number, colon, text
//   7: "  padded  "         quotes keep leading and trailing blanks
//   8: ""                   an empty text must be written as ""
//   9: say "hi" # twice     unquoted: the rest of the line, trailing blanks
//                           dropped; '#', '"' and '\' inside are plain
//
// Inside quotes, \" stands for a quote and \\ for a backslash; no other
// escapes exist, and nothing but blanks may follow the closing quote. A text
// that begins with a quote must therefore be quoted. Every number from 0 to
// the highest one must occur exactly once.
//
// Characters: printable ASCII and those Latin-1 characters that the console
// code page can show as well (the targets of the keyboard's 865 -> Latin-1
// table), so that every text can also be printed in text mode. Anything else
// (control characters, tabs, the placeholder range 127..159, characters
// beyond Latin-1) is refused.
//
// File layout (big-endian): "SMFL", a zero byte, the display name padded with
// zeros to offset 36, two zero bytes, the record count N at offset 38, the
// scramble flag at offset 40, zeros up to offset 64, then N records of
// number, text bytes, zero. A masked file XORs each text byte and each
// terminator with kMask; numbers and header stay plain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace txl {

inline constexpr std::uint8_t kMask = 0x5A;
inline constexpr std::size_t kHeaderSize = 64;
inline constexpr std::size_t kNameOffset = 5;
inline constexpr std::size_t kNameMaxChars = 30;
inline constexpr std::size_t kCountOffset = 38;
inline constexpr std::size_t kScrambleOffset = 40;
inline constexpr int kMaxTexts = 1000;
inline constexpr std::size_t kMaxFileSize = 65535;

struct Diagnostic {
  int line = 0;  // 1-based source line, 0 when the problem concerns the whole source
  std::string message;
};

// Texts and the display name are held in the fonts' bytes, not UTF-8.
struct LanguageSource {
  std::string display_name;
  std::vector<std::string> texts;  // index = text number
};

struct ParseResult {
  LanguageSource language;
  std::vector<Diagnostic> errors;
  bool ok() const { return errors.empty(); }
};

// The font byte for a Unicode code point, or nothing when it has none.
std::optional<std::uint8_t> FontByte(char32_t code_point);

// Converts UTF-8 to font bytes. On failure returns nothing and describes the
// offending character in *error.
std::optional<std::string> Utf8ToFontBytes(std::string_view utf8, std::string* error);

// Parses a source. With required_count > 0 the numbers must be exactly
// 0 .. required_count - 1; otherwise 0 .. the highest number used.
ParseResult ParseSource(std::string_view source, int required_count = 0);

// Lays the language out as a .txl image; nothing when it cannot be stored
// (too many texts, file too large), with the reason in *error.
std::optional<std::vector<std::uint8_t>> BuildTxl(const LanguageSource& language, bool masked,
                                                  std::string* error);

}  // namespace txl
