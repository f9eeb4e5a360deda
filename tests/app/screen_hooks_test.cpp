/*
 * Checks the hooks that InstallScreenHooks puts into the lower layers, each reached the way the
 * layer itself calls it: through the message queue, the disposal of a song and the mouse tick. The
 * state involved is global, so the fixture builds and clears it around every test.
 */
#include "app/screen_hooks.h"

#include <gtest/gtest.h>

#include "app/dialogs.h"
#include "app/song_cfg.h"
#include "gui/desktop.h"
#include "gui/mouse.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "gui/msg_queue.h"
#include "playback/shuffle.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/shell_fixture.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace app {
namespace {

// The queues on a simulated PC, with the application's hooks wired as the
// spine wires them at start-up.
class ScreenHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = &fixture_.Build();
    playback::TmServerAttach(*machine_);
    song::ResetSongState();
    gui::CreateGFXQueue();
    // The queues are made before InstallScreenHooks and exist for every test body, since PeekMsg
    // and MouseTick work on them.
    gui::CreateSysQueue(gui::SysQueue);
    gui::ResetMouseState();
    InstallScreenHooks();
  }
  void TearDown() override {
    gui::ResetMouseState();
    gui::ResetMsgQueueState();
    gui::ResetDeskTopState();
    playback::ResetTransportState();
    gui::DestroySysQueue(gui::SysQueue);
    gui::DestroyGFXQueue();
    playback::TmServerDetach();
  }

  shell_test::PcFixture fixture_;
  pc::Machine* machine_ = nullptr;
};

TEST_F(ScreenHooks, AMemoryErrorOpensTheMemoryMessageWithItsOwnOkButton) {
  song::SMF_MemError = true;
  EXPECT_TRUE(gui::PeekMsg());
  // Clearing the flag while opening the message means one failure gives one requester, not another
  // at each PeekMsg.
  EXPECT_FALSE(song::SMF_MemError);
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester, LastMessage());
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &Gad_MemOK);
  EXPECT_EQ(gui::DeskTop.FirstRequester->Can_Reply, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester->Window->FirstGadget, &Gad_MemOK);
  EXPECT_EQ(gui::DeskTop.FirstRequester->Window->Text, &WT_MemError);
  EXPECT_EQ(Gad_MemOK.UserData, &CloseMemError);
  CloseMemError();
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

// The song model, below the configuration database, frees its list with the
// song.
TEST_F(ScreenHooks, DisposingTheSongReleasesItsConfigurationList) {
  song::SongAttach(*machine_);
  // Measured after SongAttach, so the comparison at the end covers only what ReadSongCfgFile
  // allocates.
  const std::size_t before = machine_->heap().Used();
  ReadSongCfgFile("C:\\", "song.mid");  // no database yet: only the own setting
  ASSERT_NE(SongCfgList, nullptr);
  ASSERT_GT(machine_->heap().Used(), before);
  song::DisposeIT();
  EXPECT_EQ(SongCfgList, nullptr);
  // A null pointer alone could hide a leak; the equal heap figure shows the memory went back too.
  EXPECT_EQ(machine_->heap().Used(), before);
}

TEST_F(ScreenHooks, TheTicksCountdownAsksShufflePlayAndQueuesItsSearch) {
  shell::CfgData.AutoShuffle = true;
  shell::AutoShuffleTime = 3;
  playback::Shuffling = playback::PLAYING = playback::Freeze = false;
  playback::PLAYING = true;
  // Five ticks are more than the countdown of 3, so the empty queue is due to PLAYING and not to
  // too short a wait.
  for (int t = 0; t < 5; ++t) gui::MouseTick();
  EXPECT_EQ(gui::SysJobsQueued(), 0);  // a playing song keeps shuffle play waiting
  playback::PLAYING = false;
  for (int t = 0; t < 3; ++t) gui::MouseTick();
  ASSERT_EQ(gui::SysJobsQueued(), 1);
  gui::SysType job = nullptr;
  GadgetType* response = nullptr;
  std::uint8_t data = 0;
  gui::DeSysQueue(job, response, data);
  EXPECT_EQ(job, &playback::SearchShuffle);
  gui::MakeNotBusy();
  // The countdown is a global, so it goes back to five minutes at 4800 ticks each.
  shell::AutoShuffleTime = 5 * 4800;
}

}  // namespace
}  // namespace app
