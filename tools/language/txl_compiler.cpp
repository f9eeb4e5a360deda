/*
 * Turns a UTF-8 source into font bytes and lays those out as a file image. ParseSource cuts the
 * source into lines and sends an entry's text through ParseValue, which strips blanks and quotes,
 * then through Utf8ToFontBytes, which decodes with DecodeOne and maps with FontByte. These helpers
 * signal failure with an empty optional; ParseSource adds the line number and carries on, so one
 * run can report problems from many lines. It fills the texts only when no error was recorded.
 * BuildTxl is a separate step that checks its own limits, since a caller can also fill a
 * LanguageSource directly.
 */
#include "txl_compiler.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "shell/code_page.h"

namespace txl {
namespace {

// A Latin-1 character outside the keyboard's code page table could be drawn
// but not printed on the console, so the compiler refuses it.
const auto& kCodePageToLatin1 = shell::ASCII_ANSI_Table;

std::string Describe(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns nothing for
// malformed input (bad lead byte, truncation, overlong form, surrogate).
std::optional<char32_t> DecodeOne(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  // Smallest code point that needs this sequence length; a smaller result is an overlong form. C0
  // 80 decodes to 0, which is below 0x80, and is refused.
  char32_t min = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  // The last byte needed is s[i + extra], so this keeps the loop inside the view. On failure i
  // stays where it was; only success moves it.
  if (i + extra >= s.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += extra + 1;
  return cp;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The text part of an entry, still in UTF-8; nothing on a syntax error.
std::optional<std::string> ParseValue(std::string_view rest, std::string* error) {
  rest = TrimRight(TrimLeft(rest));
  if (rest.empty()) {
    *error = "missing text (write \"\" for an empty text)";
    return std::nullopt;
  }
  // Only a leading quote switches to quoted mode; later quotes and backslashes in unquoted text
  // are copied as they are.
  if (rest.front() != '"') return std::string(rest);
  std::string out;
  // Going byte by byte is enough here: in UTF-8 the bytes of a multi-byte character are all 0x80
  // or above, so none can look like a quote or a backslash.
  for (std::size_t i = 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '\\') {
      if (i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
        out += rest[++i];
        continue;
      }
      *error = "unknown escape in quoted text (only \\\" and \\\\ exist)";
      return std::nullopt;
    }
    if (c == '"') {
      // Blanks after the closing quote were already trimmed, so it must be the last byte left.
      if (i + 1 != rest.size()) {
        *error = "characters after the closing quote";
        return std::nullopt;
      }
      return out;
    }
    out += c;
  }
  *error = "quoted text has no closing quote";
  return std::nullopt;
}

// Joins runs of consecutive numbers, so 1, 2, 3, 7 becomes "1-3, 7". Expects ascending input
// without duplicates; an empty list gives an empty string.
std::string RangeList(const std::vector<int>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(numbers[i]);
    if (j > i) out += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return out;
}

}  // namespace

// A character keeps its Latin-1 value as its font byte; the table is searched only to see whether
// the code page can produce it. 0x7F to 0x9F fall between the two ranges and are refused.
std::optional<std::uint8_t> FontByte(char32_t cp) {
  if (cp >= 0x20 && cp <= 0x7E) return static_cast<std::uint8_t>(cp);
  if (cp >= 0xA0 && cp <= 0xFF) {
    const auto b = static_cast<std::uint8_t>(cp);
    if (std::find(kCodePageToLatin1.begin(), kCodePageToLatin1.end(), b) != kCodePageToLatin1.end()) return b;
  }
  return std::nullopt;
}

// The position in a message counts characters, not bytes, and starts at 1 within the text passed
// in. For a quoted entry the quotes and escapes are already gone, so it is not a column of the
// source line.
std::optional<std::string> Utf8ToFontBytes(std::string_view utf8, std::string* error) {
  std::string out;
  std::size_t i = 0;
  int column = 1;
  while (i < utf8.size()) {
    const auto cp = DecodeOne(utf8, i);
    if (!cp) {
      *error = "malformed UTF-8 at character " + std::to_string(column);
      return std::nullopt;
    }
    const auto byte = FontByte(*cp);
    if (!byte) {
      *error = "character " + Describe(*cp) + " at character " + std::to_string(column) +
               " has no byte in the fonts' character set";
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
    ++column;
  }
  return out;
}

ParseResult ParseSource(std::string_view source, int required_count) {
  ParseResult result;
  auto fail = [&](int line, std::string message) { result.errors.push_back({line, std::move(message)}); };

  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);

  std::map<int, std::pair<std::string, int>> entries;  // number -> (font bytes, line)
  int name_line = 0;
  int line_no = 0;
  while (!source.empty()) {
    ++line_no;
    const std::size_t end = source.find('\n');
    // Without a final newline, end is npos and substr takes the whole remainder, so the last line
    // is still parsed.
    std::string_view line = source.substr(0, end);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    // Must go before the value is parsed: IsBlank does not count '\r', so it would end up in the
    // text or after a closing quote.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string_view body = TrimLeft(line);
    if (body.empty() || body.front() == '#') continue;

    std::string_view rest;
    int number = -1;
    if (body.front() == '@') {
      const std::size_t colon = body.find(':');
      // For "@name: English" the colon is at 5 and substr(1, 4) gives "name". Blanks before the
      // colon are accepted, blanks after '@' are not.
      if (TrimRight(body.substr(1, colon == std::string_view::npos ? body.size() : colon - 1)) != "name" ||
          colon == std::string_view::npos) {
        fail(line_no, "unknown directive (only \"@name: ...\" exists)");
        continue;
      }
      if (name_line != 0) {
        fail(line_no, "second @name line (first on line " + std::to_string(name_line) + ")");
        continue;
      }
      // Set before the value is checked, so a bad name gives its own error but not the "no @name
      // line" one as well.
      name_line = line_no;
      rest = body.substr(colon + 1);
    } else if (body.front() >= '0' && body.front() <= '9') {
      std::size_t k = 0;
      long value = 0;
      while (k < body.size() && body[k] >= '0' && body[k] <= '9') {
        // Clamping keeps long digit strings from overflowing while staying above kMaxTexts, so
        // they are still refused; the message then shows 1000000.
        value = std::min<long>(value * 10 + (body[k] - '0'), 1000000);
        ++k;
      }
      const std::string_view after = TrimLeft(body.substr(k));
      if (after.empty() || after.front() != ':') {
        fail(line_no, "expected ':' after the text number");
        continue;
      }
      if (value >= kMaxTexts) {
        fail(line_no, "text number " + std::to_string(value) + " is above " + std::to_string(kMaxTexts - 1));
        continue;
      }
      number = static_cast<int>(value);
      rest = after.substr(1);
    } else {
      fail(line_no, "expected \"number: text\", \"@name: ...\" or a # comment");
      continue;
    }

    std::string error;
    const auto utf8 = ParseValue(rest, &error);
    if (!utf8) {
      fail(line_no, error);
      continue;
    }
    auto bytes = Utf8ToFontBytes(*utf8, &error);
    if (!bytes) {
      fail(line_no, error);
      continue;
    }

    // number is still -1 only for an @name line.
    if (number < 0) {
      const std::string& name = *bytes;
      if (name.empty()) {
        fail(line_no, "the display name is empty");
      } else if (name.size() > kNameMaxChars) {
        fail(line_no, "the display name is longer than " + std::to_string(kNameMaxChars) + " characters");
      } else if (static_cast<unsigned char>(name[0]) <= 32 || static_cast<unsigned char>(name[0]) >= 157) {
        // The language list is sorted between sentinels that only enclose
        // names starting with a byte from 33 to 156.
        fail(line_no, "the display name must begin with a character from '!' to '~'");
      } else {
        result.language.display_name = name;
      }
      continue;
    }
    if (required_count > 0 && number >= required_count) {
      fail(line_no, "text number " + std::to_string(number) + " is outside 0.." + std::to_string(required_count - 1));
      continue;
    }
    // try_emplace leaves an existing entry alone, so the first definition and its line number
    // survive for the message.
    const auto [it, inserted] = entries.try_emplace(number, std::move(*bytes), line_no);
    if (!inserted) {
      fail(line_no, "text " + std::to_string(number) + " is defined twice (first on line " +
                        std::to_string(it->second.second) + ")");
    }
  }

  if (name_line == 0) fail(0, "no \"@name: ...\" line");

  // With no required count, the highest accepted number sets the size: 0, 1 and 4 give 5, and 2-3
  // are reported missing. An entry refused earlier was not stored, so its number can show up here
  // too.
  const int count = required_count > 0 ? required_count : (entries.empty() ? 0 : entries.rbegin()->first + 1);
  if (count == 0) fail(0, "no texts");
  std::vector<int> missing;
  for (int k = 0; k < count; ++k) {
    if (!entries.count(k)) missing.push_back(k);
  }
  if (!missing.empty()) fail(0, "missing texts: " + RangeList(missing));

  // No errors means the keys are exactly 0 to count - 1, so each index fits the resized vector.
  if (result.ok()) {
    result.language.texts.resize(count);
    for (auto& [number, entry] : entries) result.language.texts[number] = std::move(entry.first);
  }
  return result;
}

std::optional<std::vector<std::uint8_t>> BuildTxl(const LanguageSource& language, bool masked, std::string* error) {
  if (language.texts.empty() || language.texts.size() > static_cast<std::size_t>(kMaxTexts)) {
    *error = "a language file holds 1 to " + std::to_string(kMaxTexts) + " texts";
    return std::nullopt;
  }
  if (language.display_name.empty() || language.display_name.size() > kNameMaxChars) {
    *error = "the display name must have 1 to " + std::to_string(kNameMaxChars) + " characters";
    return std::nullopt;
  }
  for (const auto& text : language.texts) {
    // Zero marks the end of a record, so a zero inside a text would cut it short. Masking does not
    // change this: only a zero byte XORs to the mask itself.
    if (text.find('\0') != std::string::npos) {
      *error = "a text contains a zero byte";
      return std::nullopt;
    }
  }

  std::vector<std::uint8_t> out(kHeaderSize, 0);
  const char magic[] = {'S', 'M', 'F', 'L'};
  std::copy(std::begin(magic), std::end(magic), out.begin());
  std::copy(language.display_name.begin(), language.display_name.end(), out.begin() + kNameOffset);
  // kMaxTexts keeps the count within 16 bits; 1000 is stored as 03 E8.
  const auto n = static_cast<std::uint16_t>(language.texts.size());
  out[kCountOffset] = static_cast<std::uint8_t>(n >> 8);
  out[kCountOffset + 1] = static_cast<std::uint8_t>(n & 0xFF);
  out[kScrambleOffset] = masked ? 1 : 0;

  const std::uint8_t mask = masked ? kMask : 0;
  for (std::size_t k = 0; k < language.texts.size(); ++k) {
    out.push_back(static_cast<std::uint8_t>(k >> 8));
    out.push_back(static_cast<std::uint8_t>(k & 0xFF));
    for (const char c : language.texts[k]) out.push_back(static_cast<std::uint8_t>(c) ^ mask);
    // The terminator is zero XOR mask, which is the mask itself. Unmasked, text 0 "MIDI" becomes
    // 00 00 4D 49 44 49 00.
    out.push_back(mask);
  }
  if (out.size() > kMaxFileSize) {
    *error = "the language file would be " + std::to_string(out.size()) + " bytes, more than " +
             std::to_string(kMaxFileSize);
    return std::nullopt;
  }
  return out;
}

}  // namespace txl
