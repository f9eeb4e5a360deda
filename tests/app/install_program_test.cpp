// seqdeck /install run from a copy of the distribution directory, as a user
// runs it, and the installed copy started through its launcher's command.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ShellRun {
  std::string out;
  int exit_code = -1;
};

ShellRun Shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The value of a launcher's key, as a desktop environment reads it.
std::string Key(const std::string& launcher, const std::string& key) {
  std::istringstream lines(launcher);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

class InstallProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dist_ = SEQDECK_DIST_DIR;
    if (!fs::exists(dist_ / "seqdeck") || !fs::exists(dist_ / "english.txl")) {
      GTEST_SKIP() << "the distribution directory is not built in " << SEQDECK_DIST_DIR;
    }
    std::string pattern = (fs::temp_directory_path() / "instXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::copy(dist_, root_ / "dist");
    fs::create_directories(root_ / "data");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  fs::path dist_;
  fs::path root_;
};

TEST_F(InstallProgram, InstallsIntoTheUsersDataDirectoryAndTheCopyStartsFromItsLauncher) {
  // The entry view's Install button with the preset target, then Save in
  // the configuration requester that follows.
  std::ofstream(root_ / "install.txt") << "wait 500\nclick 433 286\nwait 1000\nclick 410 292\nwait 500\nquit\n";
  const ShellRun install = Shell("cd '" + (root_ / "dist").string() + "' && XDG_DATA_HOME='" + (root_ / "data").string() +
                            "' ./seqdeck --headless --clock=sim --script='" + (root_ / "install.txt").string() +
                            "' /install");
  EXPECT_EQ(install.exit_code, 0) << install.out;
  const fs::path target = root_ / "data" / "seqdeck";
  for (const char* name : {"seqdeck", "seqdeck.cfg", "seqdeck.desktop", "english.txl", "dansk.txl", "midi_fmx.drv",
                           "midi_pgb.drv", "songs000/demo0013.mid", "songs000/LICENSE.txt", "songs000/SOURCES.tsv"}) {
    EXPECT_TRUE(fs::exists(target / name)) << name;
  }
  EXPECT_EQ(ReadFile(target / "songs000" / "LICENSE.txt"), ReadFile(dist_ / "LICENSE.txt"));
  EXPECT_TRUE((fs::status(target / "seqdeck").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_EQ(fs::file_size(target / "seqdeck"), fs::file_size(dist_ / "seqdeck"));
  // Save wrote the target's settings, its library the target's SONGS000.
  const std::string cfg = ReadFile(target / "seqdeck.cfg");
  EXPECT_NE(cfg.find("\\seqdeck\\songs000\r\n"), std::string::npos) << cfg;
  EXPECT_EQ(ReadFile(root_ / "dist" / "seqdeck.cfg"), ReadFile(dist_ / "seqdeck.cfg"));

  const std::string launcher = ReadFile(target / "seqdeck.desktop");
  const std::string real_target = fs::canonical(target).string();
  ASSERT_EQ(Key(launcher, "Path"), real_target);
  ASSERT_EQ(Key(launcher, "Exec"), real_target + "/seqdeck %f");
  EXPECT_EQ(Key(launcher, "Name"), "SEQDECK");

  // Started as the launcher starts it: in Path, by Exec, without a file
  // for its %f. Without its language file it would print two lines and end
  // at once.
  std::ofstream(root_ / "quit.txt") << "wait 300\nquit\n";
  const std::string exec = Key(launcher, "Exec");
  const ShellRun started = Shell("cd '" + Key(launcher, "Path") + "' && '" + exec.substr(0, exec.rfind(" %f")) +
                                 "' --headless --clock=sim --script='" + (root_ / "quit.txt").string() + "'");
  EXPECT_EQ(started.exit_code, 0) << started.out;
  EXPECT_EQ(started.out.find("ENGLISH.TXL"), std::string::npos) << started.out;
  EXPECT_NE(started.out.find("SEQDECK V"), std::string::npos) << started.out;
}

}  // namespace
