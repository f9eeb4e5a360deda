/*
 * Checks that language files are loaded into the text table, that broken files and a full heap are
 * reported without leaving memory in use, and that the directory scan builds a sorted list of
 * languages. Test files are described as TxlContent, turned into bytes by BuildTxl() and placed in
 * SEQDECK on the emulated C: drive. ReadLanguage() fills the table that TextOf() and LanText()
 * read, and DisposeLanguage() must come before the next successful load. ReadLanguageDir() adds to
 * LanguageList, whose sentinels and ordering the last test examines on a list of its own.
 */
#include "shell/language.h"

#include <gtest/gtest.h>

#include "shell/select_list.h"
#include "shell/vq_cfg.h"
#include "shell_fixture.h"

namespace shell {
namespace {

using shell_test::BuildTxl;
using shell_test::Bytes;
using shell_test::TxlContent;

class LanguageTest : public ::testing::Test {
 protected:
  // Does by hand the part of the program start that the language code relies on: OurDir says where
  // the files lie, and LanguageList needs its sentinels before a scan can insert anything.
  void SetUp() override {
    fixture_.Build("SEQDECK");
    ResetLanguageState();
    OurDir = "C:\\SEQDECK";
    CreateSortedList(LanguageList);
  }
  void TearDown() override {
    // Some tests dispose of the language themselves and some never load one, hence the check.
    if (LanguageLoaded()) DisposeLanguage();
    DisposeSelectList(LanguageList);
    ResetLanguageState();
  }
  void Write(const std::string& name, const TxlContent& content) { fixture_.WriteTxl("SEQDECK/" + name, content); }
  void WriteRaw(const std::string& name, const std::string& bytes) { fixture_.dir.WriteFile("SEQDECK/" + name, bytes); }
  std::vector<std::pair<std::string, std::string>> ListedLanguages() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Starts behind the first sentinel and stops at the entry without a successor, the last
    // sentinel, so only real languages are returned. An empty list gives an empty result.
    for (Select_List* e = LanguageList->Next; e && e->Next; e = e->Next) out.emplace_back(e->LongNameText(), e->DosName);
    return out;
  }

