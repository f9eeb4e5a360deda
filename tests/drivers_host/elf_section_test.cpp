/*
 * Checks the lookup of a named section in the raw bytes of an ELF file, which tells whether a
 * driver module carries its signature. Modules from the test driver directory serve as good input;
 * damaged copies with one header field or the length changed must give no section instead of a
 * read outside the buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/module_loader.h"

namespace pc {
namespace {

std::vector<std::uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(std::string(SEQDECK_TEST_DRIVER_DIR) + "/" + name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The marker keeps a section that is not there apart from one that is empty.
std::string Section(const std::vector<std::uint8_t>& bytes, const char* name = ".qtdr_signature") {
  const auto contents = ElfSectionContents(bytes, name);
  if (!contents) return "<none>";
  return std::string(contents->begin(), contents->end());
}

TEST(ElfSection, FindsTheSignatureOnlyWhereItWasBuiltIn) {
  const auto signed_module = FileBytes("tdmarked.drv");
  const auto unsigned_module = FileBytes("tdnosig.drv");
  ASSERT_GT(signed_module.size(), 1000u);
  ASSERT_GT(unsigned_module.size(), 1000u);
  EXPECT_EQ(Section(signed_module), "QTDR");
  EXPECT_EQ(Section(unsigned_module), "<none>");
  EXPECT_EQ(Section(signed_module, ".qtdr"), "<none>");  // no prefix matches
  EXPECT_NE(Section(signed_module, ".text"), "<none>");
}

TEST(ElfSection, DamagedImagesHaveNoSections) {
  const auto good = FileBytes("tdmarked.drv");
  ASSERT_EQ(Section(good), "QTDR");
  // A 64-bit ELF header keeps the section table's file offset in eight bytes at 0x28.
  std::uint64_t shoff = 0;
  std::memcpy(&shoff, good.data() + 0x28, 8);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"text file", std::vector<std::uint8_t>(200, 'x')});
  cases.push_back({"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 64)});
  cases.push_back({"section table cut off", std::vector<std::uint8_t>(good.begin(), good.begin() + shoff + 100)});
  auto far = good;
  // So close to the top of the range that adding the table's size wraps round to a small number.
  const std::uint64_t huge = ~std::uint64_t{0} - 10;
  std::memcpy(far.data() + 0x28, &huge, 8);
  cases.push_back({"section table beyond the file", far});
  auto bad_names = good;
  const std::uint16_t shnum = static_cast<std::uint16_t>(bad_names[0x3C] | bad_names[0x3D] << 8);
  // The name table index at 0x3E is set to the section count from 0x3C, one past the last valid
  // index.
  bad_names[0x3E] = static_cast<std::uint8_t>(shnum & 0xFF);
  bad_names[0x3F] = static_cast<std::uint8_t>(shnum >> 8);
  cases.push_back({"name table index out of range", bad_names});
  auto big_endian = good;
  big_endian[5] = 2;
  cases.push_back({"big-endian", big_endian});
  for (const Case& c : cases) EXPECT_EQ(Section(c.bytes), "<none>") << c.what;
}

}  // namespace
}  // namespace pc
