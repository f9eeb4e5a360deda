// The seqdeck executable against what a host can throw at it: quit signals
// in quick succession, named pipes where files belong, machine files that
// are no files, and a listing run that must touch no device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Cfg(const std::string& driver, const std::string& library) {
  return "[MIDI DRIVER]\r\n" + driver + "\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n" +
         "[AUTOSHUFFLE]\r\noff,5\r\n[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\n" + library + "\r\n";
}

// Format 0, division 96: one middle C of a quarter note.
const std::string kSong("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0d\0\x90\x3c\x40\x60\x80\x3c\0\0\xff\x2f\0", 34);

struct Outcome {
  int exit_code = -1;    // when it exited
  int signal = 0;        // when a signal ended it
  std::string out, err;
};

// A directory whose name fits 8.3, with the language file and settings.
class HostileHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = SEQDECK_PROGRAM_DIR;
    if (!fs::exists(program_ / "seqdeck") || !fs::exists(program_ / "english.txl")) {
      GTEST_SKIP() << "seqdeck or english.txl is not built in " << SEQDECK_PROGRAM_DIR;
    }
    std::string pattern = (fs::temp_directory_path() / "hhXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::string logs = (fs::temp_directory_path() / "hhXXXXXX").string();
    ASSERT_NE(mkdtemp(logs.data()), nullptr);
    logs_ = logs;
    fs::copy_file(program_ / "english.txl", dir_ / "english.txl");
    fs::create_directory(dir_ / "songs000");
    WriteFile(dir_ / "seqdeck.cfg", Cfg("none", "songs000"));
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
    if (!logs_.empty()) fs::remove_all(logs_, ignored);
  }

  void CopyDrivers(const std::vector<std::string>& names) {
    for (const auto& name : names) fs::copy_file(program_ / (name + ".drv"), dir_ / (name + ".drv"));
  }

  // Starts seqdeck in the directory; its output goes to a directory apart.
  pid_t Spawn(const std::vector<std::string>& arguments, bool with_display_variables = true) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(120);
      const int out_fd = open((logs_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err_fd = open((logs_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out_fd, 1);
      dup2(err_fd, 2);
      if (!with_display_variables) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
      }
      const std::string exe = (program_ / "seqdeck").string();
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(121);
    }
    return pid;
  }

  // Waits for the end; `poll` runs in between. A run that takes longer than
  // `limit` is killed, which the caller sees as signal SIGKILL.
  Outcome Finish(pid_t pid, std::chrono::milliseconds limit = 30s, const std::function<void()>& poll = {}) {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() - start > limit) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      if (poll) {
        poll();
      } else {
        std::this_thread::sleep_for(2ms);
      }
    }
    Outcome run;
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = ReadFile(logs_ / "out.txt");
    run.err = ReadFile(logs_ / "err.txt");
    return run;
  }

  Outcome Start(const std::vector<std::string>& arguments, std::chrono::milliseconds limit = 30s,
                bool with_display_variables = true) {
    return Finish(Spawn(arguments, with_display_variables), limit);
  }

  std::string DosPath(const fs::path& host) const {
    std::string path = "c:" + host.string();
    for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
  }

  fs::path program_;
  fs::path dir_;
  fs::path logs_;
};

// Watches the program directory: the program opening SEQDECK.CFG (by then
// its signal handlers are in place), and files being written: a settings
// file changed in place, or the hidden file a replacement goes to.
class FileWatch {
 public:
  explicit FileWatch(const fs::path& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CREATE | IN_MODIFY);
  }
  ~FileWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  bool cfg_opened = false;
  int writes = 0;

  // Takes what happened, waiting a millisecond at most.
  void Poll() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 1) <= 0) return;
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      const std::string name = event->len ? event->name : "";
      const bool cfg = name.size() > 4 && name.substr(name.size() - 4) == ".cfg";
      cfg_opened |= (event->mask & IN_OPEN) && name == "seqdeck.cfg";
      writes += ((event->mask & IN_CREATE) && name.rfind(".seqdeck-new-", 0) == 0) || ((event->mask & IN_MODIFY) && cfg);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }

 private:
  int fd_;
};

