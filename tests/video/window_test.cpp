// The real window under Xvfb: xdotool presses a key and clicks, and an X
// screenshot of the window must show what `shot` writes, scaled.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "host/host_session.h"
#include "host/png_io.h"
#include "host/script.h"
#include "host/sdl_presenter.h"
#include "pc/mouse_driver.h"
#include "pc/temp_dir.h"
#include "pc/vga.h"
#include "x_grab.h"
#include "xvfb.h"

extern char** environ;

namespace host {
namespace {

using namespace std::chrono_literals;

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

TEST(Window, XdotoolInputReachesThePcAndTheWindowShowsTheShot) {
  Xvfb xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "Xvfb could not start (is the xvfb package installed?)";
  if (Shell("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  setenv("DISPLAY", xvfb.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");

  TempDir dir;
  const std::string shot = (dir.path() / "shot.png").string();
  pc::Machine machine(pc::MachineConfig::Defaults(), pc::ClockMode::kReal);
  Probe probe;
  probe.machine = &machine;
  HostOptions options;
  AttachVideoAndInput(machine, options);

  std::atomic<bool> program_done{false};
  std::thread program([&] {
    machine.RunProgram([&] { probe.Run(); });
    program_done.store(true);
    machine.NotifyInput();
  });

  std::string failure;
  struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
  } g;
  std::vector<std::uint8_t> grab;
  std::thread driver([&] {
    auto finish = [&](const std::string& why) {
      failure = why;
      machine.RequestQuit();
    };
    const std::string id = Shell("timeout 30 xdotool search --sync --name '^SEQDECK$' | head -1");
    if (id.empty()) return finish("no window titled SEQDECK appeared");
    const std::string window = id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(500ms);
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
    machine.RequestQuit();
  });

  RunMainThreadLoop(machine, options, program_done);
  driver.join();
  program.join();
  machine.Stop();
  ASSERT_TRUE(failure.empty()) << failure;

  {
    std::lock_guard lock(probe.mutex);
    ASSERT_GE(probe.keys.size(), 2u);
    EXPECT_EQ(probe.keys[0].Word(), 0x1E61) << "a";
    EXPECT_EQ(probe.keys[1].Word(), 0x3F00) << "F5";
    ASSERT_GE(probe.mouse.size(), 3u);
    const Probe::Call& down = probe.mouse[probe.mouse.size() - 2];
    const Probe::Call& up = probe.mouse.back();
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
  // ...and every screen pixel's centre, scaled into the window, shows that
  // pixel.
  int mismatches = 0;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int wx = r.x + (x * r.w + r.w / 2) / 640, wy = r.y + (y * r.h + r.h / 2) / 350;
      if (grabbed(wx, wy) != shown(x, y) && ++mismatches <= 5) {
        ADD_FAILURE() << "screen pixel " << x << "," << y << " differs in the window";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The border shows the overscan colour (register 9 here).
  pc::Rgb border = shown(0, 0);
  {
    pc::Vga* vga = machine.FindDevice<pc::Vga>();
    border = vga->BorderColour();
  }
  EXPECT_NE(border, pc::Rgb{});
  // Every window pixel outside the screen's rectangle is border: nothing
  // of the scaled screen spills over its edges.
  int spilled = 0;
  for (int y = 0; y < g.h; ++y) {
    for (int x = 0; x < g.w; ++x) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!inside && grabbed(x, y) != border && ++spilled <= 5) {
        ADD_FAILURE() << "window pixel " << x << "," << y << " outside the screen is not the border colour";
      }
    }
  }
  EXPECT_EQ(spilled, 0);
}

}  // namespace
}  // namespace host
