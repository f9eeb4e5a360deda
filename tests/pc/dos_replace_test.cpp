// Files the program rewrites are replaced whole at Close, and host entries
// that are not regular files are never opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "pc/dos.h"
#include "pc/dos_error.h"
#include "pc/machine.h"
#include "pc/temp_dir.h"
#include "pc/text_file.h"
#include "support/file_size_limit.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads past the emulated DOS straight from the host, so a test sees what is on the disk and not
// what an open handle shows. A missing file reads as an empty string.
std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DosReplaceTest : public ::testing::Test {
 protected:
  DosReplaceTest() {
    root_.WriteFile("seqdeck.cfg", "old settings\r\n");
    Remount();
  }
  // Destroys the old machine before building the next, so two never work on the directory at once;
  // plain assignment would construct the new one first.
  void Remount() {
    machine_.reset();
    MachineConfig config = MachineConfig::Defaults();
    // Drives count from A, so index 2 is C.
    config.drives[2] = root_.str();
    machine_ = std::make_unique<Machine>(config, ClockMode::kSimulated);
  }
  Dos& dos() { return machine_->dos(); }
  int Write(int handle, const std::string& text) {
    std::size_t written = 0;
    return dos().Write(handle, text.data(), text.size(), written);
  }
  // Host names in the drive's root, hidden ones included.
  std::vector<std::string> HostNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_.path())) names.push_back(entry.path().filename());
    // The host lists a directory in no particular order, so the names are sorted for comparison.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Keeps the order in which the search returns the entries, and stops at the first result other
  // than kDosOk.
  std::vector<std::string> DosNames() {
    std::vector<std::string> names;
    SearchRec search;
    for (int error = dos().FindFirst("C:\\*.*", kAttrAny, search); error == kDosOk; error = dos().FindNext(search)) {
      names.push_back(search.name);
    }
    return names;
  }

  // Declared before machine_ and therefore destroyed after it: the directory outlives the machine
  // that uses it.
  TempDir root_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(DosReplaceTest, TheOldFileStaysWholeUntilCloseRenamesTheNewOneOverIt) {
  int handle = -1;
  ASSERT_EQ(dos().Create("C:\\SEQDECK.CFG", handle), kDosOk);
  ASSERT_EQ(Write(handle, "new"), kDosOk);
  // Through the handle the file is the new one: three bytes, read back.
  std::uint32_t size = 0;
  ASSERT_EQ(dos().Size(handle, size), kDosOk);
  EXPECT_EQ(size, 3u);
  // From position 1 only two of the three bytes asked for are left, hence "ew".
  ASSERT_EQ(dos().Seek(handle, 1), kDosOk);
  char back[4] = {};
  std::size_t got = 0;
  ASSERT_EQ(dos().Read(handle, back, 3, got), kDosOk);
  EXPECT_EQ(std::string(back, got), "ew");
  // On the disk the old one is still whole, and DOS sees one entry only.
  EXPECT_EQ(ReadHost(root_.path() / "seqdeck.cfg"), "old settings\r\n");
  // The second host name is the new content, still under a name of its own.
  EXPECT_EQ(HostNames().size(), 2u);
  EXPECT_EQ(DosNames(), std::vector<std::string>{"SEQDECK.CFG"});

  ASSERT_EQ(dos().Seek(handle, 3), kDosOk);
  ASSERT_EQ(Write(handle, " settings\r\n"), kDosOk);
  ASSERT_EQ(dos().Close(handle), kDosOk);
  EXPECT_EQ(ReadHost(root_.path() / "seqdeck.cfg"), "new settings\r\n");
  // The host file keeps its lower-case name although Create was given upper case.
  EXPECT_EQ(HostNames(), std::vector<std::string>{"seqdeck.cfg"});
}

TEST_F(DosReplaceTest, ANewFileAppearsOnlyAtClose) {
  TextFile file(dos());
  ASSERT_EQ(file.Create("C:\\MIDI_IPX.CFG"), kDosOk);
  ASSERT_EQ(file.WriteLine("[PORT]"), kDosOk);
  EXPECT_FALSE(fs::exists(root_.path() / "midi_ipx.cfg"));
  EXPECT_EQ(DosNames(), std::vector<std::string>{"SEQDECK.CFG"});
  ASSERT_EQ(file.Close(), kDosOk);
  EXPECT_EQ(ReadHost(root_.path() / "midi_ipx.cfg"), "[PORT]\r\n");
  struct stat info{};
  ASSERT_EQ(stat((root_.path() / "midi_ipx.cfg").c_str(), &info), 0);
  // The umask can only be read by setting it, so it is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);
}

