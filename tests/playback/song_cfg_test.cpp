/*
 * Saves, lists, applies, overwrites and deletes named mixer configurations of one short song,
 * checking the in-memory list and the bytes of the file beside the song. The fixture loads that
 * song before each of its tests; a test then changes channel state, saves it, changes it again and
 * applies a saved entry to see what comes back. A path check at the end needs no machine.
 */
#include "app/song_cfg.h"

#include <filesystem>
#include <fstream>

#include "playback_fixture.h"

namespace playback_test {
namespace {

class SongConfigurations : public PlaybackTest {
 protected:
  void SetUp() override {
    // Loading applies the configuration used last, as the application wires it.
    playback::SetSongLoadHooks({.load_configuration = &app::LoadSongConfiguration});
    Bytes events = Tempo120();
    // One note from tick 0 to tick 0x60 = 96, a quarter note, so 0.5 s at 120 BPM.
    for (std::uint8_t b : {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40}) events.push_back(b);
    LoadSong("song.mid", MidiFile(events));
  }

  void TearDown() override {
    playback::ResetTransportState();
    app::ResetSongCfgState();
  }

  // A save refused because the list is full must also leave SC_IOError at 0, since one test goes
  // through here with a sixteenth name.
  void Save(const std::string& name, std::uint16_t flags = app::IN_ALL) {
    app::AddSongCfg(flags, name, "C:\\", "song.mid");
    ASSERT_EQ(app::SC_IOError, 0);
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 1; shell::Select_List* e = app::SongCfgEntry(i); ++i) names.push_back(e->LongNameText());
    return names;
  }

  // Looks the position up afresh by name, because each save or deletion can shift the sorted list;
  // -1 means the name is absent.
  int PositionOf(const std::string& name) {
    for (int i = 1; shell::Select_List* e = app::SongCfgEntry(i); ++i) {
      if (e->LongNameText() == name) return i;
    }
    return -1;
  }

  Bytes FileBytes() {
    std::ifstream in(root_.path() / "song.cfg", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
  }
};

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

  // Differs from Alpha's saved {false, 42} in both fields, so a reload that applied nothing would
  // show.
  song::ChannelVol[0] = {true, 99};
  playback::ReadIt();  // loading the song again applies the one used last
  EXPECT_EQ(app::LastCfgLoaded, 2);
  EXPECT_EQ(song::ChannelVol[0].Value, 42);
  EXPECT_FALSE(song::ChannelVol[0].Allow);
  // Zeta is second in the list but was saved first, so the 1 expected in byte 17 is its save
  // number, not its position.
  app::GetSongCfg(PositionOf("Zeta"), "C:\\", "song.mid");
  EXPECT_EQ(song::ChannelVol[0].Value, 11);
  EXPECT_EQ(FileBytes()[17], 1);  // the file remembers the one in use
}

TEST_F(SongConfigurations, DeletingRecordOneOfThreeRenumbersTheRest) {
  for (const auto& [name, volume] : {std::pair{"A", 10}, std::pair{"B", 20}, std::pair{"C", 30}}) {
    song::ChannelVol[0] = {false, static_cast<std::uint8_t>(volume)};
    Save(name, app::IN_VOLUME);
  }
  app::DelSongCfg(PositionOf("A"), "C:\\", "song.mid");
  ASSERT_EQ(app::SC_IOError, 0);
  EXPECT_EQ(app::SongCfgNum, 2);
  EXPECT_EQ(FileBytes()[16], 2);
  // Rereads the file so that the new numbers, B from 2 to 1 and C from 3 to 2, are checked as
  // stored on disk.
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
  // The length is stored high byte first and does not count its own two bytes: 32 of header + 2 +
  // 91 = 125 in the file.
  EXPECT_EQ(file[32] * 256 + file[33], 91);
  EXPECT_EQ(file.size(), 32u + 2u + 91u);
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
  Save("one too many");
  EXPECT_EQ(app::SongCfgNum, 15);
  EXPECT_EQ(PositionOf("one too many"), -1);
  song::ChannelPan[1] = {false, 3};
  // With the list full, naming the position to replace is what lets this save through; the count
  // stays 15.
  app::OverWrite = static_cast<std::uint8_t>(PositionOf("cfg12"));
  Save("cfg12");
  EXPECT_EQ(app::SongCfgNum, 15);
  song::ChannelPan[1] = {true, 64};
  app::GetSongCfg(PositionOf("cfg12"), "C:\\", "song.mid");
  EXPECT_EQ(song::ChannelPan[1].Value, 3);
}

TEST_F(SongConfigurations, OwnSettingIsProtectedAndTheLastDeletionRemovesTheFile) {
  Save("Only");
  // Position 0 is the song's own setting, ahead of the saved entries that start at 1.
  app::DelSongCfg(0, "C:\\", "song.mid");
  EXPECT_EQ(app::SongCfgNum, 1);
  app::DelSongCfg(PositionOf("Only"), "C:\\", "song.mid");
  EXPECT_EQ(app::SongCfgNum, 0);
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "song.cfg"));
}

TEST_F(SongConfigurations, DamagedFileIsIgnoredAndReplacedByTheNextSave) {
  Bytes damaged{'V', 'S', 'C', '1'};
  damaged.resize(32, 0);
  damaged[16] = 1;
  damaged.push_back(0x01);  // a record length of 300 that runs past the file
  damaged.push_back(0x2C);
  // Leaves only 60 - 34 = 26 bytes after the length field.
  damaged.resize(60, 'x');
  root_.WriteFile("song.cfg", std::string(damaged.begin(), damaged.end()));
  EXPECT_EQ(app::ReadSongCfgFile("C:\\", "song.mid"), 0);
  EXPECT_EQ(app::SongCfgNum, 0);
  Save("Fresh");
  app::ReadSongCfgFile("C:\\", "song.mid");
  EXPECT_EQ(app::SongCfgNum, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Fresh"}));
}

TEST(SongCfgPath, DriveRootsGetNoSecondBackslash) {
  EXPECT_EQ(app::SongCfgPath("C:\\", "song.mid"), "C:\\song.CFG");
  EXPECT_EQ(app::SongCfgPath("C:\\SONGS000", "DEMO0001.MID"), "C:\\SONGS000\\DEMO0001.CFG");
}

}  // namespace
}  // namespace playback_test
