/*
 * Checks how host file names become DOS names and how searches match them. AssignShortNames takes
 * a directory's names together and returns one DOS name for each, at the same index: the name
 * itself in upper case where that works, otherwise an alias with a tilde. IsValidShortName serves
 * as the measure for those aliases, and MatchesPattern compares a name with a wildcard pattern.
 */
#include "pc/dos_names.h"

#include <gtest/gtest.h>

#include <set>

namespace pc {
namespace {

// Lower case and the tilde are valid; the aliases depend on the tilde.
TEST(DosNames, ValidShortNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"SEQDECK.CFG", true}, {"song.mid", true},  {"A", true},          {"12345678.123", true},
      {"123456789", false},  {"A.1234", false},   {"A.B.C", false},     {"a b.mid", false},
      {"a+b.mid", false},    {".hidden", false},  {"trailing.", false}, {"", false},
      {"..", false},         {"x~1.mid", true},   {"ÆBLE.MID", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidShortName(c.name), c.valid) << c.name;
}

// Without regard to case Song.mid and SONG.MID are the same name, so one of them needs an alias.
// Blanks drop out of an alias, a plus sign becomes an underscore and ".midi" is cut to ".MID".
TEST(DosNames, AliasesForLongClashingAndForbiddenNames) {
  const std::vector<std::string> names{"My Favourite Song.mid", "Song.mid", "SONG.MID", "a+b.mid",
                                       "readme",                "My Favourite Tune.midi"};
  const auto dos = AssignShortNames(names);
  // Sorted by host bytes "SONG.MID" comes first and keeps its name.
  EXPECT_EQ(dos[2], "SONG.MID");
  EXPECT_EQ(dos[4], "README");
  struct Case {
    std::size_t index;
    const char* prefix;
    const char* extension;
  } aliases[] = {{0, "MYFA~", ".MID"}, {5, "MYFA~", ".MID"}, {1, "SONG~", ".MID"}, {3, "A_B~", ".MID"}};
  for (const auto& c : aliases) {
    const std::string& alias = dos[c.index];
    EXPECT_TRUE(IsValidShortName(alias)) << alias;
    EXPECT_EQ(alias.rfind(c.prefix, 0), 0u) << alias;
    EXPECT_EQ(alias.substr(alias.size() - 4), c.extension) << alias;
  }
  // Both share the start MYFA~ and the extension, so only the characters after the tilde can tell
  // them apart.
  EXPECT_NE(dos[0], dos[5]);
}

// The second list is the first one reversed, so index 0 pairs with 2.
TEST(DosNames, AliasesDependOnlyOnTheSetOfNames) {
  const std::vector<std::string> forward{"Long name one.mid", "Long name two.mid", "short.mid"};
  const std::vector<std::string> backward{"short.mid", "Long name two.mid", "Long name one.mid"};
  const auto a = AssignShortNames(forward);
  const auto b = AssignShortNames(backward);
  EXPECT_EQ(a[0], b[2]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_EQ(a[2], b[0]);
}

// Aliases numbered in directory order would shift here: a1b2c3 moves from index 0 to 1 and gains
// some 200 neighbours with the same beginning.
TEST(DosNames, AliasesStayWhenOtherEntriesComeAndGo) {
  const std::vector<std::string> before{"seqdeck-a1b2c3", "seqdeck-x9y8z7"};
  std::vector<std::string> after{"seqdeck-000000", "seqdeck-a1b2c3", "seqdeck-zzzzzz"};
  for (int i = 0; i < 200; ++i) after.push_back("seqdeck-" + std::to_string(100000 + i));
  const auto first = AssignShortNames(before);
  const auto second = AssignShortNames(after);
  EXPECT_EQ(first[0], second[1]);
  std::set<std::string> unique(second.begin(), second.end());
  EXPECT_EQ(unique.size(), second.size());
}

// A missing extension still matches "*.*", while "*.MID" does not take the longer ".MIDI".
TEST(DosNames, WildcardsMatchBaseAndExtensionApart) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"SONG.MID", "*.MID", true},  {"SONG.MID", "*.*", true},     {"README", "*.*", true},
      {"README", "*.MID", false},   {"SONG.MID", "S?NG.MID", true}, {"SONG.MID", "SO*.M*", true},
      {"SONG.MIDI", "*.MID", false}, {"SONG.MID", "song.mid", true}, {"SONGS.MID", "SONG.MID", false},
      {"ENGLISH.TXL", "*.TXL", true}, {"X.TXL", "?.TXL", true},      {"XY.TXL", "?.TXL", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
}  // namespace pc
