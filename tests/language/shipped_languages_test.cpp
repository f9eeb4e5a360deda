// The language files the build puts into the program directory.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "language/txl_decode.h"
#include "txl_compiler.h"

namespace {

constexpr int kTextCount = 399;

struct Shipped {
  const char* file;
  const char* display_name;
  bool masked;
};
constexpr Shipped kShipped[] = {{"english", "English", false}, {"dansk", "Dansk", true}};

// Every number that some screen, requester, driver or console message shows.
std::vector<int> UsedNumbers() {
  std::vector<int> used;
  const int ranges[][2] = {{0, 130},   {132, 133}, {135, 139}, {141, 158}, {162, 163}, {166, 169},
                           {172, 183}, {185, 211}, {213, 218}, {222, 225}, {236, 299}, {301, 345},
                           {348, 391}, {394, 398}};
  for (const auto& r : ranges) {
    for (int k = r[0]; k <= r[1]; ++k) used.push_back(k);
  }
  return used;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedLanguages, CompleteAndBuiltIntoTheProgramDirectory) {
  for (const auto& s : kShipped) {
    SCOPED_TRACE(s.file);
    const auto source = ReadText(std::string(SEQDECK_SOURCE_DIR) + "/assets/lang/" + s.file + ".txt");
    const auto parsed = txl::ParseSource(source, kTextCount);
    ASSERT_TRUE(parsed.ok()) << parsed.errors[0].line << ": " << parsed.errors[0].message;

    const auto image = txl_test::ReadFile(std::string(SEQDECK_PROGRAM_DIR) + "/" + s.file + ".txl");
    const auto decoded = txl_test::Decode(image, txl::kMask);
    ASSERT_TRUE(decoded) << "missing or malformed " << s.file << ".txl";
    EXPECT_EQ(decoded->name, s.display_name);
    EXPECT_EQ(decoded->masked, s.masked);
    ASSERT_EQ(decoded->texts.size(), static_cast<std::size_t>(kTextCount));
    for (int k = 0; k < kTextCount; ++k) EXPECT_EQ(decoded->texts[k], parsed.language.texts[k]) << "text " << k;
  }
}

TEST(ShippedLanguages, TextsTheProgramRewritesOrCopiesFit) {
  for (const auto& s : kShipped) {
    SCOPED_TRACE(s.file);
    const auto parsed =
        txl::ParseSource(ReadText(std::string(SEQDECK_SOURCE_DIR) + "/assets/lang/" + s.file + ".txt"), kTextCount);
    ASSERT_TRUE(parsed.ok());
    const auto& t = parsed.language.texts;
    for (const int k : UsedNumbers()) EXPECT_FALSE(t[k].empty()) << "text " << k << " is used but empty";
    // The version goes into characters 19 to 24 of the information title.
    ASSERT_GE(t[135].size(), 24u);
    EXPECT_EQ(t[135].substr(18, 6), "V 1.25");
    EXPECT_EQ(t[135][17], ' ');
    // Copied into 16-character name fields.
    for (const int k : {299, 302, 372, 373}) EXPECT_LE(t[k].size(), 16u) << "text " << k;
    // The import message puts the drive letter over the first character.
    EXPECT_EQ(t[363].substr(0, 2), "A:");
    // The stored-parts markers of the configuration list must tell apart.
    EXPECT_NE(t[208][0], t[209][0]);
    EXPECT_NE(t[208][0], t[210][0]);
    EXPECT_NE(t[209][0], t[210][0]);
    // The usage line ends with the rejected option in quotes.
    EXPECT_EQ(t[345].back(), ' ');
    // Console lines stay within 79 columns.
    for (const int k : {339, 340, 341, 342, 343, 344, 345, 348, 349, 350, 351, 352, 353, 391, 394, 395, 396}) {
      EXPECT_LE(t[k].size(), 79u) << "text " << k;
    }
  }
}

TEST(ShippedLanguages, EnglishKeepsTheQuotedLabelsAndDanishHasItsLetters) {
  const auto en = txl::ParseSource(ReadText(std::string(SEQDECK_SOURCE_DIR) + "/assets/lang/english.txt"), kTextCount);
  const auto da = txl::ParseSource(ReadText(std::string(SEQDECK_SOURCE_DIR) + "/assets/lang/dansk.txt"), kTextCount);
  ASSERT_TRUE(en.ok() && da.ok());
  EXPECT_EQ(en.language.texts[3], "pan");
  EXPECT_EQ(en.language.texts[4], "chorus");
  EXPECT_EQ(en.language.texts[5], "reverb");

  std::string all;
  for (const auto& text : da.language.texts) all += text;
  for (const char c : {'\xE6', '\xF8', '\xE5', '\xC6', '\xD8', '\xC5'}) {
    EXPECT_NE(all.find(c), std::string::npos) << "Danish lacks byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  // A translation, not a copy: most used texts differ.
  int same = 0;
  for (const int k : UsedNumbers()) same += en.language.texts[k] == da.language.texts[k];
  EXPECT_LT(same, 80);
}

}  // namespace
