/*
 * Runs small program bodies under Process::Run and checks the exit code, the order of the exit
 * procedures and the text that reaches the Console callback. Two further tests cover the
 * command-line parameters and the conversion of code page 865 bytes to UTF-8.
 */
#include "pc/process.h"

#include <gtest/gtest.h>

#include "pc/console.h"

namespace pc {
namespace {

TEST(Process, ExitProceduresRunLastInFirstAndSeeRunTimeErrors) {
  std::string output;
  Console console([&](std::string_view text) { output += text; });
  Process process(console);
  std::vector<std::string> order;
  process.AddExitProc([&] { order.push_back("first"); });
  // Added last, so it runs first, and it reads error 203 before its own Exit replaces the exit
  // code.
  process.AddExitProc([&] {
    order.push_back("second saw " + std::to_string(process.ErrorCode()));
    process.Exit(3);  // an exit procedure may end again; the chain goes on
  });
  const int code = process.Run([&] { process.RunError(203); });
  EXPECT_EQ(order, (std::vector<std::string>{"second saw 203", "first"}));
  EXPECT_EQ(code, 3);
  // The report still names 203 although Run returned 3.
  EXPECT_EQ(output, "Runtime error 203 at 0000:0000.\n");
}

TEST(Process, HandledErrorIsNotReportedAndHaltGivesItsCode) {
  std::string output;
  Console console([&](std::string_view text) { output += text; });
  Process process(console);
  // Clearing the error suppresses only the message; Run still returns 100.
  process.AddExitProc([&] { process.ClearError(); });
  EXPECT_EQ(process.Run([&] { process.RunError(100); }), 100);
  EXPECT_TRUE(output.empty());
  Process halted(console);
  EXPECT_EQ(halted.Run([&] { halted.Exit(2); }), 2);
}

TEST(Process, Parameters) {
  Console console([](std::string_view) {});
  Process process(console);
  process.SetCommandLine("C:\\SEQDECK\\SEQDECK.EXE", {"/c", "extra"});
  EXPECT_EQ(process.ParamCount(), 2);
  EXPECT_EQ(process.ParamStr(0), "C:\\SEQDECK\\SEQDECK.EXE");
  EXPECT_EQ(process.ParamStr(1), "/c");
  // An index past the last parameter gives an empty string.
  EXPECT_EQ(process.ParamStr(3), "");
}

TEST(Console, Cp865BytesBecomeUtf8) {
  // 9Bh and 9Dh are the letters that set code page 865 apart from 437, which has currency signs
  // there.
  EXPECT_EQ(Cp865ToUtf8("\x91\x9B\x86 \x92\x9D\x8F"), "æøå ÆØÅ");
  EXPECT_EQ(Cp865ToUtf8("plain"), "plain");
}

}  // namespace
}  // namespace pc
