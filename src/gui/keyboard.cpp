/*
 * Sends a key to one receiver and turns it into an edit call or a queued action. RouteKey picks
 * the receiver from the desktop state, and the first one that applies consumes the key even when
 * it does nothing with it. Field keys edit at once, while requester replies and shortcuts go
 * through PutSys. The shortcut table and the Alt hooks are installed from outside and start empty.
 */
#include "gui/keyboard.h"

#include <array>

#include "gui/desktop.h"
#include "gui/requester.h"
#include "gui/text_edit.h"
#include "pc/machine.h"
#include "shell/platform.h"

namespace gui {

bool DeskTopFreezed = true;

namespace {

AltKeyHooks alt_key_hooks;
const ShortCutType* shortcuts = nullptr;
std::size_t shortcut_count = 0;

constexpr std::uint8_t kShiftBits = 0x03;  // right and left Shift

// The editing keys without a character, by scan code.
struct ScanKeyType {
  std::uint8_t Scan;
  void (*Edit)();
};
constexpr std::array<ScanKeyType, 5> kScanKeys{{
    {71, &StringHome},
    {75, &StringLeft},
    {77, &StringRight},
    {79, &StringEnd},
    {83, &StringDelete},
}};

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kDigit0 = '0';
constexpr std::uint8_t kDigit9 = '9';

// Whether a job for the gadget waits on the system queue.
bool JobPending(const GadgetType* gadget) {
  if (!gadget) return false;
  // Interrupts stay off so that no interrupt routine changes the ring during the walk. It runs
  // from Front up to, but not including, Rear and wraps at MaxSysNodes; Front equal to Rear means
  // empty.
  pc::InterruptsOff off(shell::Pc().cpu());
  for (std::uint16_t i = SysQueue.Front; i != SysQueue.Rear; i = static_cast<std::uint16_t>((i + 1) % MaxSysNodes))
    if (SysNodeRing[i].Response == gadget) return true;
  return false;
}

void RequesterKey(const RequesterType& front, std::uint16_t code) {
  if (code != KEY_ENTER && code != KEY_ESC) return;
  // A reply already on its way closes this requester; a second one would
  // reach whatever lies below.
  if (JobPending(front.OK_Reply) || JobPending(front.Can_Reply)) return;
  GadgetType* reply = code == KEY_ENTER ? front.OK_Reply : front.Can_Reply;
  // With a reply gadget that is absent, inactive or without a procedure in UserData, the key has
  // no effect.
  if (!reply || !reply->UserData || (reply->Flags & GAD_INACTIVE)) return;
  PutSys(reply->UserData, reply, DAT_UNDEF);
}

void ShortCutKey(std::uint16_t code) {
  for (std::size_t i = 0; i < shortcut_count; ++i) {
    const ShortCutType& s = shortcuts[i];
    if (s.Key != code || (s.When && !s.When())) continue;
    // A matching entry without an action still ends the search, so it hides later entries for the
    // same key.
    if (s.Action) PutSys(s.Action, s.Gadget, DAT_UNDEF);
    return;
  }
}

}  // namespace

void SetShortCuts(const ShortCutType* table, std::size_t count) {
  shortcuts = table;
  // A null table counts as empty whatever the count says, so ShortCutKey does not index it.
  shortcut_count = table ? count : 0;
}

void SetAltKeyHooks(const AltKeyHooks& hooks) { alt_key_hooks = hooks; }

void OpenAccordAnalyzer() {
  if (alt_key_hooks.open_accord_analyzer) alt_key_hooks.open_accord_analyzer();
}

void OpenSysReq() {
  if (alt_key_hooks.open_sys_req) alt_key_hooks.open_sys_req();
}

bool ShiftPressed() {
  pc::Machine& machine = shell::Pc();
  pc::InterruptsOff off(machine.cpu());
  return (machine.bios().ShiftFlags() & kShiftBits) != 0;
}

void StringFieldKey(std::uint8_t scan, std::uint8_t character) {
  const GadgetType* field = DeskTop.InputChannel;
  if (!field || field->GadgetIDType != GADGET_STRING || !field->GadgetInfo) return;
  // Character 0 marks a key known by its scan code alone; scan codes not in kScanKeys are ignored.
  if (character == 0) {
    for (const ScanKeyType& k : kScanKeys)
      if (k.Scan == scan) k.Edit();
    return;
  }
  switch (character) {
    case kBackspace:
      StringBackSpace();
      return;
    case kTab:
      return;
    case KEY_ENTER:
      StringReturn();
      return;
    case KEY_ESC:
      EndCursor();
      return;
    default:
      break;
  }
  const auto* info = static_cast<const StringInfoType*>(field->GadgetInfo);
  // Integer fields take digits alone, so a minus sign or a space is dropped here.
  if ((info->Flags & STR_INTEGER) && (character < kDigit0 || character > kDigit9)) return;
  StringNormInsert(character);
}

void RouteKey(std::uint8_t scan, std::uint8_t character, std::uint16_t code) {
  if (DeskTop.InputChannel) {
    StringFieldKey(scan, character);
  } else if (const RequesterType* front = DeskTop.FirstRequester) {
    RequesterKey(*front, code);
  } else if (DeskTopFreezed) {
    ShortCutKey(code);
  }
}

void ResetKeyboardState() {
  DeskTopFreezed = true;
  alt_key_hooks = AltKeyHooks{};
  shortcuts = nullptr;
  shortcut_count = 0;
}

}  // namespace gui
