// Songs from the desktop of the real machine, in the whole program on the
// simulated clock: the command-line song, drops with and without a
// requester in front, songs that do not load, and the media keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/dialogs.h"
#include "app/host_song.h"
#include "drivers/host/vq_drv.h"
#include "gui/desktop.h"
#include "gui/msg_queue.h"
#include "gui/requester.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "shell/ehandler.h"
#include "shell/main_loop.h"
#include "shell/seqdeck_main.h"
#include "shell/shell_fixture.h"

namespace {

const std::string kCfg =
    "[MIDI DRIVER]\r\nnone\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\noff,5\r\n"
    "[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nC:\\SONGS\r\n";

// Format 0 at 96 ticks per quarter and 120 beats per minute: a track name,
// a note from 0 to 0.5 s and the end of the track at 1 s (or, with
// `long_end`, at 20.5 s).
std::string SmallSong(const std::string& name, bool long_end = false) {
  std::string track;
  track += std::string("\x00\xFF\x03", 3) + static_cast<char>(name.size()) + name;
  track += std::string("\x00\x90\x3C\x40", 4);
  track += std::string("\x60\x80\x3C\x00", 4);
  track += long_end ? std::string("\x9E\x00\xFF\x2F\x00", 5) : std::string("\x60\xFF\x2F\x00", 4);
  const auto size = static_cast<std::uint32_t>(track.size());
  std::string smf("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk", 18);
  for (int shift = 24; shift >= 0; shift -= 8) smf += static_cast<char>((size >> shift) & 0xFF);
  return smf + track;
}

constexpr pc::PcTime Seconds(double s) { return static_cast<pc::PcTime>(s * pc::kNsPerSecond); }

GadgetType test_ok{};
gui::RequesterType* test_requester = nullptr;
void OpenTestRequester() { test_requester = gui::OpenRequester(200, 100, 200, 100, nullptr, nullptr, nullptr, nullptr, 1, &test_ok, nullptr); }

// What the program showed at one moment.
struct Seen {
  bool loaded = false, playing = false, winding = false, requester = false;
  // A message alone in front, the last one the message engine opened.
  bool message = false;
  bool reader_failed = false;  // the song reader's last result
  std::string title, open_name;
};

class OpenSongTest : public ::testing::Test {
 protected:
  void SetUp() override {
    playback::ResetTransportState();
    fixture_.WriteTxl("SEQDECK/english.txl", shell_test::FullLanguage());
    fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
    fixture_.dir.WriteFile("SONGS/test.mid", SmallSong("Test Song"));
  }
  std::string Song() const { return (fixture_.dir.path() / "SONGS" / "test.mid").string(); }

  void At(double seconds, std::function<void()> action) { events_.push_back({Seconds(seconds), std::move(action)}); }
  void Look(double seconds, Seen& seen) {
    At(seconds, [&seen, this] {
      seen.loaded = playback::SongLoaded;
      seen.playing = playback::PLAYING;
      seen.winding = playback::FFrw || playback::Rew;
      seen.requester = gui::DeskTop.FirstRequester != nullptr;
      seen.title = fixture_.machine->mailbox().SongTitle();
      const gui::RequesterType* front = gui::DeskTop.FirstRequester;
      seen.message = front && front == app::LastMessage() && !front->Prev;
      seen.reader_failed = playback::SError != song::IS_OK;
      seen.open_name = playback::OpenName;
    });
  }
  void Post(double seconds, pc::HostEvent event) {
    At(seconds, [this, event] { fixture_.machine->mailbox().Post(event); });
  }
  void Drop(double seconds, const std::string& path) { Post(seconds, {pc::HostEvent::Kind::kOpenSong, path, {}}); }
  void Media(double seconds, pc::MediaKey key) { Post(seconds, {pc::HostEvent::Kind::kMediaKey, {}, key}); }
  // Jobs queued as an interrupt would queue them; the main loop runs them.
  void Job(double seconds, gui::SysType job) {
    At(seconds, [job] { gui::PutSys(job, nullptr, gui::DAT_UNDEF); });
  }

  int Run(const std::string& open_path, double quit_at, const std::vector<std::string>& parameters = {}) {
    pc::Machine& machine = fixture_.Build("SEQDECK");
    machine.process().SetCommandLine("C:\\SEQDECK\\SEQDECK.EXE", parameters);
    machine.requests().open_path = open_path;
    At(quit_at, [this] { fixture_.machine->bios().PushKey({0x2D, 0}); });  // Alt-X
    for (const auto& [when, action] : events_) machine.scheduler().Schedule(when, action);
    const int code = machine.RunProgram([&] { shell::SeqdeckMain(machine); });
    playback::TmServerDetach();
    drivers::VqDrvDetach();
    return code;
  }

