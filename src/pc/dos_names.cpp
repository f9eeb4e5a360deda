/*
 * Decides which host names can stand as DOS names, makes aliases for the others and matches names
 * against wildcards. AssignShortNames works on a whole directory at once, since an alias must
 * differ from every other name there. The functions keep no state, so the same set of names gives
 * the same result each time.
 */
#include "pc/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>

namespace pc {
namespace {

bool IsAllowedChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  // Bytes above 127 are not in the list, so each byte of a UTF-8 letter counts as forbidden and
  // becomes its own underscore in an alias.
  static constexpr std::string_view kExtra = "!#$%&'()-@^_`{}~";
  return kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  // A leading dot starts no extension: ".profile" is all base, while "a.tar.gz" splits into
  // "a.tar" and "gz".
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string CleanPart(std::string_view part, std::size_t limit) {
  std::string out;
  for (unsigned char c : part) {
    // The limit counts characters kept, not read: "My Song" with a limit of 4 gives "MYSO".
    if (out.size() == limit) break;
    if (c == ' ' || c == '.') continue;
    out += IsAllowedChar(c) ? static_cast<char>(c) : '_';
  }
  return UpperAscii(out);
}

// Three base-36 characters from the FNV-1a hash of the host name, so that an
// alias depends on its own name only and stays put while other entries come
// and go. `salt` resolves the rare collision.
std::string HashTail(std::string_view name, std::uint32_t salt) {
  std::uint32_t hash = 2166136261u ^ salt;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string tail(3, '0');
  for (char& c : tail) {
    c = kDigits[hash % 36];
    hash /= 36;
  }
  return tail;
}

bool MatchPart(std::string_view text, std::string_view pattern) {
  std::size_t i = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    const char c = pattern[p];
    // Whatever follows a star in the same part is ignored, so "A*B" matches "AXC".
    if (c == '*') return true;
    if (c == '?') {
      if (i < text.size()) ++i;
      continue;
    }
    if (i >= text.size() || UpperAscii(std::string_view(&text[i], 1))[0] != UpperAscii(std::string_view(&c, 1))[0]) {
      return false;
    }
    ++i;
  }
  return i == text.size();
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsValidShortName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Splitting at the first dot puts a second one into the extension, where it is refused as a
  // character: "a.b.c" fails.
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (unsigned char c : base) {
    if (!IsAllowedChar(c)) return false;
  }
  for (unsigned char c : ext) {
    if (!IsAllowedChar(c)) return false;
  }
  return true;
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& host_names) {
  std::vector<std::size_t> order(host_names.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting makes the outcome independent of the order the host lists names in. Of "README" and
  // "readme" the first sorts lower and keeps the name; the other gets an alias.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return host_names[a] < host_names[b]; });

  std::vector<std::string> result(host_names.size());
  std::set<std::string> taken;
  std::vector<std::size_t> need_alias;
  for (std::size_t index : order) {
    const std::string& name = host_names[index];
    if (IsValidShortName(name) && taken.insert(UpperAscii(name)).second) {
      result[index] = UpperAscii(name);
    } else {
      need_alias.push_back(index);
    }
  }
  // Runs after all valid names are taken, so an alias can never claim the name of a real 8.3 file.
  for (std::size_t index : need_alias) {
    const auto [base_part, ext_part] = SplitExtension(host_names[index]);
    std::string basis = CleanPart(base_part, 4);
    const std::string ext = CleanPart(ext_part, 3);
    if (basis.empty()) basis = "_";
    for (std::uint32_t salt = 0;; ++salt) {
      const std::string alias = basis + "~" + HashTail(host_names[index], salt) + (ext.empty() ? "" : "." + ext);
      if (taken.insert(alias).second) {
        result[index] = alias;
        break;
      }
    }
  }
  return result;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // "*.*" also matches names without an extension, which the split match below would do as well;
  // "*." matches only those.
  if (pattern == "*" || pattern == "*.*") return true;
  if (name == "." || name == "..") return pattern == name;
  const auto [name_base, name_ext] = SplitExtension(name);
  const auto dot = pattern.find('.');
  const std::string_view pattern_base = pattern.substr(0, dot);
  const std::string_view pattern_ext = dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
  return MatchPart(name_base, pattern_base) && MatchPart(name_ext, pattern_ext);
}

}  // namespace pc
