// 20,000 random presses, drags, releases, double clicks and keys over the
// whole desktop while a demo song plays, the whole program on the simulated
// clock. Afterwards the desktop must be the picture a full redraw gives.
// The sanitizer tree runs it too, where any report fails it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/main_desktop.h"
#include "drivers/host/vq_drv.h"
#include "gui/desktop.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "gui/requester.h"
#include "pc/mouse_driver.h"
#include "pc/vga.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "shell/program_flags.h"
#include "shell/seqdeck_main.h"
#include "shell/shell_fixture.h"
#include "song/channel_state.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const std::string kCfg =
    "[MIDI DRIVER]\r\nnone\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\noff,5\r\n"
    "[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nC:\\SONGS\r\n";

// A small generator of its own, so the run is the same everywhere.
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next(std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  }
};

using Planes = std::array<std::vector<std::uint8_t>, 4>;
Planes Screen(pc::Vga& vga) {
  Planes p;
  for (int i = 0; i < 4; ++i) p[i].assign(vga.Plane(i), vga.Plane(i) + 80 * 350);
  return p;
}

// The end of the run, in the main loop: the song stopped, every requester
// closed, and after the meters have fallen the screen compared with the
// redraw of the whole desktop.
struct Ending {
  pc::Vga* vga = nullptr;
  Planes before, after;
  bool compared = false;
  int locked = 0;  // mixer items the user's controls took over
};
Ending* ending = nullptr;

void StopAndClose() {
  playback::Stop();
  while (gui::DeskTop.FirstRequester) gui::CloseRequester();
}

// The pointer's box: the drawing primitives show the pointer again when
// they are done, so it is left out of the comparison.
struct PointerBox {
  int byte_x = 0, y = 0;
};
PointerBox pointer;

void CompareWithRedraw() {
  gui::Hide_Mouse();
  ending->before = Screen(*ending->vga);
  RedrawDeskTop();
  gui::Hide_Mouse();
  ending->after = Screen(*ending->vga);
  pointer = PointerBox{gui::MouseX / 8, gui::MouseY};
  for (int c = 0; c < 16; ++c) {
    ending->locked += !song::ChannelVol[c].Allow + !song::ChannelPan[c].Allow + !song::ChannelRev[c].Allow +
                      !song::ChannelCho[c].Allow + !song::ChannelIns[c].Allow;
  }
  ending->compared = true;
  gui::Show_Mouse();
}

bool UnderPointer(std::size_t i) {
  const int bx = static_cast<int>(i % 80);
  const int y = static_cast<int>(i / 80);
  return bx >= pointer.byte_x && bx < pointer.byte_x + 5 && y >= pointer.y && y < pointer.y + 32;
}

