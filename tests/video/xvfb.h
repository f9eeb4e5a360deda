// A private X server for one test, and a shell command's output, for the
// tests that drive the real window with xdotool.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "x_grab.h"

extern char** environ;

namespace host {

class Xvfb {
 public:
  // Xvfb picks a free display itself and tells its number on a pipe, so
  // parallel tests never share a server.
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(fds[0]);
      return false;
    }
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      Stop();
      return false;
    }
    name_ = ":" + number;
    for (int i = 0; i < 100 && !up_; ++i) {
      up_ = XServerAnswers(name_);
      if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!up_) Stop();
    return up_;
  }
  // A small window manager, where one is installed: fullscreen is the window
  // manager's to grant.
  bool StartWindowManager() {
    std::vector<std::string> args{"evilwm", "-display", name_, "-fn", "fixed"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&wm_pid_, "evilwm", nullptr, nullptr, argv.data(), environ) != 0) {
      wm_pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
  }
  void Stop() {
    if (wm_pid_ > 0) {
      kill(wm_pid_, SIGTERM);
      waitpid(wm_pid_, nullptr, 0);
    }
    wm_pid_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ~Xvfb() { Stop(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
  pid_t wm_pid_ = -1;
  bool up_ = false;
};

inline std::string Shell(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  std::string out;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) pclose(pipe);
  return out;
}

}  // namespace host
