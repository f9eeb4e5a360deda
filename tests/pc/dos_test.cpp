/*
 * Exercises the emulated DOS services, text files, heap and BIOS data against a scratch directory
 * on the host. The fixture builds a small tree, maps it as drive C: and starts a machine on a
 * simulated clock; the tests then call the DOS object with DOS paths and compare the error numbers
 * it returns. Many of them also look at the same tree through the host file system, to see what a
 * call really left there. Handles come from open or create and go back through close, and the heap
 * and keyboard tests at the end need no machine at all.
 */
#include "pc/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "pc/dos_error.h"
#include "pc/machine.h"
#include "pc/temp_dir.h"
#include "pc/text_file.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// A machine whose drive C: is a scratch directory with a small tree, and
// whose floppy A: points at a directory that does not exist.
class DosTest : public ::testing::Test {
 protected:
  // The tree has to exist before the machine is built with it as a drive. Drives are indexed by
  // letter, so 0 is A: and 2 is C:. The second song has a name that does not fit 8.3, which gives
  // the alias tests something to work on.
  DosTest() {
    root_.WriteFile("SONGS000/DEMO0001.MID", "MThd");
    root_.WriteFile("SONGS000/Long Song Name.mid", "MThd");
    root_.WriteFile("README.TXT", "hello");
    fs::create_directories(root_.path() / "EMPTY");
    MachineConfig config = MachineConfig::Defaults();
    config.drives[2] = root_.str();
    config.drives[0] = root_.str() + "/no-disk-here";
    machine_ = std::make_unique<Machine>(config, ClockMode::kSimulated);
  }

  Dos& dos() { return machine_->dos(); }

  // Reduces an open to its error number, so that it fits in a table row. The handle is closed only
  // after success, because a failed open leaves nothing to close, and no row uses up a handle for
  // the next one.
  int OpenRead(const std::string& path) {
    int handle = -1;
    const int error = dos().Open(path, OpenMode::kRead, handle);
    if (!error) dos().Close(handle);
    return error;
  }

