#include "pc/dos_names.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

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

TEST(DosNames, AliasesForLongClashingAndForbiddenNames) {
  const std::vector<std::string> names{"My Favourite Song.mid", "Song.mid", "SONG.MID", "a+b.mid",
                                       "readme",                "My Favourite Tune.midi"};
  const auto dos = AssignShortNames(names);
  // Sorted by host bytes "SONG.MID" comes first and keeps its name.
  EXPECT_EQ(dos[2], "SONG.MID");
  EXPECT_EQ(dos[1], "SONG~1.MID");
  EXPECT_EQ(dos[0], "MYFAVO~1.MID");
  EXPECT_EQ(dos[5], "MYFAVO~2.MID");
  EXPECT_EQ(dos[3], "A_B~1.MID");
  EXPECT_EQ(dos[4], "README");
}

TEST(DosNames, AliasesDependOnlyOnTheSetOfNames) {
  const std::vector<std::string> forward{"Long name one.mid", "Long name two.mid", "short.mid"};
  const std::vector<std::string> backward{"short.mid", "Long name two.mid", "Long name one.mid"};
  const auto a = AssignShortNames(forward);
  const auto b = AssignShortNames(backward);
  EXPECT_EQ(a[0], b[2]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_EQ(a[2], b[0]);
}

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
