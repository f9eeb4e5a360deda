// An independent reader of the .txl layout, so the tests check the files
// against the format rather than against the compiler's own code.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace txl_test {

struct Decoded {
  std::string name;
  bool masked = false;
  std::vector<std::optional<std::string>> texts;  // index = text number
};

// Expects the signature, a zero-terminated name from byte 5, the count at 38 and the mask flag at
// 40, then records from byte 64 on.
inline std::optional<Decoded> Decode(const std::vector<std::uint8_t>& f, std::uint8_t mask) {
  if (f.size() < 64 || f[0] != 'S' || f[1] != 'M' || f[2] != 'F' || f[3] != 'L') return std::nullopt;
  Decoded d;
  for (std::size_t i = 5; i < 36 && f[i] != 0; ++i) d.name += static_cast<char>(f[i]);
  const std::size_t n = (f[38] << 8) | f[39];
  d.masked = f[40] != 0;
  const std::uint8_t m = d.masked ? mask : 0;
  d.texts.assign(n, std::nullopt);
  std::size_t pos = 64;
  for (std::size_t r = 0; r < n; ++r) {
    if (pos + 2 > f.size()) return std::nullopt;
    const std::size_t k = (f[pos] << 8) | f[pos + 1];
    pos += 2;
    // As n records must carry different numbers below n, a successful result has no unset entry.
    if (k >= n || d.texts[k]) return std::nullopt;
    std::string text;
    for (;; ++pos) {
      if (pos >= f.size()) return std::nullopt;
      // Unmasking comes before the test for the end, because a stored zero in a masked file can be
      // a letter.
      const std::uint8_t c = f[pos] ^ m;
      if (c == 0) break;
      text += static_cast<char>(c);
    }
    ++pos;
    d.texts[k] = text;
  }
  // Bytes left over after the last record make the file malformed.
  if (pos != f.size()) return std::nullopt;
  return d;
}

// A file that cannot be opened gives an empty vector, which Decode refuses.
inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace txl_test
