#include "app/dialogs.h"

#include "shell/program_flags.h"

namespace app {

GadgetType Gad_OK{};
PageType MemErrorPage1{nullptr, 0};
PageType MemErrorPage2{nullptr, 0};
TextType WT_MemError{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 129};
InfoReqCall LastInfoReq;

void OpenInfoReq(PageType* Heading, PageType* Body, GadgetType* First, GadgetType* Second, TextType* Title) {
  LastInfoReq = InfoReqCall{Heading, Body, First, Second, Title, LastInfoReq.Count + 1};
}

void CloseMemError() {}

void OpenMemError() {
  Gad_OK.UserData = CloseMemError;
  OpenInfoReq(&MemErrorPage1, &MemErrorPage2, &Gad_OK, nullptr, &WT_MemError);
}

void InfoReq() {
  // Opening the information requester is what marks the settings for saving.
  shell::DoWriteCfg = true;
}

void HandleConfigError() {}

void FatalError(int ErrorNumber) { (void)ErrorNumber; }

PageType FormatError_Page2b{nullptr, 338};
PageType FormatError_Page1{nullptr, 336};
PageType FormatError_Page2{&FormatError_Page2b, 337};
TextType WT_Information{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 123};

void ShowFormatError(std::uint8_t /*error*/) {
  OpenInfoReq(&FormatError_Page1, &FormatError_Page2, &Gad_OK, nullptr, &WT_Information);
}

}  // namespace app