// Covers two ways for a rewrite to stay unfinished: a write that fails, and a machine that goes
// away with the handle open. In both, the old file must survive and no partial file may stay
// beside it.
TEST_F(DosReplaceTest, AFailedWriteOrAnUnclosedHandleLeavesTheOldFile) {
  {
    // The limit of 100 bytes makes the write of 150 fail. The block keeps it away from the second
    // half, which needs to write normally.
    test_support::FileSizeLimit full_disk(100);
    if (!full_disk.active()) GTEST_SKIP() << "the host refused a file size limit";
    int handle = -1;
    ASSERT_EQ(dos().Create("C:\\SEQDECK.CFG", handle), kDosOk);
    EXPECT_EQ(Write(handle, std::string(150, 'x')), kDosWriteError);
    // Close itself succeeds even though nothing was replaced; the failed write is the only sign of
    // the error.
    EXPECT_EQ(dos().Close(handle), kDosOk);
  }
  EXPECT_EQ(ReadHost(root_.path() / "seqdeck.cfg"), "old settings\r\n");
  EXPECT_EQ(HostNames(), std::vector<std::string>{"seqdeck.cfg"});

  int handle = -1;
  ASSERT_EQ(dos().Create("C:\\SEQDECK.CFG", handle), kDosOk);
  ASSERT_EQ(Write(handle, "half"), kDosOk);
  machine_.reset();  // the program ended without closing it
  EXPECT_EQ(ReadHost(root_.path() / "seqdeck.cfg"), "old settings\r\n");
  EXPECT_EQ(HostNames(), std::vector<std::string>{"seqdeck.cfg"});
}

