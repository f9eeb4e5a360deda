// The 512-byte stream layer: block boundaries, event reading with running
// status, variable-length writes, running status on output, write errors.
#include <filesystem>

#include "song_fixture.h"
#include "support/file_size_limit.h"

namespace song_test {
namespace {

// A format-0 file padded with a text event to exactly `size` bytes.
Bytes FileOfSize(std::size_t size) {
  const std::size_t bare = Smf(0, 96, {Trk().Ev(0, {0x90, 60, 100}).Text(0, 1, "").End(96)}).size();
  std::size_t text = size - bare;
  // A text of 128 bytes or more needs a second length byte.
  if (text >= 128) --text;
  return Smf(0, 96, {Trk().Ev(0, {0x90, 60, 100}).Text(0, 1, std::string(text, 'x')).End(96)});
}

std::vector<std::pair<std::int32_t, std::int32_t>> bars;
void RecordBar(std::int32_t total, std::int32_t done) { bars.emplace_back(total, done); }

TEST_F(SongTest, FilesAroundBlockBoundariesReadToTheirLastByte) {
  struct Case {
    std::size_t size;
    std::size_t bars;
  } cases[] = {{511, 1}, {512, 1}, {513, 2}, {1024, 2}, {1025, 3}, {1537, 4}};
  song::STDM_PerBar = RecordBar;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const Bytes file = FileOfSize(c.size);
    ASSERT_EQ(file.size(), c.size);
    song::ShowPerBar = true;
    bars.clear();
    EXPECT_EQ(Load(file), song::IS_OK);
    ASSERT_EQ(bars.size(), c.bars);
    EXPECT_EQ(bars.back(), std::make_pair(static_cast<std::int32_t>(c.size), static_cast<std::int32_t>(c.size)));
    // One byte short, the end-of-track event is cut off.
    EXPECT_EQ(Load(Bytes(file.begin(), file.end() - 1)), song::NO_EOF);
  }
  song::ShowPerBar = false;
  song::STDM_PerBar = nullptr;
}

TEST_F(SongTest, StreamReadsRunningStatusAndSkipsOversizedEvents) {
  Trk t;
  t.Ev(0, {0x90, 60, 100})
      .Text(0, 1, "meta")
      .Ev(1, {62, 101})  // running status from before the meta event
      .Sysex(0, {1, 2, 0xF7})
      .Ev(1, {64, 0})
      .Ev(1, {0xC3, 5})
      .Ev(1, {6})  // one-data-byte running status
      .Sysex(1, Bytes(300, 0x11))          // longer than any event buffer
      .Text(1, 3, std::string(400, 'n'))   // and a meta event longer than 255
      .Ev(1, {0x80, 60, 64})
      .End();
  ASSERT_EQ(Load(Smf(0, 96, {t})), song::IS_OK);
  const std::vector<Stamped> expected = {{0, 0x90, 60, 100}, {1, 0x90, 62, 101}, {2, 0x90, 64, 0}, {3, 0xC3, 5, 0},
                                         {4, 0xC3, 6, 0},    {7, 0x90, 60, 0}};
  EXPECT_EQ(ChannelEvents(*song::Song), expected);
  EXPECT_EQ(song::Song->NameLen, 65);
  EXPECT_EQ(std::string(song::Song->SongName.data(), 64), std::string(64, 'n'));
  EXPECT_EQ(song::FirstXMsg, nullptr);  // both came after the first note
}

TEST_F(SongTest, VariableLengthQuantitiesAreWrittenMostSignificantGroupFirst) {
  struct Case {
    std::uint32_t value;
    Bytes bytes;
  } cases[] = {{0, {0x00}},
               {127, {0x7F}},
               {128, {0x81, 0x00}},
               {0x3FFF, {0xFF, 0x7F}},
               {0x4000, {0x81, 0x80, 0x00}},
               {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
               {0x200000, {0x81, 0x80, 0x80, 0x00}},
               {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    song::STDM_NewSong("C:\\VLQ.BIN");
    song::STDM_PutVarLen(c.value);
    song::STDM_NewClose();
    EXPECT_EQ(song::STDM_Error, 0);
    EXPECT_EQ(Read("VLQ.BIN"), c.bytes);
  }
}

TEST_F(SongTest, MetaAndSysexEventsCancelRunningStatusOnOutput) {
  song::STDM_NewSong("C:\\RS.BIN");
  song::STDM_WriteTrack();
  auto put = [](std::uint8_t status, Bytes data) {
    song::EventType e;
    e.Status = status;
    e.DataLength = static_cast<std::uint8_t>(status == 0xFF ? data.size() - 1 : data.size());
    for (std::size_t i = 0; i < data.size(); ++i) e.Data[1 + i] = data[i];
    song::STDM_PutEvent(e);
  };
  put(0xB1, {7, 100});
  put(0xB1, {10, 64});
  put(0xFF, {0x51, 0x07, 0xA1, 0x20});
  put(0xB1, {7, 90});
  put(0xF0, {0x7E, 0xF7});
  put(0xB1, {11, 1});
  put(0xB1, {11, 2});
  song::STDM_EOFWriteTrack();
  song::STDM_NewClose();
  ASSERT_EQ(song::STDM_Error, 0);
  const Bytes expected = {'M',  'T',  'r',  'k',  0,    0,    0,    30,   0,    0xB1, 7,    100,  0, 10,
                          64,   0,    0xFF, 0x51, 3,    0x07, 0xA1, 0x20, 0,    0xB1, 7,    90,   0, 0xF0,
                          2,    0x7E, 0xF7, 0,    0xB1, 11,   1,    0,    11,   2};
  EXPECT_EQ(Read("RS.BIN"), expected);
}

// A disk without a byte to spare: every write fails.
TEST(StreamErrorTest, AFullDiskStopsTheExportWith230AndClosesTheFile) {
  TempDir disk;
  test_support::FileSizeLimit full_disk(0);
  if (!full_disk.active()) GTEST_SKIP() << "the host refused a file size limit";
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.drives[2] = disk.str();
  pc::Machine machine(config, pc::ClockMode::kSimulated);
  song::SongAttach(machine);
  song::STDM_NewSong("C:\\FULL");
  if (song::STDM_Error != 0) GTEST_SKIP() << "/dev/full cannot be opened for writing here";
  song::STDM_WriteHeader(song::HeaderType{0, 0, 0, 1, 96});
  song::STDM_WriteTrack();
  for (int i = 0; i < 600; ++i) song::STDM_PutByte(0);  // more than one block
  EXPECT_EQ(song::STDM_Error, song::STDM_FULL);
  const std::uint32_t length = song::STDM_TrackLen;
  song::STDM_PutByte(1);
  song::STDM_EOFWriteTrack();
  song::STDM_NewClose();
  EXPECT_EQ(song::STDM_Error, song::STDM_FULL);
  EXPECT_EQ(song::STDM_TrackLen, length);  // nothing more was taken
  // The handle was given back: a new file can be created at once.
  song::STDM_NewSong("C:\\FULL");
  EXPECT_EQ(song::STDM_Error, 0);
  song::STDM_NewClose();
}

// The disk fills 188 bytes into the second block: the write stores part of
// the block and then fails, which is a full disk all the same. A file that
// failed to write never takes the name, and nothing is left beside it.
TEST_F(SongTest, ADiskThatFillsInsideABlockIsAFullDisk) {
  song::STDM_NewSong("C:\\PART.MID");
  ASSERT_EQ(song::STDM_Error, 0);
  {
    test_support::FileSizeLimit disk(700);
    ASSERT_TRUE(disk.active()) << "no file size limit on this host";
    for (int i = 0; i < 1100; ++i) song::STDM_PutByte(static_cast<std::uint8_t>(i));
    song::STDM_NewClose();
  }
  EXPECT_EQ(song::STDM_Error, song::STDM_FULL);
  EXPECT_EQ(song::STDM_TrackLen, 1024u);  // the third block was never begun
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "PART.MID"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  song::STDM_NewSong("C:\\PART.MID");  // the handle was given back
  EXPECT_EQ(song::STDM_Error, 0);
  song::STDM_NewClose();
}

}  // namespace
}  // namespace song_test
