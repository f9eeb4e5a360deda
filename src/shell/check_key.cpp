#include "shell/check_key.h"

#include "app/main_desktop.h"
#include "gui/mouse.h"
#include "playback/shuffle.h"
#include "shell/platform.h"

namespace shell {

namespace {
constexpr std::uint16_t kAltX = 0x2D00;
}

std::uint16_t KeyCodeOf(std::uint8_t scan, std::uint8_t character) {
  const std::uint8_t c = AsciiToAnsi(character);
  return c != 0 ? c : static_cast<std::uint16_t>(scan << 8);
}

bool CheckKey() {
  pc::KeyCode key;
  {
    pc::InterruptsOff off(Pc().cpu());
    if (!Pc().bios().ReadKey(key)) return false;
  }
  HandleKey(key.scan, key.character);
  return true;
}

void HandleKey(std::uint8_t scan, std::uint8_t character) {
  const std::uint16_t code = KeyCodeOf(scan, character);
  if (code == kAltX) {
    app::EndPrg();
    return;
  }
  if (gui::MouseHold || gui::Busy) return;
  // Any key ends shuffle play and restarts the auto-shuffle countdown. (The
  // status picture is redrawn once the desktop draws one.)
  if (playback::Shuffling) playback::EndShuffle();
  {
    pc::InterruptsOff off(Pc().cpu());
    gui::C_AutoShuffleTime = 0;
  }
}

}  // namespace shell
