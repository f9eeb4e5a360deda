#include "gui/requester.h"

#include <new>

#include "gui/desktop.h"
#include "gui/gadget_calls.h"
#include "gui/mouse.h"
#include "gui/window.h"
#include "shell/platform.h"
#include "song/song.h"

namespace gui {
namespace {

constexpr int kWinStatBits = 32;

void ClosePopup() {
  if (GadgetLayer().close_popup) GadgetLayer().close_popup();
}

void SetFreeze(bool on) {
  if (DeskTopHooks().set_freeze) DeskTopHooks().set_freeze(on);
}

// Takes the focus from the desktop and every active window. Windows beyond
// the 31 that WinStat can record keep theirs, so none is left inactive for
// good.
std::uint32_t TakeFocus() {
  std::uint32_t stat = 0;
  if (DeskTop.Flags & DT_ACTIVE) {
    DeskTop.Flags &= static_cast<std::uint16_t>(~DT_ACTIVE);
    stat |= 1;
  }
  int bit = 1;
  for (WindowType* w = DeskTop.FirstWindow; w && bit < kWinStatBits; w = w->Next, ++bit) {
    if (w->Flags & WIN_ACTIVE) {
      stat |= 1u << bit;
      DeactivateWindow(*w);
    }
  }
  return stat;
}

void GiveFocusBack(std::uint32_t stat) {
  if (stat & 1) DeskTop.Flags |= DT_ACTIVE;
  for (WindowType* w = DeskTop.FirstWindow; w; w = w->Next) {
    stat >>= 1;
    if (stat & 1) ActivateWindow(*w);
  }
}

void Unlink(RequesterType* r) {
  DeskTop.FirstRequester = r->Prev;
  r->~RequesterType();
  shell::Pc().heap().Free(r);
}

}  // namespace

RequesterPtrType OpenRequester(int X, int Y, int Wide, int High, GadgetType* Gadgets, void* Text, GFX_Type* Pattern,
                               GFXLayerType* GFXLayer, std::uint8_t Font, GadgetType* OK_Reply, GadgetType* Can_Reply) {
  MakeBusy();
  ClosePopup();
  // The real allocations decide, not an estimate of free memory: a requester
  // whose window could not open is taken back completely.
  void* block = shell::Pc().heap().Allocate(sizeof(RequesterType));
  if (!block) {
    song::SMF_MemError = true;
    MakeNotBusy();
    return nullptr;
  }
  auto* r = new (block) RequesterType{};
  r->WinStat = TakeFocus();
  const bool first = DeskTop.FirstRequester == nullptr;
  if (first) {
    // Before linking: the keyboard display is not cleared while a requester
    // is open.
    if (DeskTopHooks().clear_klaver) DeskTopHooks().clear_klaver();
    SetFreeze(true);
  }
  r->OK_Reply = OK_Reply;
  r->Can_Reply = Can_Reply;
  r->Prev = DeskTop.FirstRequester;
  DeskTop.FirstRequester = r;
  r->Window = OpenWindow(X, Y, Wide, High, WIN_REQWIN, Gadgets, Text, Pattern, GFXLayer, Font);
  if (!r->Window) {
    const std::uint32_t stat = r->WinStat;
    Unlink(r);
    GiveFocusBack(stat);
    if (first) SetFreeze(false);
    MakeNotBusy();
    return nullptr;
  }
  MakeNotBusy();
  return r;
}

void CloseRequester() {
  RequesterType* r = DeskTop.FirstRequester;
  if (!r) return;
  MakeBusy();
  ClosePopup();
  CloseWindow(r->Window);
  GiveFocusBack(r->WinStat);
  Unlink(r);
  if (!DeskTop.FirstRequester) SetFreeze(false);
  MakeNotBusy();
}

}  // namespace gui
