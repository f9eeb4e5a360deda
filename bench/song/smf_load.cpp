// Load time of SMF_Open (import and merge) on the largest corpus files and
// on a generated file of two million events, against the C parser midicsv
// on the same files in the same run. Wall-clock medians; midicsv's time is
// that of its whole process (start-up included, shown on a 14-event file).
//
//   bench_smf_load [runs=7]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "song/channel_state.h"
#include "song/song.h"
#include "song/vq_load.h"

// POSIX leaves this declaration to the program; it hands our environment on to midicsv.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The middle of the sorted values, or the upper of the two middle ones for an even count: index 2
// of 4. It needs at least one value, which main ensures by raising runs to 1.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Appends a MIDI variable-length number, built from its lowest seven bits upwards, with the top
// bit set on all bytes but the last. 30720 becomes 81 F0 00, and 0 still gives one byte.
void VarLen(std::string& out, std::uint32_t value) {
  std::string groups(1, static_cast<char>(value & 0x7F));
  while (value >>= 7) groups.insert(groups.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  out += groups;
}

// Appends the low bytes of v, highest first: 480 in two bytes is 01 E0.
void Long(std::string& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
}

// Format 1, division 480, 16 tracks: a tempo map in track 1 and notes with
// running status and uneven deltas in the others, two million events.
std::string Generated(std::size_t events) {
  constexpr int kTracks = 16;
  std::string file = "MThd";
  Long(file, 6, 4);
  Long(file, 1, 2);
  Long(file, kTracks, 2);
  Long(file, 480, 2);
  // The first track holds only tempo changes, so the events are shared among the other 15: 133333
  // each for two million.
  const std::size_t per_track = events / (kTracks - 1);
  // A fixed seed gives the same file on every run. Callers use the bits above 16 because the low
  // bits of such a generator repeat quickly.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int t = 0; t < kTracks; ++t) {
    std::string data;
    if (t == 0) {
      for (int i = 0; i < 200; ++i) {
        // A change every 64 quarters, with tempos from 400000 to 699999 us a quarter, roughly 150
        // down to 86 beats a minute.
        VarLen(data, i == 0 ? 0 : 480 * 64);
        data += "\xFF\x51\x03";
        Long(data, 400000 + (next() >> 16) % 300000, 3);
      }
    } else {
      const int channel = (t - 1) & 15;
      // The only channel status byte in the track; every later note relies on running status.
      data += static_cast<char>(0x90 | channel);
      data += '\x3C';
      data += '\x40';
      // The first event was written from its status byte on, so its zero delta is put in front
      // afterwards.
      data.insert(0, 1, '\0');
      for (std::size_t i = 1; i < per_track; ++i) {
        // Deltas run from 0 to 240, so some take one byte and some two, and the parser meets both
        // lengths.
        VarLen(data, (next() >> 16) % 241);
        data += static_cast<char>(36 + (next() >> 16) % 60);
        data += static_cast<char>(i % 2 ? 0 : 100);
      }
    }
    // End of track after a zero delta. The length is given explicitly because the leading zero
    // byte would otherwise end the string at once.
    data += std::string("\0\xFF\x2F\0", 4);
    file += "MTrk";
    Long(file, static_cast<std::uint32_t>(data.size()), 4);
    file += data;
  }
  return file;
}

// Seconds from launch to exit of one midicsv run, with its output discarded, or -1 if it could not
// be started or reported failure.
double RunMidicsv(const std::string& path) {
  const char* argv[] = {"midicsv", path.c_str(), "/dev/null", nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "midicsv", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  // The process number keeps benchmarks running side by side out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("seqdeck-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  // Index 2 is drive C:, where SMF_Open is told to look below.
  config.drives[2] = dir.string();
  // 256 MiB, to hold the two million events.
  config.heap_bytes = 256u << 20;
  pc::Machine machine(config, pc::ClockMode::kSimulated);
  song::SongAttach(machine);

  std::vector<std::pair<std::string, fs::path>> files;
  const fs::path corpus = fs::path(SEQDECK_SHARED_DIR) / "corpus";
  if (fs::exists(corpus)) {
    std::vector<fs::path> all;
    for (const auto& e : fs::directory_iterator(corpus))
      if (e.path().extension() == ".mid") all.push_back(e.path());
    // Largest first, so the loop below takes the four biggest files.
    std::sort(all.begin(), all.end(), [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
    for (std::size_t i = 0; i < std::min<std::size_t>(4, all.size()); ++i) files.emplace_back(all[i].filename().string(), all[i]);
    if (fs::exists(corpus / "midge_on_off.mid")) files.emplace_back("midge_on_off.mid", corpus / "midge_on_off.mid");
  } else {
    std::printf("no corpus at %s: generated file only\n", corpus.string().c_str());
  }
  {
    const std::string big = Generated(2000000);
    std::ofstream(dir / "GEN2M.MID", std::ios::binary).write(big.data(), static_cast<std::streamsize>(big.size()));
    files.emplace_back("generated 2M events", dir / "GEN2M.MID");
  }

  std::printf("%-34s %9s %9s %10s %12s %10s %12s %7s\n", "file", "bytes", "events", "load_ms", "events/s", "midicsv_ms",
              "events/s", "ratio");
  int index = 0;
  for (const auto& [name, path] : files) {
    // A short name that fits the DOS form of eight and three characters; the table still shows the
    // original.
    const std::string dos_name = "F" + std::to_string(index++) + ".MID";
    // Corpus files are copied and stay untouched, while the generated one already lies in the
    // directory and is just renamed.
    if (path.parent_path() != dir) fs::copy_file(path, dir / dos_name, fs::copy_options::overwrite_existing);
    else fs::rename(path, dir / dos_name);
    const std::string host = (dir / dos_name).string();
    std::vector<double> ours, theirs;
    std::int32_t events = 0;
    for (int r = 0; r < runs; ++r) {
      // Each run starts from an empty song and default channels, and this clearing stays outside
      // the timed part.
      song::DisposeIT();
      song::CreateSong(song::Song);
      song::ResetChannelState();
      const auto start = Clock::now();
      const std::uint8_t code = song::SMF_Open("C:\\" + dos_name, song::SFEvent);
      ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      if (code != song::IS_OK) {
        std::printf("%s: SMF_Open gave %d\n", name.c_str(), code);
        return 1;
      }
      events = song::NEvents;
      // The two programs take turns within the loop, so a change in the machine's load or file
      // cache affects both alike.
      theirs.push_back(RunMidicsv(host));
    }
    song::DisposeIT();
    const double a = Median(ours), b = Median(theirs);
    // The ratio is midicsv's time over ours, so above 1 means SMF_Open was faster.
    std::printf("%-34s %9ju %9d %10.3f %12.0f %10.3f %12.0f %6.1fx\n", name.c_str(),
                static_cast<std::uintmax_t>(fs::file_size(host)), events, a * 1e3, events / a, b * 1e3, events / b, b / a);
  }
  fs::remove_all(dir);
  return 0;
}
