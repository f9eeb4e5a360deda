// Runs the built seqdeck executable in a directory of the test's choosing
// and collects what it prints on standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace test_support {

struct ProcessResult {
  std::string out;
  int exit_code = -1;
};

inline ProcessResult RunSeqdeckIn(const std::filesystem::path& dir, const std::string& arguments) {
  const std::string command =
      "cd '" + dir.string() + "' && '" + std::string(SEQDECK_PROGRAM_DIR) + "/seqdeck' " + arguments + " 2>/dev/null";
  ProcessResult run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace test_support
