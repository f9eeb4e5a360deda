// The dialog requesters that start-up, shutdown and the main loop call:
// the information requester, the start-up configuration messages, the
// fatal-error window and the memory message.
//
// To be completed with the dialog requesters: until the desktop toolkit can
// draw them, these open nothing on the screen. What they decide beyond the
// screen (InfoReq marking the configuration for writing) is done here.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"

namespace app {

extern GadgetType Gad_OK;
extern PageType MemErrorPage1;
extern PageType MemErrorPage2;
extern TextType WT_MemError;

// The last message OpenInfoReq was asked to show (nothing is drawn yet).
struct InfoReqCall {
  PageType* Heading = nullptr;
  PageType* Body = nullptr;
  GadgetType* First = nullptr;
  GadgetType* Second = nullptr;
  TextType* Title = nullptr;
  int Count = 0;
};
extern InfoReqCall LastInfoReq;

void OpenInfoReq(PageType* Heading, PageType* Body, GadgetType* First, GadgetType* Second, TextType* Title);
void CloseMemError();
// The memory message, as the message queue opens it for a memory error.
void OpenMemError();
void InfoReq();
void HandleConfigError();
void FatalError(int ErrorNumber);

// A song file the reader could not use.
extern PageType FormatError_Page1, FormatError_Page2;
void ShowFormatError(std::uint8_t error);

}  // namespace app