  // Members are destroyed in reverse order, so the machine goes first and the directories it works
  // in outlive it. The second directory lies outside drive C: and serves as the target of links
  // that lead out.
  TempDir root_;
  TempDir outside_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(DosTest, OperationsReportDosErrorNumbers) {
  int handle = -1;
  SearchRec search;
  std::size_t count = 0;
  char byte = 0;
  // Each row holds a call to run later and the error it must give. The lambdas capture by
  // reference and share the handle, the search record and the count declared above, which
  // therefore must outlive the loop.
  struct Case {
    const char* what;
    std::function<int()> op;
    int expected;
  } cases[] = {
      {"open existing", [&] { return OpenRead("C:\\SONGS000\\DEMO0001.MID"); }, kDosOk},
      {"open is case-insensitive", [&] { return OpenRead("c:\\songs000\\demo0001.mid"); }, kDosOk},
      {"open missing file", [&] { return OpenRead("C:\\NOPE.MID"); }, kDosFileNotFound},
      {"open in missing directory", [&] { return OpenRead("C:\\NODIR\\X.MID"); }, kDosPathNotFound},
      {"open a directory", [&] { return OpenRead("C:\\SONGS000"); }, kDosAccessDenied},
      {"invalid drive", [&] { return OpenRead("Q:\\X.MID"); }, kDosInvalidDrive},
      {"floppy without disk", [&] { return OpenRead("A:\\X.MID"); }, kDosDriveNotReady},
      {"create in missing directory", [&] { return dos().Create("C:\\NODIR\\X.MID", handle); }, kDosPathNotFound},
      {"make existing directory", [&] { return dos().MakeDir("C:\\SONGS000"); }, kDosAccessDenied},
      {"remove non-empty directory", [&] { return dos().RemoveDir("C:\\SONGS000"); }, kDosAccessDenied},
      {"remove missing directory", [&] { return dos().RemoveDir("C:\\GONE"); }, kDosPathNotFound},
      {"delete missing file", [&] { return dos().Delete("C:\\GONE.TXT"); }, kDosFileNotFound},
      {"delete a directory", [&] { return dos().Delete("C:\\EMPTY"); }, kDosAccessDenied},
      {"change to a file", [&] { return dos().ChangeDir("C:\\README.TXT"); }, kDosPathNotFound},
      {"change above the root", [&] { return dos().ChangeDir("C:\\.."); }, kDosPathNotFound},
      {"find without match", [&] { return dos().FindFirst("C:\\*.XYZ", kAttrAny, search); }, kDosNoMoreFiles},
      {"find in missing directory", [&] { return dos().FindFirst("C:\\NODIR\\*.*", kAttrAny, search); },
       kDosPathNotFound},
      {"read a closed handle", [&] { return dos().Read(7, &byte, 1, count); }, kDosInvalidHandle},
      {"close a bad handle", [&] { return dos().Close(99); }, kDosInvalidHandle},
      {"free space of a missing drive", [&] { return static_cast<int>(dos().DiskFree('Q')); }, -1},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the text names the
  // row that failed.
  for (const auto& c : cases) EXPECT_EQ(c.op(), c.expected) << c.what;
}

TEST_F(DosTest, WritingThroughAReadHandleIsDenied) {
  int handle = -1;
  ASSERT_EQ(dos().Open("C:\\README.TXT", OpenMode::kRead, handle), kDosOk);
  std::size_t written = 0;
  EXPECT_EQ(dos().Write(handle, "x", 1, written), kDosAccessDenied);
  EXPECT_EQ(dos().Close(handle), kDosOk);
}

// Opens one file again and again until DOS refuses. The limit counts handles and not distinct
// files, and the numbers below the first file handle are not available, hence the subtraction.
TEST_F(DosTest, HandlesRunOutAtTwentyFiles) {
  std::vector<int> handles;
  int error = kDosOk;
  // The cap of 40 ends the loop even if the limit is never reported; the check on the error then
  // fails instead of the test hanging.
  while (error == kDosOk && handles.size() < 40) {
    int handle = -1;
    error = dos().Open("C:\\README.TXT", OpenMode::kRead, handle);
    if (error == kDosOk) handles.push_back(handle);
  }
  EXPECT_EQ(error, kDosTooManyOpenFiles);
  EXPECT_EQ(handles.size(), static_cast<std::size_t>(Dos::kMaxHandles - Dos::kFirstFileHandle));
  for (int handle : handles) dos().Close(handle);
}

TEST_F(DosTest, BlockReadReportsBytesAndSeekAndSizeWork) {
  int handle = -1;
  ASSERT_EQ(dos().Open("C:\\README.TXT", OpenMode::kRead, handle), kDosOk);
  std::uint32_t size = 0;
  ASSERT_EQ(dos().Size(handle, size), kDosOk);
  EXPECT_EQ(size, 5u);
  char buffer[16] = {};
  std::size_t got = 0;
  // README.TXT holds the five bytes of "hello". From offset 2 only three are left, so a request
  // for 16 succeeds with a count of 3 and "llo". A short read at the end of the file is no error;
  // callers must look at the count.
  ASSERT_EQ(dos().Seek(handle, 2), kDosOk);
  ASSERT_EQ(dos().Read(handle, buffer, sizeof buffer, got), kDosOk);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buffer, got), "llo");
  dos().Close(handle);
}

TEST_F(DosTest, FindListsDotsFirstAndHonoursTheAttributeMask) {
  ASSERT_EQ(dos().ChangeDir("C:\\SONGS000"), kDosOk);
  SearchRec search;
  std::vector<std::string> all;
  // The search record carries the state from one call to the next, so FindNext must get the record
  // that FindFirst filled. The end of the list arrives as an error number, which stops the loop.
  for (int e = dos().FindFirst("*.*", kAttrAny, search); e == kDosOk; e = dos().FindNext(search)) {
    all.push_back(search.name);
  }
  // Two dot entries and two songs make four. The long name shows up as an alias, of which only the
  // start is checked, since the characters after the tilde are not part of what this test fixes.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3), (std::vector<std::string>{".", "..", "DEMO0001.MID"}));
  EXPECT_EQ(all[3].rfind("LONG~", 0), 0u);

  std::vector<std::string> files;
  // With a mask of 0 the directories SONGS000 and EMPTY are left out, and the root adds no dot
  // entries either, so one file remains.
  for (int e = dos().FindFirst("C:\\*.*", 0, search); e == kDosOk; e = dos().FindNext(search)) {
    files.push_back(search.name);
  }
  EXPECT_EQ(files, (std::vector<std::string>{"README.TXT"}));  // directories need attribute 10h

  // A pattern without wildcards finds the directory itself and does not list its contents. The
  // result is masked because other attribute bits may be set as well.
  ASSERT_EQ(dos().FindFirst("C:\\SONGS000", kAttrDirectory, search), kDosOk);
  EXPECT_EQ(search.attributes & kAttrDirectory, kAttrDirectory);
}