  shell_test::PcFixture fixture_;
};

TxlContent Named(const std::string& name) {
  TxlContent content;
  content.display_name = name;
  return content;
}

// Four texts that cover an empty one and characters above 7Fh, both of which must survive loading
// and unmasking.
TxlContent Small() {
  TxlContent content;
  content.texts = {{0, "MIDI"}, {1, ""}, {2, "Tempo \xE6\xF8\xE5"}, {3, "Pan"}};
  return content;
}

TEST_F(LanguageTest, PlainAndMaskedFilesLoadToTheSameTexts) {
  TxlContent plain = Small();
  TxlContent masked = Small();
  masked.masked = true;
  Write("plain.txl", plain);
  Write("masked.txl", masked);
  // The masked bytes really differ from the plain ones on disk.
  ASSERT_NE(BuildTxl(plain), BuildTxl(masked));

  std::vector<std::string> loaded[2];
  // The upper-case name must find plain.txl, as DOS names do not depend on case.
  const char* names[2] = {"PLAIN.TXL", "masked.txl"};
  for (int f = 0; f < 2; ++f) {
    ASSERT_EQ(ReadLanguage(names[f]), Ok) << names[f];
    ASSERT_EQ(OffsetNum, 4);
    for (int k = 0; k < 4; ++k) loaded[f].push_back(TextOf(k));
    DisposeLanguage();
  }
  EXPECT_EQ(loaded[0], loaded[1]);
  EXPECT_EQ(loaded[0], (std::vector<std::string>{"MIDI", "", "Tempo \xE6\xF8\xE5", "Pan"}));
}

TEST_F(LanguageTest, EntriesAddressTextsFromPositionOne) {
  Write("english.txl", Small());
  ASSERT_EQ(ReadLanguage("english.txl"), Ok);
  // Position 0 does not belong to the text: "MIDI" takes positions 1 to 4 and its terminating zero
  // is at 5.
  EXPECT_EQ(LanText(0)[1], 'M');
  EXPECT_EQ(LanText(0)[5], 0);
  EXPECT_EQ(LanText(1)[1], 0);  // an empty text ends at once
  EXPECT_EQ(TextOf(4), "");     // beyond the table: empty, not out of bounds
  EXPECT_EQ(TextOf(-1), "");
}

TEST_F(LanguageTest, MalformedRecordsNeverLeaveTheTable) {
  // N = 4: number 9 lies outside, 2 appears twice (the first wins), 3 never
  // appears and reads as empty.
  TxlContent content;
  content.count = 4;
  content.texts = {{0, "zero"}, {1, "one"}, {2, "two"}, {9, "nine"}};
  // Puts the record of text 1 last, so that its bytes can be found by counting back from the end
  // of the file.
  content.order = {0, 9, 2, 1};
  std::vector<std::uint8_t> bytes = BuildTxl(content);
  // Replace the record of 1 by a second record of 2.
  bytes[bytes.size() - 6] = 0;
  // The last six bytes are the number, high byte first, and four more that end in "one". Number 1
  // becomes 2, so "one" now belongs to a second record of 2 and is ignored, and text 1 has no
  // record left.
  bytes[bytes.size() - 5] = 2;
  WriteRaw("odd.txl", Bytes(bytes));
  ASSERT_EQ(ReadLanguage("odd.txl"), Ok);
  EXPECT_EQ(TextOf(0), "zero");
  EXPECT_EQ(TextOf(1), "");
  EXPECT_EQ(TextOf(2), "two");
  EXPECT_EQ(TextOf(3), "");
  EXPECT_EQ(TextOf(9), "");
}

TEST_F(LanguageTest, FailuresReportTheirCodeAndKeepNothing) {
  const std::vector<std::uint8_t> good = BuildTxl(Small());
  // Three bytes are missing at the end, so the loss shows only after most of the file was read;
  // the next file already stops after 40 bytes.
  WriteRaw("cut.txl", Bytes(std::vector<std::uint8_t>(good.begin(), good.end() - 3)));
  WriteRaw("header.txl", Bytes(std::vector<std::uint8_t>(good.begin(), good.begin() + 40)));
  Write("big.txl", shell_test::FullLanguage());
  const std::size_t big_size = BuildTxl(shell_test::FullLanguage()).size();

  struct Case {
    const char* name;
    std::size_t heap_reserve;  // bytes left free in the heap; 0 = all
    CFGError expected;
  } cases[] = {
      {"missing.txl", 0, Language_Not_Found},
      {"cut.txl", 0, Read_Error},
      {"header.txl", 0, Read_Error},
      {"big.txl", 100, Out_Off_Memory},    // not even the file fits
      {"big.txl", big_size + 100, Out_Off_Memory},  // the file fits, the table does not
  };
  pc::Heap& heap = fixture_.machine->heap();
  for (const auto& c : cases) {
    // The heap is not empty at this point, since LanguageList lives there, so the check compares
    // with this figure and not with zero.
    const std::size_t used_before = heap.Used();
    void* filler = nullptr;
    // Takes everything except the reserve. With big_size + 100 bytes left the file can be read
    // into memory but the table finds no room, so the buffer already allocated has to be released
    // again.
    if (c.heap_reserve) filler = heap.Allocate(heap.TotalFree() - c.heap_reserve);
    EXPECT_EQ(ReadLanguage(c.name), c.expected) << c.name << " " << c.heap_reserve;
    EXPECT_FALSE(LanguageLoaded()) << c.name;
    // Must be freed before the comparison, or the filler itself would count as memory left behind.
    if (filler) heap.Free(filler);
    EXPECT_EQ(heap.Used(), used_before) << c.name << ": nothing stays allocated";
  }
}

TEST_F(LanguageTest, VersionAndCopiedTextsFollowEveryLoad) {
  TxlContent content = shell_test::FullLanguage();
  // The version replaces six characters from position 18: the eighteen up to "h" stay, XXXXXX
  // becomes "V 1.25" and "tail" follows unchanged.
  content.texts[135] = "0123456789abcdefghXXXXXXtail";
  content.texts[372] = "Format 0 (single track)";
  content.texts[373] = "Format 1";
  // Texts 299 and 302 are copied to the slots behind the last instrument and drum set, so these
  // copies have to be renewed with each language.
  content.texts[299] = "No instrument";
  content.texts[302] = "No drums";
  Write("english.txl", content);
  TxlContent short_title = shell_test::FullLanguage("Short");
  short_title.texts[135] = "Info";
  short_title.masked = true;
  Write("short.txl", short_title);

  ASSERT_EQ(ReadLanguage("english.txl"), Ok);
  EXPECT_EQ(TextOf(135), "0123456789abcdefghV 1.25tail");
  EXPECT_EQ(LFormat0.LongNameText(), "Format 0 (single");  // 16 characters
  EXPECT_EQ(LFormat1.LongNameText(), "Format 1");
  EXPECT_STREQ(Instruments[128].data(), "No instrument");
  EXPECT_STREQ(DrumSets[6].data(), "No drums");
  DisposeLanguage();

  // A title too short for the version still shows it, padded, and the
  // text that followed it in the file is untouched.
  ASSERT_EQ(ReadLanguage("short.txl"), Ok);
  // Four characters and 14 blanks make 18, the same position the version has in a long title.
  EXPECT_EQ(TextOf(135), "Info" + std::string(14, ' ') + "V 1.25");
  EXPECT_EQ(TextOf(136), "t136");
  EXPECT_STREQ(Instruments[128].data(), "t299");
}

TEST_F(LanguageTest, DirectoryScanListsMagicFilesSortedWithEqualNamesInScanOrder) {
  Write("b_second.txl", Named("Dansk"));
  Write("a_first.txl", Named("Dansk"));
  Write("english.txl", Named("English"));
  Write("zulu.txl", Named("afrikaans"));
  // Long enough to hold the magic but without it. The file is skipped and the scan goes on, as
  // zulu.txl after it is still listed.
  WriteRaw("nomagic.txl", std::string(64, 'x'));
  // Valid content under another extension, which the scan must not pick up.
  fixture_.dir.WriteFile("SEQDECK/other.dat", Bytes(BuildTxl(Named("Other"))));

  ReadLanguageDir();
  EXPECT_EQ(LanguageNum, 4);
  // The directory search reports names in DOS order, so a_first comes first.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"afrikaans", "zulu.txl"}, {"Dansk", "a_first.txl"}, {"Dansk", "b_second.txl"}, {"English", "english.txl"}};
  EXPECT_EQ(ListedLanguages(), expected);

  ASSERT_EQ(ReadLanguage("b_second.txl"), Ok);
  // Counted from 0, behind the first sentinel. Two entries are called Dansk, so the selection has
  // to go by file name: a_first.txl would be 1.
  EXPECT_EQ(LanguageSel, 2);
  ASSERT_NE(LanguageSelAdr, nullptr);
  EXPECT_EQ(LanguageSelAdr->DosName, "b_second.txl");
}

TEST_F(LanguageTest, AScanEndsAtAFileItCannotRead) {
  Write("a.txl", Named("A"));
  // Unlike a file with the wrong magic, one too short to be read ends the scan. The entry for
  // a.txl stays, and c.txl is never reached.
  WriteRaw("b.txl", "SM");  // too short for the magic
  Write("c.txl", Named("C"));
  ReadLanguageDir();
  EXPECT_EQ(LanguageNum, 1);
  EXPECT_EQ(ListedLanguages().size(), 1u);
}

TEST(SortedList, SentinelsHoldEveryNameBetweenThem) {
  shell_test::PcFixture fixture;
  fixture.Build();
  Select_List* list = nullptr;
  CreateSortedList(list);
  ASSERT_NE(list, nullptr);
  // The sentinels are 28 characters of blank and of code 157, yet "\x01low" sorts below the first
  // and "\xFF high" above the second. Insertion must therefore not rely on comparing names with
  // them.
  EXPECT_EQ(list->LongNameText(), std::string(28, ' '));
  EXPECT_EQ(list->Next->LongNameText(), std::string(28, '\x9D'));
  // Names beginning at or below a blank or at or above code 157 stay inside.
  for (const char* name : {"beta", "\x01low", "Alpha", " blank", "\xFF high", "ALPHA", "\x9D"}) {
    ASSERT_NE(Insert_Sorted(list, name, "x"), nullptr);
  }
  std::vector<std::string> order;
  for (Select_List* e = list->Next; e->Next; e = e->Next) {
    EXPECT_EQ(e->PType, PTYPE_NORMAL);
    EXPECT_FALSE(e->Activ);
    order.push_back(e->LongNameText());
  }
  // Order ignores case, and equal names keep the order of insertion: "Alpha" went in before
  // "ALPHA".
  EXPECT_EQ(order, (std::vector<std::string>{"\x01low", " blank", "Alpha", "ALPHA", "beta", "\x9D", "\xFF high"}));

  Select_List* entry = nullptr;
  bool found = false;
  // A match needs the exact spelling, so neither "Alpha" nor "ALPHA" counts, although both sort as
  // equal to "alpha". The search passes them and returns the entry before which the name would go.
  FindElement("alpha", list, entry, found);
  EXPECT_FALSE(found);  // stops at the first name above "alpha": "beta"
  EXPECT_EQ(entry->LongNameText(), "beta");
  FindElement("\xFF\xFF", list, entry, found);
  // With no greater name in the list the search ends at the closing sentinel, so a caller gets an
  // entry even when nothing was found and must look at `found`.
  EXPECT_EQ(entry->Sentinel, 1);
  // Seven names were inserted; the two sentinels are not counted.
  EXPECT_EQ(CountEntries(list), 7);

  const std::size_t before = fixture.machine->heap().Used();
  EXPECT_GT(before, 0u);
  DisposeSelectList(list);
  // Zero means that the sentinels are released along with the names. The check for a figure above
  // zero beforehand shows that the list really was on this heap.
  EXPECT_EQ(fixture.machine->heap().Used(), 0u);
}

}  // namespace
}  // namespace shell