// The DOS name leads through a symbolic link. The new content has to land in the link's target,
// because renaming over the link would turn it into a regular file and leave songs.cfg old.
TEST_F(DosReplaceTest, TheReplacementKeepsPermissionsAndLinks) {
  root_.WriteFile("store/songs.cfg", "old");
  fs::create_symlink(root_.path() / "store" / "songs.cfg", root_.path() / "song.cfg");
  // Narrower than the usual 0644 of a new file, so permissions that were not carried over show up.
  fs::permissions(root_.path() / "store" / "songs.cfg", fs::perms::owner_read | fs::perms::owner_write);
  Remount();
  int handle = -1;
  ASSERT_EQ(dos().Create("C:\\SONG.CFG", handle), kDosOk);
  ASSERT_EQ(Write(handle, "new"), kDosOk);
  ASSERT_EQ(dos().Close(handle), kDosOk);
  EXPECT_TRUE(fs::is_symlink(root_.path() / "song.cfg"));
  EXPECT_EQ(ReadHost(root_.path() / "store" / "songs.cfg"), "new");
  EXPECT_EQ(fs::status(root_.path() / "store" / "songs.cfg").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Without write permission on the directory no second file can be created beside the old one, so
// the rename route is closed and the content has to go into the existing file.
TEST_F(DosReplaceTest, AWritableFileInAClosedDirectoryIsStillWritten) {
  root_.WriteFile("locked/seqdeck.cfg", "old");
  const fs::path dir = root_.path() / "locked";
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  // Root may write regardless of the permission bits. They are restored before the skip as well,
  // so that the directory can be cleaned up.
  if (access(dir.c_str(), W_OK) == 0) {
    fs::permissions(dir, fs::perms::owner_all);
    GTEST_SKIP() << "running as root: host permissions do not close a directory";
  }
  int handle = -1;
  // The result is only stored here and checked after the permissions are back; an ASSERT would
  // return early and leave the directory closed.
  const int error = dos().Create("C:\\LOCKED\\SEQDECK.CFG", handle);
  if (!error) {
    Write(handle, "new");
    dos().Close(handle);
  }
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(error, kDosOk);
  EXPECT_EQ(ReadHost(dir / "seqdeck.cfg"), "new");
}

TEST_F(DosReplaceTest, AHoldWaitsForTheReplacementUnderWayAndDelaysNewOnes) {
  int handle = -1;
  ASSERT_EQ(dos().Create("C:\\SEQDECK.CFG", handle), kDosOk);
  std::atomic<bool> held{false};
  std::unique_ptr<FileReplacementHold> hold;
  // Needs its own thread: the constructor waits for the open replacement, and the Close that ends
  // it comes from the main thread.
  std::thread taker([&] {
    hold = std::make_unique<FileReplacementHold>();
    held = true;
  });
  // Gives the thread time to reach the wait. If it starts late, the check below still holds, so a
  // slow machine causes no false failure.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(held.load());
  ASSERT_EQ(Write(handle, "done"), kDosOk);
  ASSERT_EQ(dos().Close(handle), kDosOk);
  // The join comes before the main thread touches hold, which the other thread assigns.
  taker.join();
  EXPECT_TRUE(held.load());
  EXPECT_EQ(ReadHost(root_.path() / "seqdeck.cfg"), "done");

  // While the hold lives, a new replacement waits for it to end.
  std::atomic<bool> created{false};
  int second = -1;
  // The roles are now reversed: Create blocks in the writer until the main thread drops the hold.
  // The handle in second may be read only after the join.
  std::thread writer([&] {
    created = dos().Create("C:\\SEQDECK.CFG", second) == kDosOk;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(created.load());
  hold.reset();
  writer.join();
  EXPECT_TRUE(created.load());
  EXPECT_EQ(dos().Close(second), kDosOk);
}

// Here the thread that holds the open handle also asks for the hold, so no Close can come and only
// the limit ends the wait. The replacement itself must still close normally afterwards.
TEST_F(DosReplaceTest, AHoldGivesUpWaitingAfterItsLimit) {
  int handle = -1;
  ASSERT_EQ(dos().Create("C:\\SEQDECK.CFG", handle), kDosOk);
  const auto start = std::chrono::steady_clock::now();
  { FileReplacementHold hold(100ms); }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_EQ(dos().Close(handle), kDosOk);
}

// Pipes and devices: a reader of a pipe without a writer would wait
// forever, so the alarm ends a test that blocks.
class DosDeviceTest : public DosReplaceTest {
 protected:
  // Runs after the base constructor has already mounted the drive, so the machine is built again
  // once the new entries exist.
  void SetUp() override {
    ASSERT_EQ(mkfifo((root_.path() / "pipe.mid").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", root_.path() / "zero.cfg");
    root_.WriteFile("song.mid", "MThd");
    Remount();
    // Unless it is cancelled, SIGALRM ends the whole process after 20 seconds; TearDown cancels it
    // with 0.
    alarm(20);
  }
  void TearDown() override { alarm(0); }
};

// Each operation is a lambda that returns a DOS error code, so opening, creating, deleting and
// renaming go through one loop. The last case opens a regular file, to show that the refusals do
// not hit everything.
TEST_F(DosDeviceTest, OnlyRegularFilesOpenAndNothingBlocks) {
  int handle = -1;
  std::uint8_t attributes = 0;
  struct Case {
    const char* what;
    std::function<int()> op;
    int expected;
  } cases[] = {
      {"read a pipe", [&] { return dos().Open("C:\\PIPE.MID", OpenMode::kRead, handle); }, kDosAccessDenied},
      {"write a pipe", [&] { return dos().Open("C:\\PIPE.MID", OpenMode::kWrite, handle); }, kDosAccessDenied},
      {"read and write a pipe", [&] { return dos().Open("C:\\PIPE.MID", OpenMode::kReadWrite, handle); },
       kDosAccessDenied},
      {"create over a pipe", [&] { return dos().Create("C:\\PIPE.MID", handle); }, kDosAccessDenied},
      {"delete a pipe", [&] { return dos().Delete("C:\\PIPE.MID"); }, kDosAccessDenied},
      {"rename a pipe", [&] { return dos().Rename("C:\\PIPE.MID", "C:\\OTHER.MID"); }, kDosAccessDenied},
      {"read a device", [&] { return dos().Open("C:\\ZERO.CFG", OpenMode::kRead, handle); }, kDosAccessDenied},
      {"create over a device", [&] { return dos().Create("C:\\ZERO.CFG", handle); }, kDosAccessDenied},
      {"attributes of a pipe", [&] {
         // Folds both outcomes into one number: asking for attributes must succeed and report the
         // pipe as a device.
         const int error = dos().GetAttributes("C:\\PIPE.MID", attributes);
         return error ? error : attributes;
       }, kAttrDevice},
      {"a regular file still opens", [&] {
         const int error = dos().Open("C:\\SONG.MID", OpenMode::kRead, handle);
         if (!error) dos().Close(handle);
         return error;
       }, kDosOk},
  };
  for (const auto& c : cases) {
    // Reset for each case, so that a refused call which still stores a handle is noticed.
    handle = -1;
    EXPECT_EQ(c.op(), c.expected) << c.what;
    if (c.expected != kDosOk) {
      EXPECT_EQ(handle, -1) << c.what;
    }
  }
  int error = 0;
  EXPECT_EQ(dos().HostPath("C:\\PIPE.MID", error), "");
  EXPECT_EQ(error, kDosAccessDenied);
  // The refused delete, rename and create calls must have left both entries in place.
  EXPECT_TRUE(fs::is_fifo(root_.path() / "pipe.mid"));
  EXPECT_TRUE(fs::is_symlink(root_.path() / "zero.cfg"));
}

// PIPE.MID would fit the pattern "*.MID", so the search has to pass over it by its type: it finds
// SONG.MID and then ends.
TEST_F(DosDeviceTest, SearchesListNoPipesOrDevices) {
  EXPECT_EQ(DosNames(), (std::vector<std::string>{"SEQDECK.CFG", "SONG.MID"}));
  SearchRec search;
  EXPECT_EQ(dos().FindFirst("C:\\*.MID", kAttrAny, search), kDosOk);
  EXPECT_EQ(search.name, "SONG.MID");
  EXPECT_EQ(dos().FindNext(search), kDosNoMoreFiles);
}

}  // namespace
}  // namespace pc