// An alias handed out once has to keep leading to a file. The test takes the alias from a search,
// opens the file with it, then adds a second long name with the same beginning and searches for
// the first alias again.
TEST_F(DosTest, AliasesOpenTheLongNamedFileAndStayStable) {
  SearchRec first, second;
  ASSERT_EQ(dos().FindFirst("C:\\SONGS000\\L*.*", kAttrAny, first), kDosOk);
  EXPECT_EQ(OpenRead("C:\\SONGS000\\" + first.name), kDosOk);
  root_.WriteFile("SONGS000/Long Song Name Two.mid", "MThd");
  ASSERT_EQ(dos().FindFirst("C:\\SONGS000\\" + first.name, kAttrAny, second), kDosOk);
  EXPECT_EQ(first.name, second.name);
}

TEST_F(DosTest, CurrentDriveAndDirectory) {
  std::string dir;
  ASSERT_EQ(dos().ChangeDir("C:\\SONGS000"), kDosOk);
  // Drive number 0 stands for the current drive, whichever that is at the time of the call.
  ASSERT_EQ(dos().GetCurrentDir(0, dir), kDosOk);
  EXPECT_EQ(dir, "C:\\SONGS000");
  EXPECT_EQ(OpenRead("DEMO0001.MID"), kDosOk);
  EXPECT_EQ(OpenRead("..\\README.TXT"), kDosOk);
  // Selecting A: succeeds although no disk is in it; only access to a file there would fail. The
  // return to C: shows that its current directory was kept meanwhile.
  EXPECT_EQ(dos().ChangeDir("A:"), kDosOk);  // a drive letter changes the drive
  EXPECT_EQ(dos().CurrentDrive(), 'A');
  EXPECT_EQ(dos().ChangeDir("C:"), kDosOk);
  ASSERT_EQ(dos().GetCurrentDir(0, dir), kDosOk);
  EXPECT_EQ(dir, "C:\\SONGS000");
}

TEST_F(DosTest, CreateWriteMakeAndRemove) {
  ASSERT_EQ(dos().MakeDir("C:\\NEWDIR"), kDosOk);
  int handle = -1;
  ASSERT_EQ(dos().Create("C:\\NEWDIR\\OUT.MID", handle), kDosOk);
  std::size_t written = 0;
  ASSERT_EQ(dos().Write(handle, "abc", 3, written), kDosOk);
  EXPECT_EQ(written, 3u);
  ASSERT_EQ(dos().Close(handle), kDosOk);
  // The host sees lower case: a file created by its DOS name NEWDIR\OUT.MID is stored as
  // newdir/out.mid. Checks on the host side must use that spelling where the host tells case
  // apart.
  EXPECT_TRUE(fs::exists(root_.path() / "newdir" / "out.mid"));
  // The file has to go first, because a directory that is not empty cannot be removed.
  EXPECT_EQ(dos().Delete("C:\\NEWDIR\\OUT.MID"), kDosOk);
  EXPECT_EQ(dos().RemoveDir("C:\\NEWDIR"), kDosOk);
  EXPECT_GT(dos().DiskFree('C'), 0);
}

