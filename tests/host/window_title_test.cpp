// The window's title: the song name in the program's character set, as
// UTF-8 for the window system.
#include <gtest/gtest.h>

#include "host/sdl_presenter.h"

namespace host {
namespace {

TEST(WindowTitle, NamesTheSongInUtf8) {
  const struct {
    std::string song, title;
  } cases[] = {
      {"", "SEQDECK"},
      {"Demo0001.Mid", "SEQDECK - Demo0001.Mid"},
      {"Bl\xE5 B\xE6r", "SEQDECK - Bl\xC3\xA5 B\xC3\xA6r"},  // å, æ
      {"Tab\there\x7F\x9B", "SEQDECK - Tab?here??"},         // controls are not shown
  };
  for (const auto& c : cases) EXPECT_EQ(WindowTitleFor(c.song), c.title) << c.song;
}

}  // namespace
}  // namespace host
