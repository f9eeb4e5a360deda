/*
 * Checks the language compiler from source text to finished file. ParseSource turns a source into
 * a display name and numbered texts or into errors with line numbers, Utf8ToFontBytes converts the
 * characters, and BuildTxl lays the texts out as a plain or masked image. The first tests call
 * these functions directly and read images back with Decode; the fixture at the end runs the built
 * command-line tool on files in a scratch directory and looks at its exit status, its error output
 * and the files it leaves.
 */
#include "txl_compiler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "language/txl_decode.h"

namespace {

struct BadSource {
  const char* what;
  std::string source;
  int count;
  int line;
  const char* message;
};

TEST(TxlCompiler, RefusesBrokenSources) {
  // Missing numbers are reported as ranges. With 1, 4 and 9 defined and no count, the gaps run up
  // to the highest number: 0, 2-3, 5-8. With a count of 5 and only 0 and 1 defined, the tail 2-4
  // is missing as well.
  const BadSource cases[] = {
      {"duplicate", "@name: X\n0: a\n1: b\n0: c\n", 0, 4, "text 0 is defined twice (first on line 2)"},
      {"gap", "@name: X\n0: a\n2: c\n", 0, 0, "missing texts: 1"},
      {"missing tail", "@name: X\n0: a\n1: b\n", 5, 0, "missing texts: 2-4"},
      {"ranges", "@name: X\n1: a\n4: b\n9: c\n", 0, 0, "missing texts: 0, 2-3, 5-8"},
      {"above count", "@name: X\n0: a\n1: b\n2: c\n", 2, 4, "outside 0..1"},
      {"above table", "@name: X\n0: a\n1000: b\n", 0, 3, "above 999"},
      {"no name", "0: a\n", 0, 0, "no \"@name"},
      {"two names", "@name: X\n@name: Y\n0: a\n", 0, 2, "second @name"},
      {"empty value", "@name: X\n0:\n", 0, 2, "missing text"},
      {"no colon", "@name: X\n0 a\n", 0, 2, "expected ':'"},
      {"stray line", "@name: X\nhello\n0: a\n", 0, 2, "expected \"number: text\""},
      {"open quote", "@name: X\n0: \"abc\n", 0, 2, "no closing quote"},
      {"bad escape", "@name: X\n0: \"a\\nb\"\n", 0, 2, "unknown escape"},
      {"after quote", "@name: X\n0: \"a\" b\n", 0, 2, "after the closing quote"},
      {"no font byte", "@name: X\n0: a\xC2\xA9\n", 0, 2, "U+00A9"},
      {"name blank first", "@name: \" X\"\n0: a\n", 0, 1, "must begin with"},
      {"name too long", "@name: " + std::string(31, 'n') + "\n0: a\n", 0, 1, "longer than 30"},
      {"name empty", "@name: \"\"\n0: a\n", 0, 1, "display name is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = txl::ParseSource(c.source, c.count);
    ASSERT_FALSE(r.ok());
    bool found = false;
    // A source may give several errors, so the expected one can stand anywhere in the list, but
    // its line and its fragment must match in the same entry.
    for (const auto& d : r.errors) found |= d.line == c.line && d.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << "first error: line " << r.errors[0].line << ": " << r.errors[0].message;
  }
}

TEST(TxlCompiler, ReadsQuotesCommentsAndLineEnds) {
  // Starts with a UTF-8 byte order mark and mixes CR LF with bare LF line ends; none of these
  // bytes may reach a text.
  const std::string source =
      "\xEF\xBB\xBF# comment\r\n"
      "  # indented comment\r\n"
      "@name: Test\r\n"
      "\r\n"
      "2: \"  both ends  \"\r\n"
      "0: plain text, trailing blanks dropped   \r\n"
      "1: \"\"\r\n"
      "3: not # a comment, \"quotes\" and \\ stay\r\n"
      "4: \"say \\\"hi\\\" \\\\ done\"\n"
      "005 : leading zeros\n";
  const auto r = txl::ParseSource(source);
  ASSERT_TRUE(r.ok()) << r.errors[0].line << ": " << r.errors[0].message;
  EXPECT_EQ(r.language.display_name, "Test");
  // The order is by text number, not by source line: number 2 comes first in the source and third
  // here. "005" counts as 5, and a quoted empty string is a real text, whereas nothing after the
  // colon is an error.
  const std::vector<std::string> want = {"plain text, trailing blanks dropped", "", "  both ends  ",
                                         "not # a comment, \"quotes\" and \\ stay", "say \"hi\" \\ done",
                                         "leading zeros"};
  EXPECT_EQ(r.language.texts, want);
}

// An accepted character becomes the single byte of its Latin-1 code: C3 A6 encodes U+00E6 and
// turns into E6. Being in Latin-1 is not enough, as the refused characters below show.
TEST(TxlCompiler, TurnsLatin1IntoFontBytes) {
  struct Case {
    const char* utf8;
    const char* bytes;  // nullptr: refused
  };
  const Case cases[] = {
      {"Hello ~!", "Hello ~!"},
      {"\xC3\xA6\xC3\xB8\xC3\xA5\xC3\x86\xC3\x98\xC3\x85", "\xE6\xF8\xE5\xC6\xD8\xC5"},  // æøåÆØÅ
      {"\xC3\xA9\xC3\xBC\xC3\x9F\xC3\xBF", "\xE9\xFC\xDF\xFF"},                          // éüßÿ
      {"\xC2\xB0\xC2\xBD\xC2\xBF\xC2\xA1\xC2\xAB\xC2\xB1\xC2\xA3", "\xB0\xBD\xBF\xA1\xAB\xB1\xA3"},
      {"\xC3\x81", nullptr},          // Á: drawable, but the console has no such character
      {"\xC2\xBB", nullptr},          // »
      {"\xC2\xA0", nullptr},          // no-break space
      {"\xE2\x82\xAC", nullptr},      // euro sign, beyond Latin-1
      {"\xC2\x85", nullptr},          // C1 control, the fonts' placeholder range
      {"a\tb", nullptr},
      {"\x7F", nullptr},
      {"\xC3", nullptr},              // truncated sequence
      {"\xC0\xAF", nullptr},          // overlong '/'
      {"\xED\xA0\x80", nullptr},      // surrogate
      {"\xFF", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string error;
    const auto got = txl::Utf8ToFontBytes(c.utf8, &error);
    if (c.bytes) {
      ASSERT_TRUE(got.has_value()) << error;
      EXPECT_EQ(*got, c.bytes);
    } else {
      EXPECT_FALSE(got.has_value());
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(TxlCompiler, PlainAndMaskedFilesHoldTheSameTexts) {
  // 'Z' masks to a zero byte and a text of 0x5A-free bytes masks its
  // terminator to 'Z': both must survive the round trip.
  const auto r = txl::ParseSource(
      "@name: Dansk\n0: Zebra ZZ\n1: \"\"\n2: bl\xC3\xA5 \xC3\xA6" "bler p\xC3\xA5 \xC3\xB8" "en\n3: \" x \"\n");
  ASSERT_TRUE(r.ok());
  std::string error;
  const auto plain = txl::BuildTxl(r.language, false, &error);
  const auto masked = txl::BuildTxl(r.language, true, &error);
  ASSERT_TRUE(plain && masked) << error;
  // Masking changes bytes one for one, so it cannot alter the length.
  ASSERT_EQ(plain->size(), masked->size());

  // Both calls pass the mask; Decode applies it only when the flag in the header is set.
  const auto a = txl_test::Decode(*plain, txl::kMask);
  const auto b = txl_test::Decode(*masked, txl::kMask);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->masked);
  EXPECT_TRUE(b->masked);
  EXPECT_EQ(a->name, "Dansk");
  EXPECT_EQ(b->name, "Dansk");
  const std::vector<std::optional<std::string>> want = {"Zebra ZZ", "", "bl\xE5 \xE6" "bler p\xE5 \xF8" "en", " x "};
  EXPECT_EQ(a->texts, want);
  EXPECT_EQ(b->texts, want);

  // Only the scramble flag and the text bytes differ; numbers stay plain.
  for (std::size_t i = 0; i < 64; ++i) {
    // Byte 40 is the scramble flag, the one header byte that may differ.
    if (i != 40) {
      EXPECT_EQ((*plain)[i], (*masked)[i]) << "header byte " << i;
    }
  }
  // The number of texts is stored high byte first: 0 and 4 for four texts.
  EXPECT_EQ((*plain)[38], 0);
  EXPECT_EQ((*plain)[39], 4);
  // The first record follows the 64-byte header directly. Its two number bytes are 0, so its text
  // starts at byte 66.
  EXPECT_EQ((*plain)[64], 0);
  EXPECT_EQ((*plain)[65], 0);
  EXPECT_EQ((*masked)[65], 0);
  EXPECT_EQ((*masked)[66], 'Z' ^ txl::kMask);
  // "Zebra ZZ" has eight characters, which puts its terminator at 66 + 8 = 74, where zero XOR the
  // mask leaves the mask itself.
  EXPECT_EQ((*masked)[66 + 8], txl::kMask);  // terminator of text 0
}

TEST(TxlCompiler, RefusesWhatTheFormatCannotHold) {
  std::string error;
  // Each record takes 2 bytes of number, 70 of text and 1 terminator. A thousand of them make
  // 73000 bytes, past the 65535 that the error must mention.
  txl::LanguageSource big{"Big", std::vector<std::string>(1000, std::string(70, 'x'))};
  EXPECT_FALSE(txl::BuildTxl(big, false, &error));
  EXPECT_NE(error.find("65535"), std::string::npos) << error;

  // These empty texts would need only 64 + 1001 * 3 = 3067 bytes, so the refusal has to come from
  // their number and not from the size.
  txl::LanguageSource many{"Many", std::vector<std::string>(1001, "")};
  EXPECT_FALSE(txl::BuildTxl(many, false, &error));

  // The largest number of texts still passes when the size allows it: 64 + 1000 * 63 = 63064
  // bytes.
  txl::LanguageSource fits{"Fits", std::vector<std::string>(1000, std::string(60, 'x'))};
  const auto image = txl::BuildTxl(fits, false, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->size(), 64u + 1000u * 63u);
}

// The directory name carries the process id, so test processes running side by side do not share
// files.
class TxlTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("txlc_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Returns the exit status, or -1 if the command did not exit normally. The shell splits the line
  // at blanks, so paths passed in must hold none. Each run overwrites the file "err".
  int Run(const std::string& args) {
    const std::string cmd = std::string(SEQDECK_TXLC) + " " + args + " 2>" + (dir_ / "err").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(TxlTool, FailsWithLineNumbersAndLeavesNoOutput) {
  Write("bad.txt", "@name: X\n0: a\n0: b\n");
  EXPECT_EQ(Run(Path("bad.txt") + " " + Path("out.txl")), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txl"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txl.tmp"));
  // Has to be read before the next Run replaces it.
  std::ifstream err(dir_ / "err");
  std::string line;
  std::getline(err, line);
  EXPECT_NE(line.find("bad.txt:3: text 0 is defined twice"), std::string::npos) << line;

  Write("short.txt", "@name: X\n0: a\n");
  // A count of 3 asks for texts 0 to 2, and the source has only 0.
  EXPECT_EQ(Run("--count 3 " + Path("short.txt") + " " + Path("out.txl")), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txl"));

  EXPECT_NE(Run(Path("missing.txt") + " " + Path("out.txl")), 0);
  // The source holds exactly one text, so reading "1x" as 1, or taking 0 as an open count, would
  // let these two runs succeed.
  EXPECT_NE(Run("--count 0 " + Path("short.txt") + " " + Path("out.txl")), 0);
  EXPECT_NE(Run("--count 1x " + Path("short.txt") + " " + Path("out.txl")), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txl"));
}

TEST_F(TxlTool, WritesPlainAndMaskedFiles) {
  Write("ok.txt", "@name: Tiny\n0: one\n1: two\n");
  ASSERT_EQ(Run("--count 2 " + Path("ok.txt") + " " + Path("plain.txl")), 0);
  ASSERT_EQ(Run("--masked " + Path("ok.txt") + " " + Path("masked.txl")), 0);
  const auto plain = txl_test::Decode(txl_test::ReadFile(Path("plain.txl")), txl::kMask);
  const auto masked = txl_test::Decode(txl_test::ReadFile(Path("masked.txl")), txl::kMask);
  ASSERT_TRUE(plain && masked);
  EXPECT_FALSE(plain->masked);
  EXPECT_TRUE(masked->masked);
  EXPECT_EQ(plain->texts, masked->texts);
  EXPECT_EQ(plain->texts[1], "two");
}

}  // namespace
