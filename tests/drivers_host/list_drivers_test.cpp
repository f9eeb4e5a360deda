// --list-drivers through the program's own command line, in a program
// directory of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run_seqdeck.h"

namespace {

namespace fs = std::filesystem;

using test_support::ProcessResult;
using test_support::RunSeqdeckIn;

// A directory whose name fits 8.3, so that its DOS path holds no alias that
// another test run could shift while the program runs.
class ShortNamedDir {
 public:
  ShortNamedDir() {
    std::string pattern = (fs::temp_directory_path() / "sdXXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ShortNamedDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(ListDrivers, PrintsTheScanAndEnds) {
  const fs::path program(SEQDECK_PROGRAM_DIR);
  if (!fs::exists(program / "seqdeck") || !fs::exists(program / "english.txl")) {
    GTEST_SKIP() << "seqdeck or english.txl is not built in " << SEQDECK_PROGRAM_DIR;
  }
  ShortNamedDir dir;
  ASSERT_FALSE(dir.path().empty());
  fs::copy_file(program / "english.txl", dir.path() / "english.txl");
  for (const char* name : {"tdalpha", "tdsame_b", "tdsame_a", "tdnosig"}) {
    fs::copy_file(fs::path(SEQDECK_TEST_DRIVER_DIR) / (std::string(name) + ".drv"),
                  dir.path() / (std::string(name) + ".drv"));
  }
  const ProcessResult run = RunSeqdeckIn(dir.path(), "--headless --clock=sim --list-drivers");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "tdalpha\tAlpha Test Driver\n"
            "tdsame_a\tSame Name Driver\n"
            "tdsame_b\tSame Name Driver\n"
            "none\t[None]\n");
  EXPECT_TRUE(fs::exists(dir.path() / "tdalpha.cfg"));  // created by the scan
}

}  // namespace
