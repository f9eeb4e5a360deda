// The real window under Xvfb: xdotool presses a key and clicks, and an X
// screenshot of the window must show what `shot` writes, scaled.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <SDL.h>

#include "drivers/host/vq_drv.h"
#include "gui/msg_queue.h"
#include "gui/requester.h"
#include "host/host_session.h"
#include "host/png_io.h"
#include "host/script.h"
#include "host/sdl_presenter.h"
#include "pc/mouse_driver.h"
#include "pc/temp_dir.h"
#include "pc/vga.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "shell/seqdeck_main.h"
#include "x_grab.h"
#include "xvfb.h"

extern char** environ;

namespace host {
namespace {

using namespace std::chrono_literals;

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
};

Geometry WindowGeometry(const std::string& window) {
  Geometry g;
  std::istringstream geometry(Shell("xdotool getwindowgeometry --shell " + window));
  for (std::string line; std::getline(geometry, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const int value = std::atoi(line.c_str() + eq + 1);
    const std::string key = line.substr(0, eq);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.w = value;
    if (key == "HEIGHT") g.h = value;
  }
  return g;
}

// The id of the first window whose whole name matches, waiting up to 30 s.
// Short searches, not `search --sync`: while that one polled, SDL's video
// start-up on the same server sometimes waited until it had ended.
std::string FindWindow(const std::string& name) {
  for (int i = 0; i < 150; ++i) {
    const std::string id = Shell("xdotool search --name '^" + name + "$' | head -1");
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(200ms);
  }
  return {};
}

// The window's own settings file goes to a scratch directory, never to the
// user's.
class ScratchConfig {
 public:
  ScratchConfig() { setenv("XDG_CONFIG_HOME", dir_.str().c_str(), 1); }
  ~ScratchConfig() { unsetenv("XDG_CONFIG_HOME"); }
  std::filesystem::path WindowFile() const { return dir_.path() / "seqdeck" / "window.ini"; }
  void Write(const std::string& text) const { dir_.WriteFile("seqdeck/window.ini", text); }
  std::string Read() const {
    std::ifstream in(WindowFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  TempDir dir_;
};

// Points the process at a fresh X server of its own; the reason when that
// cannot be done.
std::string UseFreshDisplay(Xvfb& xvfb) {
  if (!xvfb.Start()) return "Xvfb could not start (is the xvfb package installed?)";
  if (Shell("command -v xdotool").empty()) return "xdotool is not installed";
  setenv("DISPLAY", xvfb.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  return {};
}

struct Probe {
  pc::Machine* machine = nullptr;
  std::mutex mutex;
  std::vector<pc::KeyCode> keys;
  struct Call {
    std::uint16_t events;
    int x, y;
    bool locked;
  };
  std::vector<Call> mouse;

  static void OnMouse(void* context, std::uint16_t events, std::uint16_t, std::int16_t x, std::int16_t y) {
    auto* self = static_cast<Probe*>(context);
    std::lock_guard lock(self->mutex);
    self->mouse.push_back(Call{events, x, y, self->machine->cpu().InterruptsDisabledHere()});
  }

  void Paint() {
    pc::Vga& vga = *machine->FindDevice<pc::Vga>();
    vga.SetMode(pc::Vga::kModeGraphics);
    const std::uint8_t table[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 9};
    vga.SetAllPaletteRegisters(table);
    std::vector<std::uint8_t> dac;
    for (int i = 0; i < 16; ++i) {
      dac.insert(dac.end(), {static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(63 - i * 4),
                             static_cast<std::uint8_t>((i * 23) % 64)});
    }
    vga.SetDacBlock(0, 16, dac.data());
    pc::InterruptsOff off(machine->cpu());
    for (int y = 0; y < pc::Vga::kHeight; ++y) {
      for (int b = 0; b < pc::Vga::kBytesPerLine; ++b) {
        // Bars of 40 pixels, and below row 300 bars of 8 pixels in reverse.
        const int colour = y < 300 ? b / 5 : 15 - b % 16;
        for (int p = 0; p < pc::Vga::kPlanes; ++p) vga.Plane(p)[y * 80 + b] = (colour >> p) & 1 ? 0xFF : 0;
      }
    }
    vga.MarkChanged();
  }

  void Run() {
    Paint();
    pc::MouseDriver& driver = *machine->FindDevice<pc::MouseDriver>();
    driver.Reset();
    driver.SetEventRoutine(pc::kMouseMoved | pc::kMouseLeftDown | pc::kMouseLeftUp, &OnMouse, this);
    while (!machine->QuitRequested()) {
      pc::KeyCode key;
      bool got = false;
      {
        pc::InterruptsOff off(machine->cpu());
        got = machine->bios().ReadKey(key);
      }
      if (got) {
        std::lock_guard lock(mutex);
        keys.push_back(key);
        continue;
      }
      machine->Wait();
    }
  }
};

// The probe as the program of a real-clock machine with the window.
struct ProbeSession {
  pc::Machine machine{pc::MachineConfig::Defaults(), pc::ClockMode::kReal};
  Probe probe;
  HostOptions options;
  std::atomic<bool> program_done{false};
  std::thread program;

  ProbeSession() {
    probe.machine = &machine;
    AttachVideoAndInput(machine, options);
    program = std::thread([this] {
      machine.RunProgram([this] { probe.Run(); });
      program_done.store(true);
      machine.NotifyInput();
    });
  }
  // The window's loop on this thread until the probe has ended.
  void RunWindow(std::thread& driver) {
    RunMainThreadLoop(machine, options, program_done);
    driver.join();
    program.join();
    machine.Stop();
  }
};

TEST(Window, XdotoolInputReachesThePcAndTheWindowShowsTheShot) {
  Xvfb xvfb;
  if (const std::string why = UseFreshDisplay(xvfb); !why.empty()) GTEST_SKIP() << why;
  const bool window_manager = !Shell("command -v evilwm").empty() && xvfb.StartWindowManager();

  ScratchConfig config;
  TempDir dir;
  const std::string shot = (dir.path() / "shot.png").string();
  ProbeSession session;
  pc::Machine& machine = session.machine;
  Probe& probe = session.probe;

  std::string failure;
  Geometry g, full, back;
  std::size_t keys_before_alt_enter = 0, mouse_before_alt_enter = 0;
  std::vector<std::uint8_t> grab;
  std::thread driver([&] {
    auto finish = [&](const std::string& why) {
      failure = why;
      machine.RequestQuit();
    };
    const std::string window = FindWindow("SEQDECK");
    if (window.empty()) return finish("no window titled SEQDECK appeared");
    std::this_thread::sleep_for(500ms);
    g = WindowGeometry(window);
    if (g.w <= 0 || g.h <= 0) return finish("no window geometry");
    const PixelRect r = ScreenRectIn(g.w, g.h);
    // The centre of screen pixel (100, 50) in window coordinates.
    const int wx = r.x + (100 * r.w + r.w / 2) / pc::Vga::kWidth;
    const int wy = r.y + (50 * r.h + r.h / 2) / pc::Vga::kHeight;
    Shell("xdotool mousemove " + std::to_string(g.x + wx) + " " + std::to_string(g.y + wy) +
          " sleep 0.2 click 1 sleep 0.2 key a sleep 0.1 key F5");
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard lock(probe.mutex);
        if (probe.keys.size() >= 2 && probe.mouse.size() >= 3) break;
      }
      std::this_thread::sleep_for(50ms);
    }
    // What `shot` writes, taken by the script engine itself.
    Script::LoadResult loaded = Script::Parse("shot " + shot + "\n", "grab.s");
    if (!loaded.script) return finish(loaded.error);
    loaded.script->Start(machine);
    for (int i = 0; i < 100 && !loaded.script->Finished(); ++i) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    grab = GrabRootRgb(xvfb.name(), g.x, g.y, g.w, g.h);
    // Alt-Enter: fullscreen on the whole desktop and back, and the key
    // never reaches the PC.
    {
      std::lock_guard lock(probe.mutex);
      keys_before_alt_enter = probe.keys.size();
      mouse_before_alt_enter = probe.mouse.size();
    }
    // The window manager takes its time; up to 3 s for each change.
    const auto settled = [&](bool fullscreen) {
      Geometry now;
      for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(100ms);
        now = WindowGeometry(window);
        if ((now.w == 1024) == fullscreen) break;
      }
      return now;
    };
    Shell("xdotool key alt+Return");
    full = settled(true);
    Shell("xdotool key alt+Return");
    back = settled(false);
    std::this_thread::sleep_for(200ms);
    machine.RequestQuit();
  });

  session.RunWindow(driver);
  ASSERT_TRUE(failure.empty()) << failure;

  {
    std::lock_guard lock(probe.mutex);
    ASSERT_GE(probe.keys.size(), 2u);
    EXPECT_EQ(probe.keys[0].Word(), 0x1E61) << "a";
    EXPECT_EQ(probe.keys[1].Word(), 0x3F00) << "F5";
    EXPECT_EQ(probe.keys.size(), keys_before_alt_enter) << "Alt-Enter reached the PC";
    ASSERT_GE(mouse_before_alt_enter, 3u);
    const Probe::Call& down = probe.mouse[mouse_before_alt_enter - 2];
    const Probe::Call& up = probe.mouse[mouse_before_alt_enter - 1];
    EXPECT_EQ(down.events, pc::kMouseLeftDown);
    EXPECT_EQ(up.events, pc::kMouseLeftUp);
    for (const auto& call : probe.mouse) EXPECT_TRUE(call.locked);
    EXPECT_EQ(down.x, 100);
    EXPECT_EQ(down.y, 50);
  }

  const PngImage png = ReadPngRgb(shot);
  ASSERT_TRUE(png.error.empty()) << png.error;
  ASSERT_EQ(grab.size(), static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h) * 3);
  const PixelRect r = ScreenRectIn(g.w, g.h);
  EXPECT_EQ(r.w * 3, r.h * 4) << "4:3";
  auto grabbed = [&](int x, int y) {
    const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w) + static_cast<std::size_t>(x)) * 3;
    return pc::Rgb{grab[o], grab[o + 1], grab[o + 2]};
  };
  auto shown = [&](int x, int y) {
    const std::size_t o = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
    return pc::Rgb{png.rgb[o], png.rgb[o + 1], png.rgb[o + 2]};
  };
  // The shot shows the program's own palette...
  for (int i = 0; i < 16; ++i) {
    const auto six = [](int v) { return static_cast<std::uint8_t>(v * 255 / 63); };
    EXPECT_EQ(shown(i * 40 + 20, 150), (pc::Rgb{six(i * 4), six(63 - i * 4), six((i * 23) % 64)})) << i;
  }
  // ...and every window pixel of the picture shows the screen pixel under
  // its centre: exactly where that pixel's neighbours have its colour, and
  // a blend of the neighbours at a colour edge (the smooth second step; the
  // first one keeps every pixel a sharp block).
  int exact = 0, wrong = 0;
  for (int wy = r.y; wy < r.y + r.h; ++wy) {
    for (int wx = r.x; wx < r.x + r.w; ++wx) {
      const ScreenPoint p = ScreenPointAt(r, wx, wy);
      pc::Rgb low = shown(p.x, p.y), high = low;
      bool uniform = true;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const pc::Rgb c = shown(std::clamp(p.x + dx, 0, 639), std::clamp(p.y + dy, 0, 349));
          uniform = uniform && c == low;
          low = pc::Rgb{std::min(low.r, c.r), std::min(low.g, c.g), std::min(low.b, c.b)};
          high = pc::Rgb{std::max(high.r, c.r), std::max(high.g, c.g), std::max(high.b, c.b)};
        }
      }
      const pc::Rgb got = grabbed(wx, wy);
      const bool between = got.r >= low.r && got.r <= high.r && got.g >= low.g && got.g <= high.g &&
                           got.b >= low.b && got.b <= high.b;
      const bool ok = uniform ? got == shown(p.x, p.y) : between;
      exact += uniform && ok;
      if (!ok && ++wrong <= 5) ADD_FAILURE() << "window pixel " << wx << "," << wy << " (screen " << p.x << "," << p.y << ")";
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(exact, r.w * r.h * 8 / 10);
  // The bars around the picture are black.
  int spilled = 0;
  for (int y = 0; y < g.h; ++y) {
    for (int x = 0; x < g.w; ++x) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!inside && grabbed(x, y) != pc::Rgb{} && ++spilled <= 5) {
        ADD_FAILURE() << "window pixel " << x << "," << y << " outside the picture is not black";
      }
    }
  }
  EXPECT_EQ(spilled, 0);
  // Fullscreen fills the X screen, and the window comes back as it was.
  if (window_manager) {
    EXPECT_EQ(full.w, 1024);
    EXPECT_EQ(full.h, 768);
    EXPECT_EQ(back.w, g.w);
    EXPECT_EQ(back.h, g.h);
  } else {
    std::fprintf(stderr, "no window manager (evilwm): fullscreen not checked\n");
  }
  // Its state is kept for the next run, in its own file.
  EXPECT_EQ(config.Read(), "[window]\nx = " + std::to_string(back.x) + "\ny = " + std::to_string(back.y) +
                               "\nwidth = " + std::to_string(g.w) + "\nheight = " + std::to_string(g.h) +
                               "\nfullscreen = no\n");
}

}  // namespace
}  // namespace host

