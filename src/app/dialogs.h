// The dialog requesters: the message requester and its callers (the exit
// question, the start-up configuration messages, the memory message), the
// information requester, the disk error requester, the fatal-error window
// and the system requester.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {
struct RequesterType;
}

namespace app {

// Opens a message: the heading (may be nil) in the large font, the body
// word-wrapped under it, one button or two (the second the OK reply, the
// first the cancel reply). Nothing is drawn when it cannot open.
void OpenInfoReq(PageType* Heading, PageType* Body, GadgetType* First, GadgetType* Second, TextType* Title);
// The requester the last OpenInfoReq opened, or null when it could not.
gui::RequesterType* LastMessage();
// A button action that only closes the message it belongs to.
void CloseMessage();

void OpenExitReq();

// The information requester (help button, F1); StartUpInfoReq is the one
// shown at start-up, which also closes itself after 240 time slices.
void InfoReq();
void StartUpInfoReq();
void CloseInfoReq();
void CloseInfoReqTimed(gui::MsgPtrType msg);
constexpr std::int32_t kInfoReqSlices = 240;
// Whether the information requester is open.
bool InfoReqShown();

// The message for ConfigError after the desktop opened.
void HandleConfigError();
// The configure buttons of the start-up messages.
void OpenTheConfigReq();

// The error table of run-time and DOS error numbers; 0 when a number has
// no text of its own.
std::uint16_t ErrorTextNumber(int error);
// What the disk error requester says for a number.
std::string DiskErrorText(int error);

// Retry and Cancel; each action closes the requester first. Enter = Retry.
void DiskError(GadgetProcType cancel, GadgetProcType retry, int error);
extern GadgetType DE_RetryGad, DE_CancelGad, DE_OKGad;

void FatalError(int ErrorNumber);

// The memory message, as the main loop opens it for a memory error.
void OpenMemError();
void CloseMemError();

// A song file the reader could not use.
void ShowFormatError(std::uint8_t error);

// Alt-F10.
void OpenSysReq();

// What the dialogs open of other screens: the configuration requester
// (its selectors prepared first) and the install requester. Null entries
// open nothing.
struct DialogHooks {
  void (*init_config_radio)() = nullptr;
  void (*config_req)() = nullptr;
  void (*install_req)() = nullptr;
};
void SetDialogHooks(const DialogHooks& hooks);

// The dialogs' marks back at their start values (tests).
void ResetDialogState();

}  // namespace app
