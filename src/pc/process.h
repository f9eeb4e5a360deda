// The running program as DOS and the Pascal run time see it: command-line
// parameters, the exit-procedure chain, Halt and run-time errors, the
// Ctrl-Break flag.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pc {

class Console;

// Thrown to unwind the program's thread on Halt or a run-time error; only
// Process::Run catches it.
struct ProgramExit {
  int exit_code = 0;
};

class Process {
 public:
  using ExitProc = std::function<void()>;

  explicit Process(Console& console) : console_(console) {}

  void SetCommandLine(std::string program_path, std::vector<std::string> parameters);
  int ParamCount() const { return static_cast<int>(parameters_.size()); }
  // ParamStr(0) is the program's own path; out of range gives "".
  std::string ParamStr(int index) const;

  // Exit procedures run last-installed first when the program ends by any
  // path; one may itself call Exit, and the chain goes on.
  void AddExitProc(ExitProc proc) { exit_procs_.push_back(std::move(proc)); }

  [[noreturn]] void Exit(int exit_code);
  // Ends the program with run-time error `code`: the exit procedures see
  // ErrorCode() and may handle it (ClearError) before the run time reports it.
  [[noreturn]] void RunError(int code);
  int ExitCode() const { return exit_code_; }
  int ErrorCode() const { return error_code_; }
  void ClearError() { error_code_ = 0; }

  bool CtrlBreakChecking() const { return break_checking_; }
  void SetCtrlBreakChecking(bool on) { break_checking_ = on; }

  // Runs `main` and then the exit chain; returns the exit code.
  int Run(const std::function<void()>& main);

 private:
  Console& console_;
  std::string program_path_;
  std::vector<std::string> parameters_;
  std::vector<ExitProc> exit_procs_;
  int exit_code_ = 0;
  int error_code_ = 0;
  bool break_checking_ = false;
};

}  // namespace pc