  shell_test::PcFixture fixture_;
  std::vector<std::pair<pc::PcTime, std::function<void()>>> events_;
};

TEST_F(OpenSongTest, TheCommandLineSongPlaysAndTheProgramStaysAfterItsEnd) {
  // At once: start-up's information makes way. The song lasts 20.5 s.
  fixture_.dir.WriteFile("SONGS/test.mid", SmallSong("Test Song", true));
  Seen playing, ended;
  Look(1, playing);
  Look(26, ended);
  EXPECT_EQ(Run(Song(), 27), 0);
  EXPECT_TRUE(playing.loaded);
  EXPECT_TRUE(playing.playing);
  EXPECT_FALSE(playing.requester);
  EXPECT_FALSE(app::InfoReqShown());
  EXPECT_EQ(playing.title, "Test Song");
  EXPECT_EQ(playback::SongPath, "C:\\SONGS");
  EXPECT_EQ(playback::OpenName, "test.mid");
  EXPECT_TRUE(ended.loaded);
  EXPECT_FALSE(ended.playing);
  EXPECT_FALSE(ended.message);
  EXPECT_GE(fixture_.machine->Now(), Seconds(27));
}

TEST_F(OpenSongTest, SeqdecksSpeedParameterBesideTheSongKeepsItsMeaning) {
  fixture_.dir.WriteFile("SONGS/test.mid", SmallSong("Test Song", true));
  Seen playing;
  std::uint16_t asked = 0;
  Look(4.5, playing);
  At(4.5, [&asked] { asked = drivers::DriverCallback(CM_MAXSPEED, nullptr); });
  EXPECT_EQ(Run(Song(), 5, {"/d3"}), 0);
  EXPECT_TRUE(playing.playing);
  EXPECT_EQ(shell::MaxSpeed, 700);
  EXPECT_EQ(asked, 700);
}

TEST_F(OpenSongTest, SongsThatDoNotOpenGetTheirMessageAndChangeNothingElse) {
  TempDir elsewhere;  // a host directory on no drive
  elsewhere.WriteFile("x.mid", SmallSong("Elsewhere"));
  fixture_.dir.WriteFile("SONGS/broken.mid", "MThd but no more");
  // The song reader's format message follows a load that failed; a path on
  // no drive gets its own message, and the reader never runs.
  struct Case {
    std::string path;
    const char* read_as;  // the DOS name the reader tried, or "" for none
  } cases[] = {
      {(fixture_.dir.path() / "SONGS" / "missing.mid").string(), "missing.mid"},
      {(fixture_.dir.path() / "SONGS" / "broken.mid").string(), "broken.mid"},
      {(elsewhere.path() / "x.mid").string(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    playback::ResetTransportState();
    events_.clear();
    Seen after;
    Look(4.5, after);
    EXPECT_EQ(Run(c.path, 5), 0);
    EXPECT_TRUE(after.message);
    EXPECT_EQ(after.open_name, c.read_as);
    EXPECT_TRUE(after.reader_failed || !*c.read_as);
    EXPECT_FALSE(after.loaded);
    EXPECT_EQ(after.title, "");
  }
}

TEST_F(OpenSongTest, ADropWaitsForNoRequesterAndLoadsTheSong) {
  TempDir elsewhere;
  elsewhere.WriteFile("x.mid", SmallSong("Elsewhere", true));
  fixture_.dir.WriteFile("SONGS/test.mid", SmallSong("Test Song", true));
  Seen with_requester, dropped, outside;
  // After the information requester of start-up has closed itself.
  Job(4, &OpenTestRequester);
  Drop(4.5, Song());
  Look(5.5, with_requester);
  Job(5.6, &gui::CloseRequester);
  Drop(6, Song());
  Look(6.5, dropped);
  // A song on no drive while one plays: the message, and the song plays on.
  Drop(7, (elsewhere.path() / "x.mid").string());
  Look(7.5, outside);
  EXPECT_EQ(Run("", 8), 0);
  EXPECT_TRUE(with_requester.requester);
  EXPECT_FALSE(with_requester.loaded);
  EXPECT_EQ(with_requester.title, "");
  EXPECT_FALSE(dropped.requester);
  EXPECT_TRUE(dropped.loaded);
  EXPECT_TRUE(dropped.playing);
  EXPECT_EQ(dropped.title, "Test Song");
  EXPECT_FALSE(dropped.message);
  EXPECT_TRUE(outside.playing);
  EXPECT_EQ(outside.title, "Test Song");
  EXPECT_TRUE(outside.message);
  EXPECT_EQ(outside.open_name, "test.mid");
}

TEST_F(OpenSongTest, MediaKeysActAsTheTransportShortcuts) {
  Seen stopped, played, stopped_again, forward, with_requester;
  fixture_.dir.WriteFile("SONGS/test.mid", SmallSong("Test Song", true));
  Drop(4, Song());
  Media(4.2, pc::MediaKey::kPlayPause);  // playing: stops
  Look(4.3, stopped);
  Media(4.4, pc::MediaKey::kPlayPause);  // stopped: plays
  Look(4.5, played);
  Media(4.6, pc::MediaKey::kStop);
  Look(4.7, stopped_again);
  Media(4.8, pc::MediaKey::kNext);
  Look(4.9, forward);
  Job(5, &playback::Stop);
  Job(5.1, &OpenTestRequester);
  Media(5.2, pc::MediaKey::kPlayPause);
  Look(5.4, with_requester);
  Job(5.5, &gui::CloseRequester);
  EXPECT_EQ(Run("", 6), 0);
  EXPECT_TRUE(stopped.loaded);
  EXPECT_FALSE(stopped.playing);
  EXPECT_TRUE(played.playing);
  EXPECT_FALSE(stopped_again.playing);
  EXPECT_TRUE(forward.winding);
  EXPECT_TRUE(with_requester.requester);
  EXPECT_FALSE(with_requester.playing);
}

}  // namespace
