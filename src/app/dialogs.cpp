#include "app/dialogs.h"

#include "app/install.h"
#include "gui/requester.h"
#include "shell/program_flags.h"
#include "shell/vq_cfg.h"

namespace app {

GadgetType Gad_OK{};
GadgetType Gad_Cancel{};
GadgetType NotFoundGadExit{};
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

void HandleConfigError() {
  if (shell::ConfigError == shell::SMF_Install) OpenInstallReq();
}

void FatalError(int ErrorNumber) { (void)ErrorNumber; }

void OpenTheConfigReq() { gui::CloseRequester(); }

DiskErrorCall LastDiskError;

void DiskError(GadgetProcType cancel, GadgetProcType retry, int ErrorNumber) {
  LastDiskError = DiskErrorCall{cancel, retry, ErrorNumber, LastDiskError.Count + 1};
}

}  // namespace app
