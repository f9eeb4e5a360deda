/*
 * Checks the song configuration store from three sides at once: the sorted list in memory, the
 * counters and settings in globals, and the raw bytes of song.cfg in the fixture's root directory.
 * A typical test sets song:: values, saves them under a name, changes them again and loads the
 * name back, so that a match can only come from the store. Two kinds of number are in play and
 * must not be mixed: a position in the sorted list, which the app calls take, and a record number
 * in the file, held in PType. Other tests take away disk space, heap or write permission and
 * expect file and list to stay in step.
 */
#include "app/song_cfg.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pc/dos_error.h"
#include "playback/playback_fixture.h"
#include "support/file_size_limit.h"

namespace playback_test {
namespace {

class SongConfigurations : public PlaybackTest {
 protected:
  void SetUp() override {
    // The added bytes are a note on (0x90, 0x3C, 0x40) at delta 0 and its note off after 0x60,
    // that is 96, ticks: just enough events for a song that loads.
    Bytes events = Tempo120();
    for (std::uint8_t b : {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40}) events.push_back(b);
    LoadSong("song.mid", MidiFile(events));
  }

  // Honours app::OverWrite: while that is 0 this adds a configuration, otherwise it replaces the
  // one at that list position. The ASSERT leaves only this helper, so the calling test goes on
  // after a failed save.
  void Save(const std::string& name, std::uint16_t flags = app::IN_ALL) {
    app::AddSongCfg(flags, name, "C:\\", "song.mid");
    ASSERT_EQ(app::SC_IOError, 0);
  }

  // Starts at 1 because position 0 is the song's own setting, which is no saved configuration. A
  // null entry ends the list.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 1; shell::Select_List* e = app::SongCfgEntry(i); ++i) names.push_back(e->LongNameText());
    return names;
  }

  // Gives the place in the sorted list, or -1 if the name is absent. A save or delete can shift
  // the places, so tests look a name up again instead of keeping an old result.
  int PositionOf(const std::string& name) {
    for (int i = 1; shell::Select_List* e = app::SongCfgEntry(i); ++i) {
      if (e->LongNameText() == name) return i;
    }
    return -1;
  }

  // A missing file gives an empty vector, which the disk-full test relies on when nothing has been
  // stored yet.
  Bytes FileBytes() {
    std::ifstream in(root_.path() / "song.cfg", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
  }

  // Overwrites in place and cannot grow the file: offset plus the number of bytes must stay within
  // its present size.
  void PatchFile(std::size_t offset, const Bytes& bytes) {
    Bytes file = FileBytes();
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
    root_.WriteFile("song.cfg", std::string(file.begin(), file.end()));
  }
};

// All of the program's heap but `keep` bytes, taken while it lives.
class HeapHog {
 public:
  // The block comes from the largest free one, and the subtraction is unsigned, so keep must not
  // exceed that size or the request wraps round to a huge one.
  explicit HeapHog(std::size_t keep) {
    pc::Heap& heap = shell::Pc().heap();
    block_ = heap.Allocate(heap.LargestFree() - keep);
  }
  // The memory returns at the end of the enclosing scope, which is why the tests put the hog in
  // braces of its own. Copying is deleted because two owners would free one block twice.
  ~HeapHog() { shell::Pc().heap().Free(block_); }
  HeapHog(const HeapHog&) = delete;
  HeapHog& operator=(const HeapHog&) = delete;