namespace host {
namespace {

GadgetType drop_test_ok{};
void OpenDropTestRequester() {
  gui::OpenRequester(200, 100, 200, 100, nullptr, nullptr, nullptr, nullptr, 1, &drop_test_ok, nullptr);
}

// What a file manager's drag and drop gives SDL: one event per file
// between a begin and a complete.
void PushDrop(const std::vector<std::string>& files) {
  SDL_Event event{};
  event.type = SDL_DROPBEGIN;
  SDL_PushEvent(&event);
  for (const std::string& file : files) {
    event = SDL_Event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(file.c_str());
    SDL_PushEvent(&event);
  }
  event = SDL_Event{};
  event.type = SDL_DROPCOMPLETE;
  SDL_PushEvent(&event);
}

std::string WindowName(const std::string& window) {
  std::string name = Shell("xdotool getwindowname " + window);
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// Format 0: a track name, one note, the end after 20 s.
std::string NamedSong(const std::string& name) {
  const std::string track = std::string("\x00\xFF\x03", 3) + static_cast<char>(name.size()) + name +
                            std::string("\x00\x90\x3C\x40\x60\x90\x3C\x00\x9E\x00\xFF\x2F\x00", 13);
  return std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00", 21) +
         static_cast<char>(track.size()) + track;
}

TEST(Window, ADroppedSongLoadsAndNamesTheWindowUnlessARequesterIsOpen) {
  const std::filesystem::path program = SEQDECK_PROGRAM_DIR;
  if (!std::filesystem::exists(program / "english.txl")) GTEST_SKIP() << "english.txl is not built";
  Xvfb xvfb;
  if (const std::string why = UseFreshDisplay(xvfb); !why.empty()) GTEST_SKIP() << why;
  ScratchConfig config;

  TempDir dir;
  std::filesystem::copy_file(program / "english.txl", dir.path() / "english.txl");
  dir.WriteFile("seqdeck.cfg",
                "[MIDI DRIVER]\r\nnone\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\n"
                "off,5\r\n[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\n.\r\n");
  dir.WriteFile("drop.mid", NamedSong("Dropped Song"));
  dir.WriteFile("other.mid", NamedSong("Other Song"));
  pc::MachineConfig machine_config = pc::MachineConfig::Defaults();
  machine_config.mpu401.out = "none";
  machine_config.audio_device = "none";
  pc::Machine machine(machine_config, pc::ClockMode::kReal);
  machine.drives().SetCurrentFromHost(dir.str());
  machine.process().SetCommandLine(machine.drives().DosPathOf(dir.str()).value_or("C:") + "\\SEQDECK.EXE", {});
  HostOptions options;
  AttachVideoAndInput(machine, options);

  std::atomic<bool> program_done{false};
  std::thread program_thread([&] {
    machine.RunProgram([&] { shell::SeqdeckMain(machine); });
    program_done.store(true);
    machine.NotifyInput();
  });

  std::string failure, behind_requester, loaded, later;
  std::thread driver([&] {
    const std::string window = FindWindow("SEQDECK");
    if (window.empty()) {
      failure = "no window titled SEQDECK appeared";
    } else {
      // Past the start-up information, which closes itself.
      std::this_thread::sleep_for(3500ms);
      machine.RunAsHardware([] { gui::PutSys(&OpenDropTestRequester, nullptr, gui::DAT_UNDEF); });
      std::this_thread::sleep_for(300ms);
      PushDrop({(dir.path() / "drop.mid").string()});
      std::this_thread::sleep_for(1000ms);
      behind_requester = WindowName(window);
      machine.RunAsHardware([] { gui::PutSys(&gui::CloseRequester, nullptr, gui::DAT_UNDEF); });
      std::this_thread::sleep_for(300ms);
      PushDrop({(dir.path() / "drop.mid").string(), (dir.path() / "other.mid").string()});
      loaded = FindWindow("SEQDECK - Dropped Song").empty() ? WindowName(window) : "SEQDECK - Dropped Song";
      std::this_thread::sleep_for(1000ms);
      later = WindowName(window);
    }
    machine.RequestQuit();
  });

  RunMainThreadLoop(machine, options, program_done);
  driver.join();
  program_thread.join();
  machine.Stop();
  playback::TmServerDetach();
  drivers::VqDrvDetach();
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(behind_requester, "SEQDECK");
  EXPECT_EQ(loaded, "SEQDECK - Dropped Song");
  EXPECT_EQ(later, "SEQDECK - Dropped Song") << "only the first file of a drop loads";
  EXPECT_EQ(playback::OpenName, "drop.mid");
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// A window size kept from the last run, and the pointer at the edges of the
// desktop's Play button (549, 24, 43 x 22) in it: 1000 x 601 shows the
// screen in 801 x 601 from x 99, so the button's first window pixels are
// (786, 41) and its last (839, 78) (see the layout table's derivation).
TEST(Window, TheKeptSizeOpensAgainAndThePointerHitsThePlayButtonsEdges) {
  Xvfb xvfb;
  if (const std::string why = UseFreshDisplay(xvfb); !why.empty()) GTEST_SKIP() << why;
  ScratchConfig config;
  config.Write("[window]\nx = 10\ny = 20\nwidth = 1000\nheight = 601\nfullscreen = no\n");

  ProbeSession session;
  pc::Machine& machine = session.machine;
  Probe& probe = session.probe;
  Geometry g;
  std::vector<ScreenPoint> seen;
  std::thread driver([&] {
    const std::string window = FindWindow("SEQDECK");
    if (!window.empty()) {
      std::this_thread::sleep_for(500ms);
      g = WindowGeometry(window);
      const ScreenPoint at[] = {{786, 41}, {839, 78}, {785, 41}, {840, 78}, {786, 40}, {839, 79}};
      for (const ScreenPoint& p : at) {
        Shell("xdotool mousemove " + std::to_string(g.x + p.x) + " " + std::to_string(g.y + p.y) + " sleep 0.2");
        std::lock_guard lock(probe.mutex);
        seen.push_back(probe.mouse.empty() ? ScreenPoint{-1, -1} : ScreenPoint{probe.mouse.back().x, probe.mouse.back().y});
      }
    }
    machine.RequestQuit();
  });
  session.RunWindow(driver);

  EXPECT_EQ(g.x, 10);
  EXPECT_EQ(g.y, 20);
  EXPECT_EQ(g.w, 1000);
  EXPECT_EQ(g.h, 601);
  const ScreenPoint expected[] = {{549, 24}, {591, 45}, {548, 24}, {592, 45}, {549, 23}, {591, 46}};
  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].x, expected[i].x) << i;
    EXPECT_EQ(seen[i].y, expected[i].y) << i;
  }
}

}  // namespace
}  // namespace host
