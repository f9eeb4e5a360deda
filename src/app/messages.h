// The texts and buttons of the message requesters: every message's heading
// and body paragraphs, the four buttons the messages share, the memory
// message's own OK, the start-up messages' text buttons, and the titles.
#pragma once

#include "drivers/abi/qtdr_gui.h"

namespace app {

// Headings (…Page1) and bodies (…Page2); ImpInPage has no heading.
extern PageType LanPage1, LanPage2;
extern PageType NotFoundPage1, NotFoundPage2;
extern PageType SyntaxPage1, SyntaxPage2;
extern PageType ReadPage1, ReadPage2;
extern PageType NoDriverPage1, NoDriverPage2;
extern PageType FormatError_Page1, FormatError_Page2;
extern PageType NoSongPage1, NoSongPage2;
extern PageType E_NoSongPage1, E_NoSongPage2;
extern PageType FileExPage1, FileExPage2;
extern PageType DiskFreePage1, DiskFreePage2;
extern PageType DelOrgFilePage1, DelOrgFilePage2;
extern PageType DelSurePage1, DelSurePage2;
extern PageType DelNotPage1, DelNotPage2;
extern PageType AddMaxPage1, AddMaxPage2;
extern PageType AddEqualPage1, AddEqualPage2;
extern PageType OrgEqualPage1, OrgEqualPage2;
extern PageType AddIvalidPage1, AddIvalidPage2;
extern PageType MemErrorPage1, MemErrorPage2;
extern PageType ExitPage1, ExitPage2;
extern PageType SubPage1, SubPage2;
extern PageType FromPage1, FromPage2;
extern PageType InstReadPage1, InstReadPage2;
extern PageType NoFreePage1, NoFreePage2;
extern PageType ImpSubPage1, ImpsubPage2;
extern PageType ImpFreePage1, ImpFreePage2;
extern PageType ImpInPage;

// The message buttons, 74 x 27; OpenInfoReq places them. Their callers set
// the action before opening.
extern GadgetType Gad_OK, Gad_Cancel, Gad_Yes, Gad_No;
// The memory message's OK: the shared one may sit in a message underneath.
extern GadgetType Gad_MemOK;
// Text buttons of the start-up messages, 100 x 21.
extern GadgetType NotFoundGadExit, NotFoundGadCfg, SyntaxErrorGad;

// Window titles.
extern TextType WT_Information;  // 123
extern TextType WT_ConfigError;  // 127
extern TextType WT_DiskError;    // 128
extern TextType WT_MemError;     // 129
extern TextType WT_FatalError;   // 130
extern TextType WT_Quit;         // 137

}  // namespace app
