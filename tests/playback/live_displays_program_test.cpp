// SEQDECK playing a demo song through its own command line: the screenshots
// taken while it plays show lit VU segments and lit keyboard dots. The
// colours are read from the screen itself: colour 6 is the unlit dot of a
// white key and also a lit VU segment, so a segment row in that colour is a
// lit segment, and a dot of another colour is lit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "host/png_io.h"
#include "playback/keyboard_dots.h"
#include "support/run_seqdeck.h"

namespace {

namespace fs = std::filesystem;

const std::string kCfg =
    "[MIDI DRIVER]\r\nnone\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\non,5\r\n"
    "[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nsongs000\r\n";

using Rgb = std::array<std::uint8_t, 3>;

Rgb At(const host::PngImage& image, int x, int y) {
  const auto i = static_cast<std::size_t>(3 * (y * image.width + x));
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

class LiveDisplaysProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = SEQDECK_PROGRAM_DIR;
    song_ = program_ / "SONGS000" / "demo0001.mid";
    if (!fs::exists(program_ / "seqdeck") || !fs::exists(program_ / "english.txl") || !fs::exists(song_)) {
      GTEST_SKIP() << "seqdeck, english.txl or the demo songs are not built in " << SEQDECK_PROGRAM_DIR;
    }
    std::string pattern = (fs::temp_directory_path() / "ldXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy_file(program_ / "english.txl", dir_ / "english.txl");
    fs::create_directory(dir_ / "songs000");
    std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary) << kCfg;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  fs::path program_;
  fs::path song_;
  fs::path dir_;
};

TEST_F(LiveDisplaysProgramTest, APlayingSongLightsMetersAndDots) {
  std::ofstream(dir_ / "shots.txt") << "wait 3000\nshot " << (dir_ / "a.png").string() << "\nwait 1500\nshot "
                                    << (dir_ / "b.png").string() << "\n";
  const auto run = test_support::RunSeqdeckIn(
      dir_, "--headless --clock=sim --script=" + (dir_ / "shots.txt").string() + " --play=" + song_.string());
  EXPECT_EQ(run.exit_code, 0);
  int lit_segments = 0;
  int lit_dots = 0;
  for (const char* name : {"a.png", "b.png"}) {
    const host::PngImage image = host::ReadPngRgb((dir_ / name).string());
    ASSERT_TRUE(image.error.empty()) << image.error;
    ASSERT_EQ(image.width, 640);
    // The unlit white-key dot: the colour most white dots show.
    std::map<Rgb, int> white_dots;
    for (int key = 0; key < playback::MaxKlav; ++key) {
      if (!playback::IsBlackKey(key % 12)) ++white_dots[At(image, playback::DotX(key) + 2, playback::SongDotY(key) + 3)];
    }
    Rgb unlit{};
    int most = 0;
    for (const auto& [rgb, count] : white_dots) {
      if (count > most) {
        most = count;
        unlit = rgb;
      }
    }
    lit_dots += 35 - most;
    // Segment k of meter n: row 88 - 2k, x 23n + 7 .. 23n + 19.
    for (int n = 0; n < 16; ++n)
      for (int k = 1; k <= 20; ++k) lit_segments += At(image, 23 * n + 13, 88 - 2 * k) == unlit ? 1 : 0;
  }
  EXPECT_GT(lit_segments, 0);
  EXPECT_GT(lit_dots, 0);
}

}  // namespace
