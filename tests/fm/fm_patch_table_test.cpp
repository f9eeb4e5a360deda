// The generated patch table: the records the driver fixes, the drum sounds
// the drum map reaches, and the converter reproducing the committed source.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "drivers/fm/fm_tables.h"

namespace {

// Opened in binary so the comparison is byte for byte. A file that cannot be opened gives an empty
// string, not an error, so callers must check for that themselves.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FmPatchTable, RecordsTheDriverFixes) {
  struct Case {
    int record;
    std::array<int, 22> bytes;
  };
  const Case cases[] = {
      {0, {0x13, 0x01, 0x60, 0x00, 0xF3, 0xE3, 0xF5, 0xF6, 0x00, 0x84, 0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, {0x13, 0x01, 0xD5, 0x00, 0xF3, 0xD3, 0x30, 0x56, 0x08, 0x84, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {6, {0x07, 0x01, 0x93, 0x80, 0xF9, 0xE3, 0x13, 0xE7, 0x08, 0x85, 0x84, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {128, {0x80, 0x80, 0x00, 0x04, 0xFD, 0xF6, 0x0D, 0x06, 0x0E, 0x00, 0x00, 0x40, 0x01, 0x01, 0x00, 0x00, 0x04,
             0x00, 0x18, 0x01, 0x00, 0x00}},
      {129, {0x81, 0x82, 0x08, 0x00, 0xF1, 0xF7, 0x01, 0x07, 0x0E, 0x03, 0x00, 0x2A, 0x01, 0x01, 0x00, 0x00, 0x04,
             0x00, 0x09, 0x01, 0x00, 0x3F}},
      {132, {0xC4, 0x82, 0x08, 0x00, 0xFA, 0xF6, 0x0A, 0x15, 0x08, 0x01, 0x00, 0x32, 0x01, 0x03, 0x00, 0x00, 0x03,
             0x00, 0x08, 0x01, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    // The expected rows hold 22 bytes but a record is checked over 32, so bytes 22 to 31 must be
    // zero. The index test also keeps c.bytes from being read past its end.
    for (int b = 0; b < 32; ++b) {
      EXPECT_EQ(fm::PatchTable[c.record].bytes[b], b < 22 ? c.bytes[b] : 0) << "record " << c.record << " byte " << b;
    }
  }
}

TEST(FmPatchTable, EveryReachableDrumIsAFixedNoteSound) {
  std::set<int> reached;
  for (int key = 0; key < 128; ++key) {
    // Map entries count from one, with 0 meaning no sound: an entry of 1 reaches record DrumBase
    // itself. The set counts a record shared by several keys once.
    if (fm::DrumMap[key] != 0) reached.insert(fm::DrumBase + fm::DrumMap[key] - 1);
  }
  EXPECT_EQ(reached.size(), 25u);
  for (int record : reached) {
    const auto& b = fm::PatchTable[record].bytes;
    EXPECT_NE(b[fm::kPatchFixed], 0) << record;
    // The low six bits are attenuation, so 0x3F is the quietest setting and 0 the loudest. The top
    // two bits are key scaling and are masked off: 0x80 counts as 0.
    EXPECT_LT(b[3] & 0x3F, 0x3F) << record << " has an audible carrier";
    EXPECT_LE(record, 155);
  }
  // These limits hold for the whole table, melodic records included, not just the drums reached
  // above.
  for (int record = 0; record < fm::kPatchCount; ++record) {
    const auto& b = fm::PatchTable[record].bytes;
    const int mode = b[fm::kPatchSweepMode];
    EXPECT_TRUE(mode == 0 || mode == 1 || mode == 3) << record;
    EXPECT_EQ(b[fm::kPatchSweepDelay], 0) << record;
    EXPECT_LE(b[fm::kPatchVibDepth], 63) << record;
    for (int i = 22; i < 32; ++i) EXPECT_EQ(b[i], 0) << record;
  }
}

TEST(FmPatchTable, ConverterReproducesTheCommittedSource) {
  const std::filesystem::path bank = std::filesystem::path(SEQDECK_SHARED_DIR) / "data" / "GENMIDI";
  if (!std::filesystem::exists(bank)) GTEST_SKIP() << "no instrument bank at " << bank;
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "fm_patches_regenerated.inc";
  const std::string command = std::string(GENMIDI_TOOL) + " '" + bank.string() + "' '" + out.string() + "'";
  // Stops here on failure, so a file left by an earlier run is never compared.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string committed = ReadFile(std::filesystem::path(SEQDECK_SOURCE_DIR) / "assets" / "fm" / "fm_patches.inc");
  // Without this, two unreadable files would both read as empty and compare equal.
  EXPECT_FALSE(committed.empty());
  EXPECT_EQ(ReadFile(out), committed);
  std::filesystem::remove(out);
}

TEST(FmPatchTable, ConverterRefusesAForeignFile) {
  const std::filesystem::path bad = std::filesystem::temp_directory_path() / "fm_not_a_bank.bin";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // converter runs. It starts with the bank signature, so checking the signature alone would not
  // reject it.
  std::ofstream(bad) << "#OPL_II# but far too short";
  const std::string command = std::string(GENMIDI_TOOL) + " '" + bad.string() + "' /dev/null 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  std::filesystem::remove(bad);
}

}  // namespace
