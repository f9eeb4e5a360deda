#include "shell/check_key.h"

#include <array>

#include "app/main_desktop.h"
#include "gui/keyboard.h"
#include "gui/mouse.h"
#include "shell/platform.h"

namespace shell {

namespace {

// Keys that act at once in every state, before anything else sees them.
struct AltKeyType {
  std::uint16_t Code;
  void (*Action)();
};
constexpr std::array<AltKeyType, 3> kAltKeys{{
    {0x2D00, &app::EndPrg},                // Alt-X
    {0x7000, &gui::OpenAccordAnalyzer},  // Alt-F9
    {0x7100, &gui::OpenSysReq},          // Alt-F10
}};

std::uint16_t CodeOfTranslated(std::uint8_t scan, std::uint8_t c) {
  return c != 0 ? c : static_cast<std::uint16_t>(scan << 8);
}

}  // namespace

std::uint16_t KeyCodeOf(std::uint8_t scan, std::uint8_t character) { return CodeOfTranslated(scan, AsciiToAnsi(character)); }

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
  // The field and the code both take the translated character.
  character = AsciiToAnsi(character);
  const std::uint16_t code = CodeOfTranslated(scan, character);
  for (const AltKeyType& alt : kAltKeys) {
    if (alt.Code != code) continue;
    alt.Action();
    return;
  }
  if (gui::MouseHold || gui::Busy) return;
  app::EndShufflePlay();
  {
    pc::InterruptsOff off(Pc().cpu());
    gui::C_AutoShuffleTime = 0;
  }
  gui::RouteKey(scan, character, code);
}

}  // namespace shell
