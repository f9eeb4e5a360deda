/*
 * Copies files between folders of the fixture's C: drive and checks the return code, InstallError,
 * the files left on the host and the calls made per block. The code and InstallError are separate
 * results: a failed open or create comes back in both, while a disk that fills up shows only in
 * InstallError.
 */
#include "app/copy_file.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "gui/msg_queue.h"
#include "support/file_size_limit.h"

namespace app {
namespace {

using app_test::ReadHostFile;
namespace fs = std::filesystem;

class Copy : public app_test::AppScreenTest {};

int progress_calls = 0;
int pumped_jobs = 0;
void CountProgress() { ++progress_calls; }
// Re-queues itself, so it runs once per PeekMsg of the copy.
void CountPump() {
  ++pumped_jobs;
  // One job is therefore still queued when the copy ends, and the test has to empty the queue
  // itself.
  gui::PutSys(&CountPump, nullptr, gui::DAT_UNDEF);
}

TEST_F(Copy, BlocksPumpTwiceAndReportProgressEach) {
  WriteFile("SRC/BIG.MID", std::string(5000, 'x'));
  progress_calls = pumped_jobs = 0;
  gui::PutSys(&CountPump, nullptr, gui::DAT_UNDEF);
  EXPECT_EQ(CopyFile("BIG.MID", "C:\\SRC\\", "C:\\PROG", &CountProgress), 0);
  EXPECT_EQ(InstallError, Install_OK);
  // 2048 + 2048 + 904, then the read that finds the end.
  EXPECT_EQ(progress_calls, 4);
  EXPECT_EQ(pumped_jobs, 8);
  EXPECT_EQ(FilesCopied, 5000);
  EXPECT_EQ(ReadHostFile(C() / "PROG" / "BIG.MID"), std::string(5000, 'x'));  // the source's own name
  gui::CreateSysQueue(gui::SysQueue);  // drops the job still queued
}

TEST_F(Copy, ADiskThatFillsDeletesTheTargetAndKeepsTheSource) {
  WriteFile("SRC/BIG.MID", std::string(9000, 'y'));
  WriteFile("PROG/BIG.MID", "an older copy");
  {
    // The first block of 2048 bytes fits under 3000 and the second does not, so the copy fails
    // halfway. The inner scope ends the limit before the checks.
    test_support::FileSizeLimit limit(3000);
    if (!limit.active()) GTEST_SKIP() << "the host refused a file size limit";
    EXPECT_EQ(CopyFile("BIG.MID", "C:\\SRC\\", "C:\\PROG", nullptr), 0);
  }
  EXPECT_EQ(InstallError, Install_Read_Error);
  EXPECT_FALSE(fs::exists(C() / "PROG" / "BIG.MID"));
  EXPECT_EQ(ReadHostFile(C() / "SRC" / "BIG.MID"), std::string(9000, 'y'));
  EXPECT_LT(FilesCopied, 9000);
}

TEST_F(Copy, FailedCreatesGiveTheirSourceHandleBack) {
  WriteFile("SRC/A.MID", "song");
  // Sixteen failures in a row would pile up open source handles if a failed create kept its own;
  // the Open after the loop must still get one.
  for (int k = 0; k < 16; ++k) {
    InstallError = Install_OK;
    EXPECT_EQ(CopyFile("A.MID", "C:\\SRC\\", "C:\\NODIR", nullptr), pc::kDosPathNotFound) << k;
    EXPECT_EQ(InstallError, Install_Read_Error);
  }
  int handle = -1;
  EXPECT_EQ(dos().Open("C:\\SRC\\A.MID", pc::OpenMode::kRead, handle), pc::kDosOk);
  dos().Close(handle);

  // A missing source creates nothing.
  InstallError = Install_OK;
  EXPECT_EQ(CopyFile("NONE.MID", "C:\\SRC\\", "C:\\PROG", nullptr), pc::kDosFileNotFound);
  EXPECT_EQ(std::distance(fs::directory_iterator(C() / "PROG"), fs::directory_iterator{}), 1);  // english.txl
}

TEST_F(Copy, OneHostFileUnderBothNamesIsRefusedUntouched) {
  WriteFile("SRC/A.MID", "precious");
  // Creating the target would empty the source when both paths reach one host file, so comparing
  // the path text is not enough.
  fs::create_directory_symlink(C() / "SRC", C() / "same");
  for (const char* to : {"C:\\SRC", "C:\\SAME", "C:\\PROG\\..\\SRC"}) {
    InstallError = Install_OK;
    EXPECT_EQ(CopyFile("A.MID", "C:\\SRC\\", to, nullptr), pc::kDosAccessDenied) << to;
    EXPECT_EQ(InstallError, Install_Read_Error);
    EXPECT_EQ(ReadHostFile(C() / "SRC" / "A.MID"), "precious");
  }
}

}  // namespace
}  // namespace app
