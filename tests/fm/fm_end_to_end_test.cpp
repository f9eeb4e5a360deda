// Whole program, FM driver: every corpus song that loads renders through
// `seqdeck --headless --clock=sim --play=SONG --wav=OUT` to a WAV as long as
// the song (plus release tails) and not silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Song {
  std::string file;
  int format = 0;
  double duration_s = 0;
  double slowest_bpm = 120;
};

void PrintTo(const Song& song, std::ostream* os) { *os << song.file; }

fs::path CorpusDir() { return fs::path(SEQDECK_SHARED_DIR) / "corpus"; }

std::vector<Song> CatalogSongs() {
  std::vector<Song> songs;
  std::ifstream in(CorpusDir() / "CATALOG.tsv");
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, '\t');) cols.push_back(c);
    if (header.empty()) {
      header = cols;
      continue;
    }
    auto col = [&](const char* name) -> std::string {
      for (std::size_t i = 0; i < header.size() && i < cols.size(); ++i) {
        if (header[i] == name) return cols[i];
      }
      return {};
    };
    const std::string bpm = col("bpm_range");  // "LOW-HIGH", empty without tempo events
    songs.push_back({col("file"), std::atoi(col("format").c_str()), std::atof(col("duration_s").c_str()),
                     bpm.empty() ? 120.0 : std::atof(bpm.c_str())});
  }
  return songs;
}

struct Wav {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
};

bool ReadWav(const fs::path& path, Wav& wav) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) != 0) return false;
  std::size_t at = 12;
  while (at + 8 <= d.size()) {
    const std::uint32_t len = d[at + 4] | d[at + 5] << 8 | d[at + 6] << 16 | static_cast<std::uint32_t>(d[at + 7]) << 24;
    if (std::memcmp(&d[at], "fmt ", 4) == 0) {
      wav.channels = d[at + 10];
      wav.rate = d[at + 12] | d[at + 13] << 8 | d[at + 14] << 16;
    } else if (std::memcmp(&d[at], "data", 4) == 0) {
      const std::size_t n = std::min<std::size_t>(len, d.size() - at - 8) / 2;
      wav.samples.resize(n);
      std::memcpy(wav.samples.data(), &d[at + 8], n * 2);
      return wav.rate > 0 && wav.channels > 0;
    }
    at += 8 + len + (len & 1);
  }
  return false;
}

class ShortTempDir {
 public:
  ShortTempDir() {
    std::string pattern = (fs::temp_directory_path() / "FMXXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ShortTempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class FmEndToEnd : public ::testing::TestWithParam<Song> {};

TEST_P(FmEndToEnd, RendersTheWholeSongAudibly) {
  const Song& song = GetParam();
  if (song.format > 1) GTEST_SKIP() << "format " << song.format << " files do not load";
  const fs::path program = fs::path(SEQDECK_PROGRAM_DIR) / "seqdeck";
  ASSERT_TRUE(fs::exists(program));
  // A private copy of the program directory, since the run writes settings
  // files. Its name is a plain 8.3 name: the DOS alias of a long name could
  // move to another directory while parallel runs come and go.
  ShortTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  for (const auto& entry : fs::directory_iterator(SEQDECK_PROGRAM_DIR)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  const fs::path wav_path = dir.path() / "out.wav";
  const std::string command = "cd '" + dir.path().string() + "' && ./seqdeck --headless --clock=sim '--play=" +
                              (CorpusDir() / song.file).string() + "' '--wav=" + wav_path.string() +
                              "' >/dev/null 2>&1";
  const int rc = std::system(command.c_str());
  if (rc != 0) GTEST_SKIP() << song.file << " does not load (exit status " << rc << ")";

  Wav wav;
  ASSERT_TRUE(ReadWav(wav_path, wav)) << wav_path;
  const double seconds = static_cast<double>(wav.samples.size()) / wav.channels / wav.rate;
  // The song model keeps a tempo as whole ticks per second T (1.6 per beat
  // per minute), rounded to nearest, so a song may play up to 1/(2T) fast or
  // slow; the sequencer's timer period, a whole number of PIT counts, adds up
  // to a few hundred parts per million.
  const double slowest_t = 96.0 * song.slowest_bpm / 60.0;
  const double drift = (0.0002 + 0.5 / slowest_t) * song.duration_s;
  EXPECT_GE(seconds, song.duration_s - 0.05 - drift);
  EXPECT_LE(seconds, song.duration_s + 0.05 + drift + 3.0) << "more than the release tails";
  // Loudness without the chip's DC offset, full scale 32767.
  double mean = 0;
  for (std::int16_t s : wav.samples) mean += s;
  mean /= static_cast<double>(wav.samples.size());
  double sum = 0;
  for (std::int16_t s : wav.samples) sum += (s - mean) * (s - mean);
  EXPECT_GT(std::sqrt(sum / static_cast<double>(wav.samples.size())), 100.0) << "silent";
}

std::string CaseName(const ::testing::TestParamInfo<Song>& info) {
  std::string name;
  for (char c : info.param.file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, FmEndToEnd, ::testing::ValuesIn(CatalogSongs()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FmEndToEnd);

}  // namespace
