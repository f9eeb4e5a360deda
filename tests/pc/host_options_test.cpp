/*
 * Checks how the command line is split into host options and the arguments passed on to the DOS
 * program, and which message a bad flag produces.
 */
#include "host/host_options.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(HostOptions, HostFlagsComeFirstAndTheRestIsTheDosCommandLine) {
  // Parsing of host flags ends at "/c", the first argument that is not one. The second --headless
  // therefore goes to the DOS program unchanged.
  const auto parsed = ParseHostOptions({"--headless", "--clock=sim", "--machine=m.ini", "/c", "--headless"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_TRUE(parsed.options->headless);
  EXPECT_EQ(parsed.options->clock, pc::ClockMode::kSimulated);
  EXPECT_EQ(parsed.options->machine_file, "m.ini");
  EXPECT_EQ(parsed.options->dos_arguments, (std::vector<std::string>{"/c", "--headless"}));
}

TEST(HostOptions, BadFlagsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown flag --bogus (see --help)"},
      {{"--clock=fast"}, "--clock expects real or sim"},
      {{"--clock"}, "--clock needs a value: --clock=..."},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--machine="}, "--machine needs a value"},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseHostOptions(c.args);
    EXPECT_FALSE(parsed.options) << c.args[0];
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(HostOptions, HelpListsEveryAvailableFlag) {
  const std::string help = HostOptionsHelp();
  for (const char* flag : {"--help", "--headless", "--clock=", "--machine="}) {
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
  }
}

}  // namespace
}  // namespace host
