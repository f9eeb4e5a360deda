// The desktop in its real window under Xvfb: xdotool clicks Pause and then
// Play on the transport, and the MIDI capture shows the song stop sounding
// and start again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl_presenter.h"
#include "pc/vga.h"
#include "xvfb.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kCfg =
    "[MIDI DRIVER]\r\nmidi_ipx\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\noff,5\r\n"
    "[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nsongs000\r\n";

// Note-on times (microseconds of PC time) in a capture file.
std::vector<long> NoteOnTimes(const fs::path& capture) {
  std::ifstream in(capture);
  std::vector<long> times;
  std::vector<std::pair<long, int>> bytes;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    long us = 0;
    std::string port, hex;
    if (fields >> us >> port >> hex) bytes.emplace_back(us, std::stoi(hex, nullptr, 16));
  }
  // A status byte 9n, a key and a non-zero velocity mark a note-on; notes
  // sent under running status are not counted, which only lowers the counts.
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    if ((bytes[i].second & 0xF0) == 0x90 && bytes[i + 2].second != 0 && bytes[i + 1].second < 0x80) {
      times.push_back(bytes[i].first);
    }
  }
  return times;
}

TEST(DesktopWindow, ARealClickOnPlayStartsTheMusicAgain) {
  const fs::path program = SEQDECK_PROGRAM_DIR;
  const fs::path song = program / "SONGS000" / "demo0009.mid";
  if (!fs::exists(program / "seqdeck") || !fs::exists(program / "midi_ipx.drv") || !fs::exists(song)) {
    GTEST_SKIP() << "seqdeck, midi_ipx.drv or the demo songs are not built in " << SEQDECK_PROGRAM_DIR;
  }
  Xvfb xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "Xvfb could not start (is the xvfb package installed?)";
  if (Shell("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";

  std::string pattern = (fs::temp_directory_path() / "dwXXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::copy_file(program / "english.txl", dir / "english.txl");
  fs::copy_file(program / "midi_ipx.drv", dir / "midi_ipx.drv");
  fs::create_directory(dir / "songs000");
  fs::copy_file(song, dir / "songs000" / "demo.mid");
  std::ofstream(dir / "seqdeck.cfg", std::ios::binary) << kCfg;

  const std::string env = "DISPLAY=" + xvfb.name() + " SDL_AUDIODRIVER=dummy WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 ";
  const std::string run = "cd '" + dir.string() + "' && " + env + "timeout 60 '" + (program / "seqdeck").string() +
                          "' --capture-midi=cap.txt --play=" + (dir / "songs000" / "demo.mid").string() +
                          " >out.txt 2>&1; echo $? > rc.txt";
  std::thread seqdeck([&] { Shell(run); });

  const std::string x = "DISPLAY=" + xvfb.name() + " xdotool ";
  // The title names the song once it is loaded ("SEQDECK - DEMO.MID").
  // Short searches: a polling `search --sync` at times held up SDL's video
  // start on the same server.
  std::string id;
  for (int i = 0; i < 150 && id.empty(); ++i) {
    id = Shell("env " + x + "search --name '^SEQDECK( - .*)?$' | head -1");
    if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(id.empty()) << "no window titled SEQDECK appeared";
  id = id.substr(0, id.find('\n'));
  int gx = 0, gy = 0, gw = 0, gh = 0;
  std::istringstream geometry(Shell("env " + x + "getwindowgeometry --shell " + id));
  for (std::string line; std::getline(geometry, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const int value = std::atoi(line.c_str() + eq + 1);
    const std::string key = line.substr(0, eq);
    if (key == "X") gx = value;
    if (key == "Y") gy = value;
    if (key == "WIDTH") gw = value;
    if (key == "HEIGHT") gh = value;
  }
  ASSERT_GT(gw, 0);
  const PixelRect r = ScreenRectIn(gw, gh);
  auto click = [&](int sx, int sy) {
    const int wx = gx + r.x + (sx * r.w + r.w / 2) / pc::Vga::kWidth;
    const int wy = gy + r.y + (sy * r.h + r.h / 2) / pc::Vga::kHeight;
    Shell("env " + x + "mousemove " + std::to_string(wx) + " " + std::to_string(wy) + " sleep 0.1 click 1");
  };
  // The information requester closes with a click; the song plays on.
  std::this_thread::sleep_for(1500ms);
  click(320, 300);
  std::this_thread::sleep_for(1500ms);
  click(615, 35);  // Pause
  std::this_thread::sleep_for(2000ms);
  click(570, 35);  // Play
  std::this_thread::sleep_for(2000ms);
  Shell("env " + x + "key --window " + id + " alt+x");
  seqdeck.join();

  const std::vector<long> ons = NoteOnTimes(dir / "cap.txt");
  ASSERT_FALSE(ons.empty()) << Shell("cat '" + (dir / "out.txt").string() + "'");
  // The longest silence between two note-ons is the pause: well over a
  // second, with notes before and after it.
  long gap = 0;
  std::size_t after = 0;
  for (std::size_t i = 1; i < ons.size(); ++i) {
    if (ons[i] - ons[i - 1] > gap) {
      gap = ons[i] - ons[i - 1];
      after = i;
    }
  }
  EXPECT_GT(gap, 1'200'000) << "the click on Pause stopped the notes";
  EXPECT_GT(after, 10u) << "notes before the pause";
  EXPECT_GT(ons.size() - after, 10u) << "the click on Play started them again";
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace host
