// Songs on the host command line: taken by the host, never seen by SEQDECK,
// while SEQDECK's own parameters keep their places.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/host_options.h"
#include "pc/temp_dir.h"

namespace host {
namespace {

TEST(SongArgument, ExistingFilesAndMidiNamesAreTakenSeqdeckParametersAreNot) {
  TempDir dir;
  dir.WriteFile("song.mid", "MThd");
  dir.WriteFile("notes.txt", "x");
  dir.WriteFile("i", "a file named like a parameter");
  std::filesystem::create_directory(dir.path() / "folder.mid");
  const std::string song = (dir.path() / "song.mid").string();
  const std::string notes = (dir.path() / "notes.txt").string();
  const std::string missing = (dir.path() / "missing.MID").string();
  const std::string folder = (dir.path() / "folder.mid").string();
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct Case {
    std::vector<std::string> args;
    std::string open_path;
    std::vector<std::string> dos;
  } cases[] = {
      {{"--headless", song}, song, {}},
      {{song, "/d3"}, song, {"/d3"}},
      {{"/d3", song}, song, {"/d3"}},
      {{"/D3extra", "song.mid"}, song, {"/D3extra"}},  // relative to the current directory
      {{"/?", song}, song, {"/?"}},
      {{notes}, notes, {}},      // any existing file: its load says what is wrong
      {{missing}, missing, {}},  // a MIDI name that is not there gets the load's message
      {{song, notes}, song, {}},  // the first song opens, none reaches SEQDECK
      {{"/x"}, "", {"/x"}},
      {{"readme"}, "", {"readme"}},
      {{folder}, "", {folder}},  // a directory is no song, whatever its name
      {{"i"}, (dir.path() / "i").string(), {}},  // without the slash it is a file...
      {{"/i"}, "", {"/i"}},      // ...with it, SEQDECK's install parameter
  };
  for (const Case& c : cases) {
    const ParseResult parsed = ParseHostOptions(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->open_path, c.open_path) << c.args[0];
    EXPECT_EQ(parsed.options->dos_arguments, c.dos) << c.args[0];
  }
  std::filesystem::current_path(was);
}

}  // namespace
}  // namespace host
