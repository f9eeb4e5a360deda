// The window fixture on a machine whose drive C: is a scratch directory and
// whose floppy A: is a directory of it that need not exist, with the real
// English texts loaded from C:\PROG, the program directory.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <algorithm>
#include <initializer_list>

#include "app/copy_file.h"
#include "app/dialogs.h"
#include "drivers/host/vq_drv.h"
#include "gui/gadget_fixture.h"
#include "pc/dos_error.h"
#include "pc/temp_dir.h"
#include "shell/language.h"
#include "shell/program_flags.h"
#include "shell/vq_cfg.h"

namespace app_test {

namespace fs = std::filesystem;

inline std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AppScreenTest : public gui::GadgetTest {
 public:
  void Configure(pc::MachineConfig& config) override {
    config.drives[2] = c_.str();
    config.drives[0] = (c_.path() / "floppy_a").string();
    config.drives[1] = "";
  }
  void SetUp() override {
    fs::create_directories(c_.path() / "PROG");
    fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / "english.txl", c_.path() / "PROG" / "english.txl");
    gui::GadgetTest::SetUp();
    gui::ResetFontsState();  // the language's own texts, each lookup recorded
    LanguageLookup() = gui::TextLookup;
    gui::TextLookup = &Recording;
    Looked().clear();
    gui::SetPalette(1);  // the shipped settings' palette
    shell::ResetConfigState();
    shell::ResetLanguageState();
    shell::ResetProgramFlagsState();
    app::ResetCopyFileState();
    app::ResetDialogState();
    shell::NumberOfDiskDrives = 0;  // one floppy
    shell::OurDir = "C:\\PROG";
    ASSERT_EQ(shell::ReadLanguage("english.txl"), shell::Ok);
    drivers::VqDrvAttach(*machine_, shell::OurDir);
    song::SongAttach(*machine_);
    ASSERT_EQ(dos().ChangeDir("C:\\PROG"), pc::kDosOk);
  }
  void TearDown() override {
    drivers::VqDrvDetach();
    shell::DisposeLanguage();
    gui::GadgetTest::TearDown();
  }

  pc::Dos& dos() { return machine_->dos(); }

  // The text numbers drawn since the last clear: a message looks up each
  // text of its paragraphs as it lays them out.
  static std::vector<std::uint16_t>& Looked() {
    static std::vector<std::uint16_t> numbers;
    return numbers;
  }
  static std::string_view (*&LanguageLookup())(std::uint16_t) {
    static std::string_view (*lookup)(std::uint16_t) = nullptr;
    return lookup;
  }
  static std::string_view Recording(std::uint16_t n) {
    Looked().push_back(n);
    return LanguageLookup() ? LanguageLookup()(n) : std::string_view{};
  }
  static bool Showed(std::initializer_list<std::uint16_t> texts) {
    for (std::uint16_t t : texts)
      if (std::find(Looked().begin(), Looked().end(), t) == Looked().end()) return false;
    return true;
  }
  static gui::RequesterType* Front() { return gui::DeskTop.FirstRequester; }
  // A message of the dialogs is the front requester.
  static bool MessageInFront() { return Front() && Front() == app::LastMessage(); }
  // A point of the front requester's inner area on the screen.
  static std::pair<int, int> Inner(int x, int y) {
    const gui::WindowType* w = gui::DeskTop.FirstRequester->Window;
    return {w->UpperLeftX + x, w->UpperLeftY + y};
  }
  void ClickInner(int x, int y) {
    const auto [sx, sy] = Inner(x, y);
    Click(sx, sy);
  }

  // The screen as the DAC shows it.
  std::vector<std::uint8_t> ScreenRgb() { return test_support::ScreenRgb(*vga_); }
  // A screen taken earlier against a reviewed PNG under tests/app/expected
  // (written instead with SEQDECK_UPDATE_SHOTS set).
  static void CompareRgb(const std::string& name, const std::vector<std::uint8_t>& rgb) {
    test_support::CompareWithReviewedPng(std::string(GUI_EXPECTED_DIR) + "/" + name + ".png", rgb);
  }
  const fs::path& C() const { return c_.path(); }
  std::string Current() {
    std::string dir;
    dos().GetCurrentDir(0, dir);
    return dir;
  }
  std::uint32_t PackedTime(const std::string& dos_path) {
    pc::SearchRec search;
    EXPECT_EQ(dos().FindFirst(dos_path, pc::kAttrAny, search), pc::kDosOk) << dos_path;
    return search.packed_time;
  }
  // A file's contents read through its DOS path; empty when it is missing.
  std::string ReadDos(const std::string& dos_path) {
    int error = 0;
    const std::string host = dos().HostPath(dos_path, error);
    return error ? std::string{} : ReadHostFile(host);
  }
  void WriteFile(const std::string& relative, const std::string& content) const { c_.WriteFile(relative, content); }

 protected:
  TempDir c_;
};

}  // namespace app_test
