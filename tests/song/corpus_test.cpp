// Every corpus file either loads with a length that agrees with the exact
// tempo map of CATALOG.tsv, or fails with the code its defect calls for; and
// every file that loads survives export as format 0 and 1 and a new load.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "song_fixture.h"

namespace song_test {
namespace {

const std::string kCorpus = std::string(SEQDECK_SHARED_DIR) + "/corpus";

struct Entry {
  std::string file;
  int format = 0;
  double duration_s = 0;
  std::string problems;
};

std::vector<Entry> Catalog() {
  std::vector<Entry> out;
  std::ifstream in(kCorpus + "/CATALOG.tsv");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> names;
  for (std::stringstream ss(line); std::getline(ss, line, '\t');) names.push_back(line);
  auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const std::size_t file = column("file"), format = column("format"), duration = column("duration_s"),
                    problems = column("parse_problems");
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string x; std::getline(ss, x, '\t');) f.push_back(x);
    f.resize(names.size());
    out.push_back({f[file], std::stoi(f[format]), std::stod(f[duration]), f[problems]});
  }
  return out;
}

Bytes ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The code a file's defect calls for: data bytes of 0x80 or more inside a
// channel message end the track before its end-of-track event.
std::uint8_t ExpectedCode(const Entry& e) {
  if (e.problems.find("status byte inside channel message") != std::string::npos) return song::NO_EOF;
  return song::IS_OK;
}

// Bounds of the true length that the stored ticks and integer tempos allow:
// a stored T, rounded to nearest, stands for any tempo between
// 96000000/(T+1/2) and 96000000/(T-1/2) µs per quarter, and the last event
// may sit up to one tick early.
struct Bounds {
  double low_us = 0, high_us = 0, last_tick_us = 0;
};
Bounds TempoMapBounds(const song::vqsng& s) {
  Bounds b;
  double t = song::DefaultTempo;
  bool any_tempo = false;
  for (const Stamped& e : TrackEvents(s))
    if (e.status == song::VQ_TEMPO) any_tempo = true;
  std::int64_t last = 0;
  for (const Stamped& e : TrackEvents(s)) {
    const double ticks = static_cast<double>(e.at - last);
    last = e.at;
    if (any_tempo && t == 0) continue;
    b.low_us += ticks * 1e6 / (t + 0.5);
    b.high_us += ticks * 1e6 / (t - 0.5);
    if (e.status == song::VQ_TEMPO) t = (e.d0 << 8) | e.d1;
  }
  b.last_tick_us = 1e6 / t;
  return b;
}

// What survives an export: channel events of channels that sound, without
// the song's own mixer events before the first note (the exporter writes the
// mixer state there instead), sorted so that merge order at equal times does
// not matter.
std::vector<Stamped> Audible(const song::vqsng& s, std::int32_t sf_event) {
  std::vector<Stamped> out;
  std::int32_t i = 0;
  for (const Stamped& e : TrackEvents(s)) {
    ++i;
    if (e.status < 0x80 || e.status > 0xEF || song::OMS[e.status & 15] == song::OMS_MUTE) continue;
    const int kind = e.status & 0xF0;
    const bool mixer =
        kind == 0xC0 || (kind == 0xB0 && (e.d0 == 0 || e.d0 == 7 || e.d0 == 10 || e.d0 == 11 || e.d0 == 32 ||
                                          e.d0 == 91 || e.d0 == 93));
    if (mixer && i < sf_event) continue;
    out.push_back(e);
  }
  std::sort(out.begin(), out.end(), [](const Stamped& a, const Stamped& b) {
    return std::tie(a.at, a.status, a.d0, a.d1) < std::tie(b.at, b.status, b.d0, b.d1);
  });
  return out;
}

std::vector<Bytes> Chain() {
  std::vector<Bytes> out;
  for (const song::VQx* x = song::FirstXMsg; x; x = x->Next)
    out.emplace_back(x->XAry.begin() + 1, x->XAry.begin() + std::max(1, int{x->DataLength}));
  return out;
}

class CorpusTest : public SongTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCorpus + "/CATALOG.tsv")) GTEST_SKIP() << "no corpus at " << kCorpus;
  }
};

TEST_F(CorpusTest, EveryFileLoadsWithItsLengthOrFailsWithItsCode) {
  int loaded = 0;
  std::printf("%-40s %4s %10s %12s %10s %8s\n", "file", "code", "length_s", "catalog_s", "diff_ms", "diff_%");
  for (const Entry& e : Catalog()) {
    SCOPED_TRACE(e.file);
    const std::uint8_t code = Load(ReadHost(kCorpus + "/" + e.file), "SONG.MID");
    ASSERT_EQ(code, ExpectedCode(e));
    if (code != song::IS_OK) {
      std::printf("%-40s %4d (fails as its defect calls for)\n", e.file.c_str(), code);
      continue;
    }
    ++loaded;
    const double length_us = song::Time;
    EXPECT_EQ(song::Time, song::Song->Time[1]);
    double catalog_us = e.duration_s * 1e6;
    if (e.format == 2) {
      // Only track 1 plays; this file's track 1 holds no time at all, while
      // the catalog gives its longest pattern.
      EXPECT_EQ(song::Time, 0);
      continue;
    }
    const Bounds b = TempoMapBounds(*song::Song);
    std::printf("%-40s %4d %10.3f %12.6f %10.3f %8.4f\n", e.file.c_str(), code, length_us / 1e6, e.duration_s,
                (length_us - catalog_us) / 1e3, 100 * (length_us - catalog_us) / catalog_us);
    // The catalog's exact length must lie where the stored ticks and tempos
    // put it, within 1 ms beyond the rounding of T and of the last tick.
    EXPECT_GE(catalog_us, b.low_us - 1000);
    EXPECT_LE(catalog_us, b.high_us + b.last_tick_us + 1000);
    // The song length is the same ticks at whole microseconds per tick.
    EXPECT_LE(length_us, b.high_us + 1);
    EXPECT_GE(length_us, b.low_us - 1);
  }
  EXPECT_GT(loaded, 30);
}

TEST_F(CorpusTest, ExportedAsFormat0And1ReloadsWithTheSameChannelEvents) {
  for (const Entry& e : Catalog()) {
    SCOPED_TRACE(e.file);
    // Only track 1 of a format-2 file is in the song; that file's plays nothing.
    if (e.format == 2 || Load(ReadHost(kCorpus + "/" + e.file), "SONG.MID") != song::IS_OK) continue;
    const std::vector<Stamped> original = Audible(*song::Song, song::SFEvent);
    const std::vector<Bytes> chain = Chain();
    const auto oms = song::OMS;
    const std::int32_t length = song::Time;
    for (int format : {0, 1}) {
      SCOPED_TRACE(format);
      const std::string out = format == 0 ? "OUT0.MID" : "OUT1.MID";
      song::SMF_Save("C:\\" + out, *song::Song, format);
      ASSERT_EQ(song::STDM_Error, 0);
    }
    for (int format : {0, 1}) {
      SCOPED_TRACE(format);
      ASSERT_EQ(LoadPath(format == 0 ? "C:\\OUT0.MID" : "C:\\OUT1.MID"), song::IS_OK);
      EXPECT_EQ(song::OMS, oms);
      EXPECT_EQ(Audible(*song::Song, song::SFEvent), original);
      EXPECT_EQ(Chain(), chain);
      // The first tempo goes through the timer period, later ones exactly.
      EXPECT_NEAR(song::Time, length, std::abs(length) * 0.002 + 1);
    }
  }
}

}  // namespace
}  // namespace song_test