TEST(DeskTopMonkey, RandomInputNeverBreaksTheDesktop) {
  const fs::path song = fs::path(SEQDECK_PROGRAM_DIR) / "SONGS000" / "demo0009.mid";
  if (!fs::exists(song)) GTEST_SKIP() << "the demo songs are not built in " << SEQDECK_PROGRAM_DIR;
  shell_test::PcFixture fixture;
  fixture.WriteTxl("SEQDECK/english.txl", shell_test::FullLanguage());
  fixture.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
  fs::create_directories(fixture.dir.path() / "SONGS");
  fs::copy_file(song, fixture.dir.path() / "SONGS" / "DEMO.MID");
  pc::Machine& machine = fixture.Build("SEQDECK");
  machine.process().SetCommandLine("C:\\SEQDECK\\SEQDECK.EXE", {});
  pc::MouseDriver* mouse = machine.FindDevice<pc::MouseDriver>();
  ASSERT_NE(mouse, nullptr);
  Ending end;
  end.vga = machine.FindDevice<pc::Vga>();
  ending = &end;

  pc::PcTime t = 2 * pc::kNsPerSecond;
  machine.scheduler().Schedule(t, [] {
    playback::SongPath = "C:\\SONGS";
    playback::OpenName = "DEMO.MID";
    playback::MusicName = "Demo";
    gui::PutSys(
        [] {
          playback::ReadIt();
          playback::Play();
        },
        nullptr, gui::DAT_SINGLE);
  });
  t += pc::kNsPerSecond;
  Lcg rng{20261225};
  bool down = false;
  int x = 320, y = 175;
  // Keys that neither quit nor open the exit requester, nor start shuffle
  // play (F4): each song it loads brings that song's own mixer state.
  const std::array<pc::KeyCode, 12> keys{{{0x39, ' '},
                                          {0x19, 'p'},
                                          {0x0E, 8},
                                          {0x4B, 0},
                                          {0x4D, 0},
                                          {0x3B, 0},
                                          {0x3C, 0},
                                          {0x3D, 0},
                                          {0x42, 0},
                                          {0x1C, 13},
                                          {0x43, 0},
                                          {0x70, 0}}};
  for (int i = 0; i < 20000; ++i) {
    t += static_cast<pc::PcTime>(5 + rng.Next(40)) * pc::kNsPerMs;
    const std::uint32_t kind = rng.Next(100);
    if (kind < 40) {
      x = static_cast<int>(rng.Next(640));
      y = static_cast<int>(rng.Next(350));
      // Neither the quit button, whose requester's Yes would end the run, nor
      // the shuffle button beside it, whose Start would load song after song.
      if (x >= 468 && y >= 324) x -= 200;
      machine.scheduler().Schedule(t, [mouse, x, y] { mouse->HostMove(x, y); });
    } else if (kind < 55) {
      // A drag step near where the pointer is.
      x = std::clamp(x + static_cast<int>(rng.Next(41)) - 20, 0, 577);
      y = std::clamp(y + static_cast<int>(rng.Next(41)) - 20, 0, 349);
      machine.scheduler().Schedule(t, [mouse, x, y] { mouse->HostMove(x, y); });
    } else if (kind < 80) {
      down = !down;
      machine.scheduler().Schedule(t, [mouse, d = down] { mouse->HostButtons(d, false); });
    } else if (kind < 90) {
      // A double click where the pointer is.
      for (int k = 0; k < 4; ++k) {
        machine.scheduler().Schedule(t + k * 30 * pc::kNsPerMs, [mouse, k] { mouse->HostButtons(k % 2 == 0, false); });
      }
      t += 120 * pc::kNsPerMs;
      down = false;
    } else {
      const pc::KeyCode key = keys[rng.Next(keys.size())];
      machine.scheduler().Schedule(t, [&machine, key] { machine.bios().PushKey(key); });
    }
  }
  t += 100 * pc::kNsPerMs;
  machine.scheduler().Schedule(t, [mouse] {
    mouse->HostButtons(false, false);
    gui::PutSys(&StopAndClose, nullptr, gui::DAT_SINGLE);
  });
  t += 2 * pc::kNsPerSecond;
  machine.scheduler().Schedule(t, [mouse] { mouse->HostMove(300, 200); });
  t += 3 * pc::kNsPerSecond;
  machine.scheduler().Schedule(t, [] { gui::PutSys(&CompareWithRedraw, nullptr, gui::DAT_SINGLE); });
  t += pc::kNsPerSecond;
  machine.scheduler().Schedule(t, [&machine] { machine.bios().PushKey({0x2D, 0}); });  // Alt-X

  const int code = machine.RunProgram([&] { shell::SeqdeckMain(machine); });
  playback::TmServerDetach();
  drivers::VqDrvDetach();
  ending = nullptr;
  EXPECT_EQ(code, 0) << fixture.output;
  EXPECT_EQ(fixture.output.find("Runtime error"), std::string::npos) << fixture.output;
  ASSERT_TRUE(end.compared) << "the run ended before its last step";
  int differing = 0;
  std::string where;
  for (std::size_t i = 0; i < end.before[0].size(); ++i) {
    bool same = true;
    for (int p = 0; p < 4; ++p) same = same && end.before[p][i] == end.after[p][i];
    if (same || UnderPointer(i)) continue;
    if (++differing <= 8) where += " (" + std::to_string(i % 80 * 8) + ", " + std::to_string(i / 80) + ")";
  }
  EXPECT_EQ(differing, 0) << "screen bytes that a redraw changes, first at" << where;
  EXPECT_GE(machine.Now(), t) << "the run covered every step";
  EXPECT_TRUE(playback::SongLoaded);
  EXPECT_GT(end.locked, 10) << "the random input reached the mixer's controls";
}

}  // namespace
}  // namespace app