// A path must resolve to a place below the root of its drive, whether it tries to leave by
// dot-dot, by a host path or by a symbolic link. Too many dot-dots count as a missing path, while
// a link that leads out gives access denied.
TEST_F(DosTest, PathsCannotLeaveTheDrive) {
  outside_.WriteFile("secret.txt", "x");
  // One link stands for a directory and one for a file, since a path can cross a link in the
  // middle or end on one.
  fs::create_symlink(outside_.path(), root_.path() / "LINKOUT");
  fs::create_symlink(outside_.path() / "secret.txt", root_.path() / "SECRET.TXT");
  int handle = -1;
  struct Case {
    const char* what;
    std::function<int()> op;
    int expected;
  } cases[] = {
      {".. at the root", [&] { return OpenRead("C:\\..\\README.TXT"); }, kDosPathNotFound},
      {"deep .. above the root", [&] { return OpenRead("C:\\SONGS000\\..\\..\\README.TXT"); }, kDosPathNotFound},
      {"absolute host path stays inside", [&] { return OpenRead(outside_.str() + "/secret.txt"); },
       kDosPathNotFound},
      {"forward slashes are separators", [&] { return OpenRead("C:/SONGS000/DEMO0001.MID"); }, kDosOk},
      {"create through a link that leads out", [&] { return dos().Create("C:\\LINKOUT\\NEW.TXT", handle); },
       kDosAccessDenied},
      {"write a linked file outside", [&] {
         return dos().Open("C:\\SECRET.TXT", OpenMode::kWrite, handle);
       }, kDosAccessDenied},
      {"delete through a link", [&] { return dos().Delete("C:\\LINKOUT\\SECRET.TXT"); }, kDosAccessDenied},
      {"make a directory through a link", [&] { return dos().MakeDir("C:\\LINKOUT\\SUB"); }, kDosAccessDenied},
  };
  for (const auto& c : cases) EXPECT_EQ(c.op(), c.expected) << c.what;
  // An error number alone does not prove that nothing happened, so the outside directory is
  // checked too. The name is in lower case because that is how a created DOS name would be stored.
  EXPECT_FALSE(fs::exists(outside_.path() / "new.txt"));
  EXPECT_TRUE(fs::exists(outside_.path() / "secret.txt"));
}

TEST_F(DosTest, TextFilesReadLinesAndNumbersAndWriteCrLf) {
  // The input puts four cases in one file: a line over 255 characters, a line ended by CR LF,
  // lines ended by LF alone, and bytes after Ctrl-Z.
  root_.WriteFile("IN.TXT", std::string(300, 'x') + "\r\n  42 -7\nabc\n\x1A junk");
  TextFile in(dos());
  ASSERT_EQ(in.OpenRead("C:\\IN.TXT"), kDosOk);
  std::string line;
  ASSERT_EQ(in.ReadLine(line), kDosOk);
  // Of the 300 characters 255 are returned and the other 45 are dropped with the line end.
  // Otherwise the number read next would start among the x characters instead of at 42.
  EXPECT_EQ(line.size(), 255u);
  std::int32_t a = 0, b = 0, c = 0;
  EXPECT_EQ(in.ReadNumber(a), kDosOk);
  EXPECT_EQ(in.ReadNumber(b), kDosOk);
  EXPECT_EQ(a, 42);
  EXPECT_EQ(b, -7);
  // The search for a third number passes the line end and meets "abc", which is not a number.
  EXPECT_EQ(in.ReadNumber(c), kDosInvalidNumber);
  in.Close();

  TextFile out(dos());
  ASSERT_EQ(out.Create("C:\\OUT.TXT"), kDosOk);
  ASSERT_EQ(out.WriteLine("[DRIVER]"), kDosOk);
  ASSERT_EQ(out.WriteLine("midi_fmx"), kDosOk);
  ASSERT_EQ(out.Close(), kDosOk);
  // Binary mode keeps the host library from translating line ends, so the CR LF pairs are compared
  // as they were written. The file was closed before, so its text is complete.
  std::ifstream written(root_.path() / "out.txt", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(written)), {});
  EXPECT_EQ(content, "[DRIVER]\r\nmidi_fmx\r\n");

  TextFile again(dos());
  ASSERT_EQ(again.OpenRead("C:\\IN.TXT"), kDosOk);
  // Only the last of the three lines matters here. Line two is "  42 -7" and line three "abc",
  // after which the bytes behind Ctrl-Z must not count as text.
  for (int i = 0; i < 3; ++i) again.ReadLine(line);
  EXPECT_EQ(line, "abc");
  EXPECT_TRUE(again.Eof());  // Ctrl-Z ends the text
}