 private:
  void* block_;
};

// A file nobody may write: by its permissions, and for root, who ignores
// those, by the immutable attribute where the file system has one.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path) : path_(path) {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
    // A refused write check means the permissions alone are enough. For root the check succeeds
    // despite them, and control goes on to the attribute.
    if (::access(path_.c_str(), W_OK) != 0) {
      ok_ = true;
      return;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY);
    int flags = 0;
    // The present flags are read first because the set call replaces the whole set; only the
    // immutable bit may change.
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      // Recorded apart from ok_ so that the destructor clears the attribute only if this object
      // set it.
      immutable_ = ok_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  ~ReadOnlyFile() {
    // The attribute has to go before the permissions are restored, since the mode of an immutable
    // file cannot be changed.
    if (immutable_) {
      const int fd = ::open(path_.c_str(), O_RDONLY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // False when neither way worked; the test must then skip, as a write to the file could succeed.
  bool ok() const { return ok_; }

 private:
  std::filesystem::path path_;
  bool ok_ = false;
  bool immutable_ = false;
};

// A record of every part is 2 + 235 bytes.
constexpr std::size_t kFullRecord = 237;

// Zeta is saved first and becomes record 1, Alpha becomes record 2, yet the list shows Alpha
// before Zeta. Sorting must leave the record numbers alone, because they tie an entry to its data
// in the file.
TEST_F(SongConfigurations, SortedByNameNumberedBySaveOrderAndReappliedOnLoad) {
  song::ChannelVol[0] = {false, 11};
  Save("Zeta");
  song::ChannelVol[0] = {false, 42};
  Save("Alpha");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Zeta"}));
  EXPECT_EQ(app::SongCfgEntry(PositionOf("Zeta"))->PType, 1);
  EXPECT_EQ(app::SongCfgEntry(PositionOf("Alpha"))->PType, 2);
  EXPECT_EQ(app::LastCfgLoaded, 2);
  EXPECT_EQ(app::LastCfgAdress->LongNameText(), "Alpha");

  // Differs from both saved settings in Allow as well as Value, so the checks below cannot pass on
  // leftovers.
  song::ChannelVol[0] = {true, 99};
  playback::ReadIt();  // loading the song again applies the one used last
  EXPECT_EQ(app::LastCfgLoaded, 2);
  EXPECT_EQ(song::ChannelVol[0].Value, 42);
  EXPECT_FALSE(song::ChannelVol[0].Allow);
  app::GetSongCfg(PositionOf("Zeta"), "C:\\", "song.mid");
  EXPECT_EQ(song::ChannelVol[0].Value, 11);
  EXPECT_EQ(FileBytes()[17], 1);  // the file remembers the one in use
}

// With A, B and C as records 1, 2 and 3, deleting A must turn B into 1 and C into 2. The volumes
// 20 and 30 then show that each new number still leads to its own data.
TEST_F(SongConfigurations, DeletingRecordOneOfThreeRenumbersTheRest) {
  for (const auto& [name, volume] : {std::pair{"A", 10}, std::pair{"B", 20}, std::pair{"C", 30}}) {
    song::ChannelVol[0] = {false, static_cast<std::uint8_t>(volume)};
    Save(name, app::IN_VOLUME);
  }
  app::DelSongCfg(PositionOf("A"), "C:\\", "song.mid");
  ASSERT_EQ(app::SC_IOError, 0);
  EXPECT_EQ(app::SongCfgNum, 2);
  EXPECT_EQ(FileBytes()[16], 2);
  // Rebuilds the list from disk, so the numbers below are those of the file and not just of the
  // list in memory.
  app::ReadSongCfgFile("C:\\", "song.mid");
  EXPECT_EQ(app::SongCfgEntry(PositionOf("B"))->PType, 1);
  EXPECT_EQ(app::SongCfgEntry(PositionOf("C"))->PType, 2);
  for (const auto& [name, volume] : {std::pair{"B", 20}, std::pair{"C", 30}}) {
    app::GetSongCfg(PositionOf(name), "C:\\", "song.mid");
    EXPECT_EQ(song::ChannelVol[0].Value, volume) << name;
  }
}

TEST_F(SongConfigurations, InstrumentsOnlyRecordIsNinetyOneBytesAndLeavesTheMixer) {
  song::ChannelIns[2] = {false, 33};
  Save("Ins", app::IN_INSTR);
  const Bytes file = FileBytes();
  // The length is stored high byte first and does not count its own two bytes: 0 * 256 + 91, for a
  // file of 32 + 2 + 91 = 125 bytes.
  EXPECT_EQ(file[32] * 256 + file[33], 91);
  EXPECT_EQ(file.size(), 32u + 2u + 91u);
  // The instrument must come back as 33, while volume 77 and tempo 133 belong to parts the record
  // does not carry and must survive the load.
  song::ChannelIns[2] = {true, 0};
  song::ChannelVol[5] = {true, 77};
  song::BPM = 133;
  app::GetSongCfg(PositionOf("Ins"), "C:\\", "song.mid");
  EXPECT_EQ(song::ChannelIns[2].Value, 33);
  EXPECT_EQ(song::ChannelVol[5].Value, 77);
  EXPECT_EQ(song::BPM, 133);
}

TEST_F(SongConfigurations, FifteenAtMostButOverwritingStillWorks) {
  for (int i = 0; i < 15; ++i) Save("cfg" + std::to_string(i + 10));
  // Save also checks SC_IOError, so reaching the limit counts as a quiet refusal and not as a file
  // error.
  Save("one too many");
  EXPECT_EQ(app::SongCfgNum, 15);
  EXPECT_EQ(PositionOf("one too many"), -1);
  song::ChannelPan[1] = {false, 3};
  // cfg12 stands at position 3, after cfg10 and cfg11. With this set the full list must not block
  // the save, as the total stays at 15.
  app::OverWrite = static_cast<std::uint8_t>(PositionOf("cfg12"));
  Save("cfg12");
  EXPECT_EQ(app::SongCfgNum, 15);
  song::ChannelPan[1] = {true, 64};
  app::GetSongCfg(PositionOf("cfg12"), "C:\\", "song.mid");
  EXPECT_EQ(song::ChannelPan[1].Value, 3);
}

TEST_F(SongConfigurations, OwnSettingIsProtectedAndTheLastDeletionRemovesTheFile) {
  Save("Only");
  // Position 0 cannot be deleted: the call leaves the count at 1. Deleting the last real entry
  // below removes the file itself instead of leaving a header with no records.
  app::DelSongCfg(0, "C:\\", "song.mid");
  EXPECT_EQ(app::SongCfgNum, 1);
  app::DelSongCfg(PositionOf("Only"), "C:\\", "song.mid");
  EXPECT_EQ(app::SongCfgNum, 0);
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "song.cfg"));
}

TEST_F(SongConfigurations, DamagedFileIsIgnoredAndReplacedByTheNextSave) {
  // The signature is right and the count at byte 16 is 1, but the record would end at 34 + 300 =
  // 334 in a file of 60 bytes. Since the signature marks it as a database, the next save may
  // replace it.
  Bytes damaged{'V', 'S', 'C', '1'};
  damaged.resize(32, 0);
  damaged[16] = 1;
  damaged.push_back(0x01);  // a record length of 300 that runs past the file
  damaged.push_back(0x2C);
  damaged.resize(60, 'x');
  root_.WriteFile("song.cfg", std::string(damaged.begin(), damaged.end()));
  EXPECT_EQ(app::ReadSongCfgFile("C:\\", "song.mid"), 0);
  EXPECT_EQ(app::SongCfgNum, 0);
  Save("Fresh");
  app::ReadSongCfgFile("C:\\", "song.mid");
  EXPECT_EQ(app::SongCfgNum, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Fresh"}));
}

// A song file beside a song of the same base name is never taken for a
// database to replace; an empty file is.
TEST_F(SongConfigurations, AFileOfAnotherKindAtTheDatabasePathIsNeverOverwritten) {
  const std::string other = "MThd and a song";
  root_.WriteFile("song.cfg", other);
  // Called directly because Save would assert that there is no error, and here the refusal is what
  // is wanted.
  app::AddSongCfg(app::IN_ALL, "Mine", "C:\\", "song.mid");
  EXPECT_EQ(app::SC_IOError, pc::kDosAccessDenied);
  EXPECT_EQ(app::SongCfgNum, 0);
  const Bytes kept = FileBytes();
  EXPECT_EQ(std::string(kept.begin(), kept.end()), other);
  root_.WriteFile("song.cfg", "");
  Save("Mine");
  EXPECT_EQ(FileBytes()[0], 'V');
}

TEST_F(SongConfigurations, AfterADeleteTheFileStillNamesTheConfigurationInUse) {
  Save("A");
  Save("B");
  Save("C");  // in use: record 3
  // C moves from record 3 to 2, so LastCfgLoaded and byte 17 must both follow it. A stale 3 would
  // name a record that no longer exists.
  app::DelSongCfg(PositionOf("A"), "C:\\", "song.mid");
  ASSERT_EQ(app::SC_IOError, 0);
  EXPECT_EQ(app::LastCfgLoaded, 2);
  EXPECT_EQ(FileBytes()[17], 2);
  app::ReadSongCfgFile("C:\\", "song.mid");
  EXPECT_EQ(app::LastCfgLoaded, 2);
  EXPECT_EQ(app::SongCfgEntry(PositionOf("C"))->PType, 2);
}

TEST_F(SongConfigurations, ADiskThatFillsDuringASaveLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    int stored;        // configurations before the save
    // The limits work out as 20 bytes, short of the 32-byte header; 100, which is 68 bytes into
    // the first record; 269 + 100 = 369 of the 506 needed for two; and 506 + 236 = 742 where three
    // records need 743.
    std::size_t room;  // bytes the disk takes beyond the file as it is
  } cases[] = {{"the first, inside the header", 0, 20},
               {"the first, inside its record", 0, 100},
               {"the second, inside its record", 1, 100},
               {"the third, one byte short", 2, kFullRecord - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the file and reading again empties the list too, so no case inherits entries from
    // the one before.
    std::filesystem::remove(root_.path() / "song.cfg");
    app::ReadSongCfgFile("C:\\", "song.mid");
    std::vector<std::string> names;
    for (int i = 0; i < c.stored; ++i) {
      names.push_back("cfg" + std::to_string(i));
      Save(names.back());
    }
    const Bytes before = FileBytes();
    {
      // The limit applies to the whole file, hence the present size is added. The braces end it
      // before the retry below.
      test_support::FileSizeLimit disk(before.size() + c.room);
      ASSERT_TRUE(disk.active()) << "no file size limit on this host";
      app::AddSongCfg(app::IN_ALL, "new", "C:\\", "song.mid");
    }
    EXPECT_NE(app::SC_IOError, 0);
    EXPECT_EQ(app::SongCfgNum, c.stored);
    // The failed entry must be gone from the list as well, or the retry would show it twice.
    EXPECT_EQ(Names(), names);
    if (c.stored == 0) EXPECT_FALSE(std::filesystem::exists(root_.path() / "song.cfg"));
    else EXPECT_EQ(FileBytes(), before);
    // With room again, the retry stores it once.
    Save("new");
    app::ReadSongCfgFile("C:\\", "song.mid");
    EXPECT_EQ(app::SongCfgNum, c.stored + 1);
    EXPECT_EQ(FileBytes().size(), 32 + (c.stored + 1) * kFullRecord);
  }
}

TEST_F(SongConfigurations, AReadOnlyDatabaseStillAppliesAndIsNeverWritten) {
  song::ChannelVol[0] = {false, 11};
  Save("A");
  song::ChannelVol[0] = {false, 42};
  Save("B");
  const Bytes before = FileBytes();
  // Comes after the saves, which need to write. Being local, it is undone before the fixture is
  // torn down, so the file can be removed again.
  ReadOnlyFile read_only(root_.path() / "song.cfg");
  if (!read_only.ok()) GTEST_SKIP() << "the file system cannot make the database read-only";

  // Loading normally records the choice in byte 17. Here that write is impossible, yet the
  // settings apply and no error is reported.
  app::GetSongCfg(PositionOf("A"), "C:\\", "song.mid");
  EXPECT_EQ(app::SC_IOError, 0);
  EXPECT_EQ(song::ChannelVol[0].Value, 11);
  EXPECT_EQ(app::LastCfgLoaded, 1);
  playback::ReadIt();  // the file still names B as the one used last
  EXPECT_EQ(app::SC_IOError, 0);
  EXPECT_EQ(song::ChannelVol[0].Value, 42);

  app::AddSongCfg(app::IN_ALL, "C", "C:\\", "song.mid");
  EXPECT_NE(app::SC_IOError, 0);
  app::DelSongCfg(PositionOf("A"), "C:\\", "song.mid");
  EXPECT_NE(app::SC_IOError, 0);
  EXPECT_EQ(app::SongCfgNum, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(SongConfigurations, ADatabaseTheHeapCannotHoldIsNeverSavedOver) {
  for (const char* name : {"A", "B", "C"}) Save(name);
  const Bytes before = FileBytes();
  // Room for the list and its own setting, not for the file's image.
  const std::size_t keep = 4 * sizeof(shell::Select_List);
  // Three records make 32 + 3 * 237 = 743 bytes. If the room kept were not below that, the image
  // would fit and the test would prove nothing.
  ASSERT_LT(keep, before.size());
  {
    HeapHog hog(keep);
    app::ReadSongCfgFile("C:\\", "song.mid");
    EXPECT_TRUE(song::SMF_MemError);
    EXPECT_EQ(app::SongCfgNum, 0);
    // Cleared by hand so that the second true can only come from AddSongCfg. The count of 0 after
    // the failed read must not be taken for an empty database.
    song::SMF_MemError = false;
    app::AddSongCfg(app::IN_ALL, "D", "C:\\", "song.mid");
    EXPECT_TRUE(song::SMF_MemError);
    EXPECT_EQ(FileBytes(), before);
  }
  // Once memory is back, the save goes after the stored ones.
  song::SMF_MemError = false;
  Save("D");
  app::ReadSongCfgFile("C:\\", "song.mid");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
  const Bytes after = FileBytes();
  ASSERT_EQ(after.size(), before.size() + kFullRecord);
  // Bytes 16 and 17, the count and the record in use, change from 3 to 4; all the old content from
  // byte 18 on must stay as it was.
  EXPECT_TRUE(std::equal(before.begin() + 18, before.end(), after.begin() + 18));
  EXPECT_EQ(after[16], 4);
}

TEST_F(SongConfigurations, AnOverwriteWhoseDeleteFailedIsRetriedNotDuplicated) {
  song::ChannelVol[0] = {false, 10};
  Save("A");
  song::ChannelVol[0] = {false, 20};
  Save("B");
  const Bytes before = FileBytes();
  const int position = PositionOf("A");
  // Replacing means removing the old record and adding a new one. OverWrite has to outlive a
  // failed removal, because it is what tells the retry to replace A instead of adding a second
  // one; success sets it back to 0.
  app::OverWrite = static_cast<std::uint8_t>(position);
  song::ChannelVol[0] = {false, 30};
  {
    // Two records make 506 bytes, so 505 are left: one too few for the file's image.
    HeapHog hog(before.size() - 1);  // the delete cannot read the file
    app::AddSongCfg(app::IN_ALL, "A", "C:\\", "song.mid");
  }
  EXPECT_TRUE(song::SMF_MemError);
  EXPECT_EQ(app::OverWrite, position);
  EXPECT_EQ(FileBytes(), before);
  song::SMF_MemError = false;
  Save("A");  // the retry
  EXPECT_EQ(app::OverWrite, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
  app::ReadSongCfgFile("C:\\", "song.mid");
  EXPECT_EQ(app::SongCfgNum, 2);
  app::GetSongCfg(PositionOf("A"), "C:\\", "song.mid");
  EXPECT_EQ(song::ChannelVol[0].Value, 30);
}

// Values that go out inside MIDI messages must be data bytes; a record with
// one out of range is damaged and the file is ignored.
TEST_F(SongConfigurations, ARecordWithAValueOutOfRangeIsDamaged) {
  // File offsets of a record of every part: tempo allow 68, tune 72, master
  // volume 74 (allow) and 75, then pan 77, chorus 109, reverb 141, volume
  // 173 (Allow, Value per channel), instruments 205 (Allow, program, bank),
  // on/off/solo 253.
  struct Case {
    // Sixteen channels of two bytes take 32 bytes a part, which leads from pan at 77 to 109, 141,
    // 173 and 205. Instruments take 16 * 3 = 48 and end at 253, and sixteen on/off/solo bytes end
    // the file at 269.
    const char* what;
    std::size_t offset;
    // Two-byte values go high byte first: 0xFF, 0xE7 is -25 and refused, 0xFF, 0xE8 is -24 and
    // accepted. Program 128 passes as the mark for no known program, though 128 is refused for
    // bank and volume.
    Bytes bytes;
    bool damaged;
  } cases[] = {{"program 200 on channel 3", 205 + 3 * 3 + 1, {200}, true},
               {"no program known", 205 + 1, {128}, false},
               {"bank 128", 205 + 2, {128}, true},
               {"volume 128", 173 + 1, {128}, true},
               {"pan 255 on channel 15", 77 + 15 * 2 + 1, {255}, true},
               {"reverb 127", 141 + 1, {127}, false},
               {"chorus Allow 2", 109, {2}, true},
               {"tempo Allow 2", 68, {2}, true},
               {"tune +25", 72, {0x00, 25}, true},
               {"tune -25", 72, {0xFF, 0xE7}, true},
               {"tune -24", 72, {0xFF, 0xE8}, false},
               {"master volume 128", 75, {0x00, 0x80}, true},
               {"master volume 127", 75, {0x00, 0x7F}, false},
               {"on/off/solo 3", 253 + 4, {3}, true}};
  Save("Good");
  const Bytes good = FileBytes();
  ASSERT_EQ(good.size(), 32 + kFullRecord);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the intact file, so exactly one field is wrong at a time.
    root_.WriteFile("song.cfg", std::string(good.begin(), good.end()));
    PatchFile(c.offset, c.bytes);
    app::ReadSongCfgFile("C:\\", "song.mid");
    EXPECT_EQ(app::SongCfgNum, c.damaged ? 0 : 1);
    EXPECT_EQ(app::SC_IOError, 0);
  }
}

// The directory of a drive root already ends in a backslash, any other needs one added. The song's
// extension is replaced whatever its case, and the base name keeps its own.
TEST(SongCfgPath, DriveRootsGetNoSecondBackslash) {
  EXPECT_EQ(app::SongCfgPath("C:\\", "song.mid"), "C:\\song.CFG");
  EXPECT_EQ(app::SongCfgPath("C:\\SONGS000", "DEMO0001.MID"), "C:\\SONGS000\\DEMO0001.CFG");
}

}  // namespace
}  // namespace playback_test