// The first signal starts the normal end; the second comes the moment the
// program starts writing its n-th file: a driver's settings during the
// start-up scan, which rewrites them all, or SEQDECK.CFG at the end. Every
// settings file stays whole, and nothing is left behind.
TEST_F(HostileHostTest, ASecondQuitSignalWhileAFileIsWrittenLeavesItWhole) {
  const std::vector<std::string> drivers{"midi_ipx", "midi_fmx", "midi_com", "midi_lkn", "midi_wvc"};
  CopyDrivers(drivers);
  WriteFile(dir_ / "seqdeck.cfg", Cfg("midi_ipx", "songs000"));
  // One whole run gives the settings every later run writes again.
  const pid_t first_run = Spawn({"--headless", "--clock=sim"});
  std::this_thread::sleep_for(500ms);
  kill(first_run, SIGTERM);
  const Outcome whole = Finish(first_run);
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const std::string written_cfg = Cfg("midi_ipx", DosPath(dir_ / "songs000"));
  ASSERT_EQ(ReadFile(dir_ / "seqdeck.cfg"), written_cfg);
  ASSERT_EQ(ReadFile(dir_ / "midi_ipx.cfg"), "[MIDI PORT]\r\n816\r\n[INTERRUPT]\r\n5\r\n[SYNTHESIZER TYPE]\r\n1\r\n");
  std::map<std::string, std::string> settings;
  for (const auto& name : drivers) {
    settings[name] = ReadFile(dir_ / (name + ".cfg"));
    ASSERT_FALSE(settings[name].empty()) << name;
  }

  // Five driver settings and SEQDECK.CFG: each run picks one write to
  // interrupt, with SIGTERM or with Ctrl-C's SIGINT.
  constexpr int kWrites = 6;
  constexpr int kRuns = 24;
  int ended_by_signal = 0;
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    WriteFile(dir_ / "seqdeck.cfg", Cfg("midi_ipx", "songs000"));
    const int number = i < kRuns / 2 ? SIGTERM : SIGINT;
    const int interrupted_write = i % kWrites + 1;
    FileWatch watch(dir_);
    ASSERT_TRUE(watch.ok());
    const pid_t pid = Spawn({"--headless", "--clock=sim"});
    int sent = 0;
    const Outcome run = Finish(pid, 30s, [&] {
      watch.Poll();
      if ((sent == 0 && watch.cfg_opened) || (sent == 1 && watch.writes >= interrupted_write)) {
        kill(pid, number);
        ++sent;
      }
    });
    EXPECT_GE(sent, 1);
    EXPECT_TRUE(run.exit_code == 0 || run.signal == number) << run.exit_code << " " << run.signal;
    ended_by_signal += run.signal == number;
    const std::string cfg = ReadFile(dir_ / "seqdeck.cfg");
    EXPECT_TRUE(cfg == written_cfg || cfg == Cfg("midi_ipx", "songs000")) << cfg;
    for (const auto& name : drivers) EXPECT_EQ(ReadFile(dir_ / (name + ".cfg")), settings[name]) << name;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_NE(entry.path().filename().string().rfind(".seqdeck-new-", 0), 0u) << "left behind: " << entry.path();
    }
  }
  // The second signal ended runs, or the loop tested less than it claims.
  EXPECT_GT(ended_by_signal, kRuns / 2);
}

// A pipe nobody writes to, where a song, a song database or a machine file
// is expected: the program goes on (or stops with its error) at once.
TEST_F(HostileHostTest, NamedPipesAreRefusedWithoutWaiting) {
  CopyDrivers({"midi_ipx"});
  WriteFile(dir_ / "seqdeck.cfg", Cfg("midi_ipx", "songs000"));
  WriteFile(dir_ / "song.mid", kSong);
  ASSERT_EQ(mkfifo((dir_ / "pipe.mid").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir_ / "song.cfg").c_str(), 0644), 0);  // the database beside song.mid
  ASSERT_EQ(mkfifo((dir_ / "pipe.ini").c_str(), 0644), 0);

  const Outcome song = Start({"--headless", "--clock=sim", "--play=" + (dir_ / "pipe.mid").string()}, 20s);
  EXPECT_EQ(song.exit_code, 1) << "signal " << song.signal;
  EXPECT_NE(song.out.find("Cannot play"), std::string::npos) << song.out;

  const std::string capture = (dir_ / "capture.txt").string();
  const Outcome database = Start({"--headless", "--clock=sim", "--capture-midi=" + capture,
                              "--play=" + (dir_ / "song.mid").string()}, 20s);
  EXPECT_EQ(database.exit_code, 0) << "signal " << database.signal;
  // The song was played: its note went out through the driver.
  std::string bytes;
  std::istringstream lines(ReadFile(capture));
  for (std::string line; std::getline(lines, line);) bytes += line.substr(line.rfind('\t') + 1) + " ";
  EXPECT_NE(bytes.find("90 3c 40 "), std::string::npos) << bytes;
  EXPECT_TRUE(fs::is_fifo(dir_ / "song.cfg"));

  const Outcome machine = Start({"--headless", "--clock=sim", "--machine=pipe.ini"}, 20s);
  EXPECT_EQ(machine.exit_code, 64) << "signal " << machine.signal;
  EXPECT_EQ(machine.err, "seqdeck: pipe.ini: not a regular file\n");
}

TEST_F(HostileHostTest, AMachineFileMustBeASmallRegularFile) {
  fs::create_directory(dir_ / "machine.d");
  WriteFile(dir_ / "big.ini", "#" + std::string(1u << 20, 'x') + "\n");
  struct Case {
    std::string file;
    std::string error;
  } cases[] = {
      {"/dev/zero", "seqdeck: /dev/zero: not a regular file\n"},
      {"machine.d", "seqdeck: machine.d: not a regular file\n"},
      {"big.ini", "seqdeck: big.ini: larger than 1 MB\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Start({"--headless", "--clock=sim", "--machine=" + c.file}, 20s);
    EXPECT_EQ(run.exit_code, 64) << c.file << " signal " << run.signal;
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "") << c.file;
  }
}

// Without --headless and without a display: the listing still says nothing
// about displays or sound, because it never tries them.
TEST_F(HostileHostTest, ListingTheDriversTouchesNoDevice) {
  CopyDrivers({"midi_ipx", "midi_fmx"});
  const Outcome run = Start({"--list-drivers"}, 30s, false);
  EXPECT_EQ(run.exit_code, 0) << "signal " << run.signal;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "midi_fmx\tFM Synth Driver\nmidi_ipx\tPortcard IPX\nnone\t[None]\n");
}

}  // namespace