// Packs a local date and time the way DOS stores it, by hand.
std::uint32_t Packed(int year, int month, int day, int hour, int minute, int second) {
  // The year since 1980 takes the top seven bits, the month four and the day five. For 2024-02-29
  // that is 44 << 9 | 2 << 5 | 29 = 0x585D. Nothing is checked, so month 13 or day 0 passes
  // through, which the test of impossible dates relies on.
  const std::uint32_t date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  // Seconds are stored in steps of two, so an odd second would not survive. 13:37:58 gives 13 <<
  // 11 | 37 << 5 | 29 = 0x6CBD.
  const std::uint32_t time = static_cast<std::uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

// The time is read back in three ways: from the open handle after a write, from a directory search
// after the close, and from a new handle. All seconds used are even, so the values can be compared
// exactly.
TEST_F(DosTest, FileTimeSetByHandleSticksAfterWritesAndClose) {
  const struct {
    const char* what;
    std::uint32_t packed;
  } cases[] = {
      {"first day DOS knows", Packed(1980, 1, 1, 0, 0, 0)},
      {"leap day, odd minute", Packed(2024, 2, 29, 13, 37, 58)},
      {"last moment DOS knows", Packed(2107, 12, 31, 23, 59, 58)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int handle = -1;
    std::size_t written = 0;
    // Every round creates the same file again, so a stamp left from the round before must not show
    // through.
    ASSERT_EQ(dos().Create("C:\\STAMPED.DAT", handle), kDosOk);
    ASSERT_EQ(dos().SetFileTime(handle, c.packed), kDosOk);
    // Writing after the stamp must not move it: DOS keeps it for the close.
    ASSERT_EQ(dos().Write(handle, "abc", 3, written), kDosOk);
    std::uint32_t read_back = 0;
    EXPECT_EQ(dos().GetFileTime(handle, read_back), kDosOk);
    EXPECT_EQ(read_back, c.packed);
    ASSERT_EQ(dos().Close(handle), kDosOk);

    SearchRec search;
    ASSERT_EQ(dos().FindFirst("C:\\STAMPED.DAT", kAttrAny, search), kDosOk);
    EXPECT_EQ(search.packed_time, c.packed);
    ASSERT_EQ(dos().Open("C:\\STAMPED.DAT", OpenMode::kRead, handle), kDosOk);
    EXPECT_EQ(dos().GetFileTime(handle, read_back), kDosOk);
    EXPECT_EQ(read_back, c.packed);
    dos().Close(handle);
  }
}

TEST_F(DosTest, FileTimeRefusesImpossibleDatesAndBadHandles) {
  int handle = -1;
  ASSERT_EQ(dos().Open("C:\\README.TXT", OpenMode::kRead, handle), kDosOk);
  std::uint32_t before = 0;
  ASSERT_EQ(dos().GetFileTime(handle, before), kDosOk);
  // Each value breaks one field: month 13, a leap day in 2001, day 0, hour 24, minute 60 and month
  // 0. All of them still fit their bit fields, so only a check of the calendar can refuse them.
  for (std::uint32_t bad : {Packed(2000, 13, 1, 0, 0, 0), Packed(2001, 2, 29, 0, 0, 0), Packed(2000, 1, 0, 0, 0, 0),
                            Packed(2000, 1, 1, 24, 0, 0), Packed(2000, 1, 1, 0, 60, 0), Packed(2000, 0, 1, 0, 0, 0)}) {
    EXPECT_EQ(dos().SetFileTime(handle, bad), kDosInvalidFunction) << std::hex << bad;
  }
  std::uint32_t after = 0;
  EXPECT_EQ(dos().GetFileTime(handle, after), kDosOk);
  // A refused time must leave the old one in place.
  EXPECT_EQ(after, before);
  dos().Close(handle);
  EXPECT_EQ(dos().GetFileTime(handle, after), kDosInvalidHandle);
  EXPECT_EQ(dos().SetFileTime(3, Packed(2000, 1, 1, 0, 0, 0)), kDosInvalidHandle);

  // A time set on a file opened for reading reaches it at the close too.
  ASSERT_EQ(dos().Open("C:\\README.TXT", OpenMode::kRead, handle), kDosOk);
  ASSERT_EQ(dos().SetFileTime(handle, Packed(1999, 12, 31, 23, 58, 0)), kDosOk);
  dos().Close(handle);
  SearchRec search;
  ASSERT_EQ(dos().FindFirst("C:\\README.TXT", kAttrAny, search), kDosOk);
  EXPECT_EQ(search.packed_time, Packed(1999, 12, 31, 23, 58, 0));
}

// Full paths come out in upper case with dots resolved and no trailing separator except at the
// root. The last part may be missing, as "new" shows, but the directory before it has to exist.
TEST_F(DosTest, FullPathAndSameFile) {
  ASSERT_EQ(dos().ChangeDir("C:\\SONGS000"), kDosOk);
  const struct {
    const char* path;
    int error;
    const char* full;
  } cases[] = {
      {".", kDosOk, "C:\\SONGS000"},
      {"..", kDosOk, "C:\\"},
      {"c:", kDosOk, "C:\\SONGS000"},
      {"new", kDosOk, "C:\\SONGS000\\NEW"},
      {"..\\empty\\.\\", kDosOk, "C:\\EMPTY"},
      {"c:\\songs000\\..\\readme.txt", kDosOk, "C:\\README.TXT"},
      {"\\nodir\\x", kDosPathNotFound, ""},
      {"a:\\x", kDosDriveNotReady, ""},
  };
  for (const auto& c : cases) {
    std::string full;
    EXPECT_EQ(dos().FullPath(c.path, full), c.error) << c.path;
    // The text is compared only after success; for the failing rows the content of the string is
    // left open.
    if (c.error == kDosOk) {
      EXPECT_EQ(full, c.full) << c.path;
    }
  }

  // This link stays inside the drive, so it is followed, and both names lead to the same
  // directory.
  fs::create_symlink(root_.path() / "SONGS000", root_.path() / "linked");
  EXPECT_TRUE(dos().SameFile("C:\\SONGS000", "C:\\LINKED"));
  EXPECT_TRUE(dos().SameFile(".", "C:\\SONGS000\\"));
  EXPECT_TRUE(dos().SameFile("C:\\LINKED\\DEMO0001.MID", "DEMO0001.MID"));
  EXPECT_FALSE(dos().SameFile("C:\\SONGS000", "C:\\EMPTY"));
  // A missing file is not even the same as itself, since there is nothing to compare.
  EXPECT_FALSE(dos().SameFile("C:\\NOPE", "C:\\NOPE"));
}

TEST_F(DosTest, LongNamesReachAndCreateFilesThatDoNotFit83) {
  std::string short_path;
  // The short path replaces the long part by its alias and can be opened like any DOS path. Unlike
  // a full path, it needs an entry that exists.
  ASSERT_EQ(dos().ShortPath("C:\\SONGS000\\Long Song Name.mid", short_path), kDosOk);
  EXPECT_EQ(short_path.rfind("C:\\SONGS000\\LONG~", 0), 0u) << short_path;
  EXPECT_EQ(OpenRead(short_path), kDosOk);
  EXPECT_EQ(dos().ShortPath("c:\\readme.txt", short_path), kDosOk);
  EXPECT_EQ(short_path, "C:\\README.TXT");
  EXPECT_EQ(dos().ShortPath("C:\\seqdeck.desktop", short_path), kDosFileNotFound);
  EXPECT_EQ(dos().ShortPath("C:\\NODIR\\seqdeck.desktop", short_path), kDosPathNotFound);

  int handle = -1;
  std::size_t written = 0;
  ASSERT_EQ(dos().CreateLong("C:\\EMPTY\\seqdeck.desktop", handle), kDosOk);
  ASSERT_EQ(dos().Write(handle, "first", 5, written), kDosOk);
  ASSERT_EQ(dos().Close(handle), kDosOk);
  // Created again, the same file is replaced, not a second one made.
  ASSERT_EQ(dos().CreateLong("C:\\EMPTY\\seqdeck.desktop", handle), kDosOk);
  ASSERT_EQ(dos().Write(handle, "second", 6, written), kDosOk);
  ASSERT_EQ(dos().Close(handle), kDosOk);
  std::ifstream in(root_.path() / "EMPTY" / "seqdeck.desktop");
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "second");
  // The directory started empty, so one entry proves that the second create reused the first file.
  // The next count is 2, for this file and LICENSE.txt.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_.path() / "EMPTY"), fs::directory_iterator{}), 1);

  // A new long name keeps its case; the DOS name of an existing entry finds
  // the entry whatever the case.
  ASSERT_EQ(dos().CreateLong("C:\\EMPTY\\LICENSE.txt", handle), kDosOk);
  ASSERT_EQ(dos().Close(handle), kDosOk);
  EXPECT_TRUE(fs::exists(root_.path() / "EMPTY" / "LICENSE.txt"));
  std::string long_name;
  EXPECT_EQ(dos().LongName("C:\\EMPTY\\license.txt", long_name), kDosOk);
  EXPECT_EQ(long_name, "LICENSE.txt");
  ASSERT_EQ(dos().CreateLong("C:\\EMPTY\\license.TXT", handle), kDosOk);
  ASSERT_EQ(dos().Close(handle), kDosOk);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_.path() / "EMPTY"), fs::directory_iterator{}), 2);
  EXPECT_EQ(dos().LongName("C:\\EMPTY\\NOPE.TXT", long_name), kDosFileNotFound);
  fs::remove(root_.path() / "EMPTY" / "LICENSE.txt");

  // The four names are a dot-dot, one with a colon, an empty one and one with a wildcard. Only
  // failure is required, not a certain number, and the count afterwards shows that none of them
  // left an entry.
  for (const char* bad : {"C:\\EMPTY\\..", "C:\\EMPTY\\a:b", "C:\\EMPTY\\", "C:\\EMPTY\\x*y"}) {
    EXPECT_NE(dos().CreateLong(bad, handle), kDosOk) << bad;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root_.path() / "EMPTY"), fs::directory_iterator{}), 1);
}

