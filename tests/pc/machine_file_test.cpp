// What a machine file may be on the host: a regular file of at most 1 MB.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/machine_config.h"
#include "pc/temp_dir.h"

namespace pc {
namespace {

// A comment line of `bytes` bytes, newline included: the file parses to the
// default machine whatever its size.
std::string CommentOf(std::size_t bytes) { return "#" + std::string(bytes - 2, 'x') + "\n"; }

TEST(MachineFile, OnlyARegularFileOfAtMostOneMegabyteIsRead) {
  TempDir dir;
  dir.WriteFile("full.ini", CommentOf(kMaxMachineFileBytes - 18) + "[opl3]\nbase=0x388\n");
  dir.WriteFile("over.ini", CommentOf(kMaxMachineFileBytes + 1));
  ASSERT_EQ(std::filesystem::file_size(dir.path() / "full.ini"), kMaxMachineFileBytes);
  ASSERT_EQ(mkfifo((dir.path() / "pipe.ini").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.path() / "dir.ini");
  alarm(20);  // a pipe that blocked would end the test here
  struct Case {
    std::string path;
    std::string error;  // empty: read
  } cases[] = {
      {dir.str() + "/full.ini", ""},
      {dir.str() + "/over.ini", dir.str() + "/over.ini: larger than 1 MB"},
      {dir.str() + "/pipe.ini", dir.str() + "/pipe.ini: not a regular file"},
      {dir.str() + "/dir.ini", dir.str() + "/dir.ini: not a regular file"},
      {"/dev/zero", "/dev/zero: not a regular file"},
      {dir.str() + "/none.ini", dir.str() + "/none.ini: cannot be read"},
  };
  for (const auto& c : cases) {
    const ConfigResult result = LoadMachineConfig(c.path);
    EXPECT_EQ(result.error, c.error) << c.path;
    EXPECT_EQ(result.config.has_value(), c.error.empty()) << c.path;
  }
  alarm(0);
  const ConfigResult full = LoadMachineConfig(dir.str() + "/full.ini");
  ASSERT_TRUE(full.config);
  EXPECT_EQ(full.config->opl3_base, 0x388);  // the last line was read too
}

}  // namespace
}  // namespace pc
