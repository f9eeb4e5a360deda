/*
 * Runs the program's main function and then its exit chain. Exit and RunError store their codes
 * before throwing ProgramExit, since Run ignores the code in the exception and returns exit_code_.
 */
#include "pc/process.h"

#include "pc/console.h"

namespace pc {

void Process::SetCommandLine(std::string program_path, std::vector<std::string> parameters) {
  program_path_ = std::move(program_path);
  parameters_ = std::move(parameters);
}

std::string Process::ParamStr(int index) const {
  if (index == 0) return program_path_;
  if (index < 1 || index > ParamCount()) return {};
  return parameters_[static_cast<std::size_t>(index - 1)];
}

void Process::Exit(int exit_code) {
  exit_code_ = exit_code;
  throw ProgramExit{exit_code};
}

void Process::RunError(int code) {
  error_code_ = code;
  exit_code_ = code;
  throw ProgramExit{code};
}

int Process::Run(const std::function<void()>& main) {
  try {
    main();
  } catch (const ProgramExit&) {
  }
  while (!exit_procs_.empty()) {
    // Popped before the call, so a procedure that throws isn't run twice and one installed
    // meanwhile runs next.
    ExitProc proc = std::move(exit_procs_.back());
    exit_procs_.pop_back();
    try {
      proc();
    } catch (const ProgramExit&) {
    }
  }
  // Tested after the chain, so ClearError there suppresses the message but leaves the exit code.
  if (error_code_ != 0) {
    console_.WriteLine("Runtime error " + std::to_string(error_code_) + " at 0000:0000.");
  }
  return exit_code_;
}

}  // namespace pc