TEST(Heap, AllocationsStayWithinTheBudget) {
  Heap heap(1000);
  void* a = heap.Allocate(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(heap.TotalFree(), 400u);
  EXPECT_EQ(heap.LargestFree(), 400u);
  // One byte more than the 400 left is refused with a null pointer. The refusal costs nothing, as
  // the request for exactly 400 still fits.
  EXPECT_EQ(heap.Allocate(401), nullptr);
  void* b = heap.Allocate(400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(heap.TotalFree(), 0u);
  // Free gets only the pointer, so the heap itself has to know that this block gives back 600.
  // Freeing null is allowed and changes nothing.
  heap.Free(a);
  EXPECT_EQ(heap.TotalFree(), 600u);
  heap.Free(b);
  heap.Free(nullptr);
  EXPECT_EQ(heap.Used(), 0u);
}

TEST(Bios, EquipmentWordAndKeyboardBuffer) {
  // The mask keeps bits 0, 6-7 and 9-11, the diskette and serial port fields of the equipment
  // word. Two ports give 2 << 9 = 0x0400. Two drives set bit 0 and store 2 - 1 in bits 6-7, which
  // with one port makes 0x0241.
  EXPECT_EQ(Bios(0, 2).EquipmentWord() & 0x0EC1, 0x0400);
  EXPECT_EQ(Bios(2, 1).EquipmentWord() & 0x0EC1, 0x0241);
  Bios bios(0, 2);
  // Of the 20 keys the first 15 are kept and the later ones dropped: the scan codes read back must
  // count up from 0.
  for (int i = 0; i < 20; ++i) bios.PushKey(KeyCode{static_cast<std::uint8_t>(i), 'a'});
  int keys = 0;
  KeyCode key;
  while (bios.ReadKey(key)) EXPECT_EQ(key.scan, keys++);
  EXPECT_EQ(keys, 15);  // one slot always stays free
  bios.PushKey(KeyCode{0x2D, 0});
  bios.SetKeyBufferHead(bios.KeyBufferTail());  // how programs flush the buffer
  EXPECT_FALSE(bios.KeyWaiting());
}

}  // namespace
}  // namespace pc
