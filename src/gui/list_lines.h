// The line procedures the toolkit provides for list and chooser entries:
// a plain name (choosers), the file requester's lines with their icons
// (files, folders, the parent folder, drives, the separator) in both name
// modes, and the song configuration lines with their marker letters.
// A file line shows the DOS name too while the file requester's
// FileReqType (app/dir_scan.h) is not 0.
#pragma once

#include "gui/gadget.h"
#include "shell/select_list.h"

namespace gui {

// Draws one entry's line contents at (x, y).
using LineProcType = void (*)(int x, int y, GadgetType* gadget, shell::Select_List* entry);

// The icons of the file requester's lines: 32 x 12 masked pictures of the
// FileGFX bitmap, image rows 0..11 and mask rows 12..23, by byte column.
constexpr int kIconRows = 12;
constexpr int kIconMaskRow = 12;
constexpr std::uint8_t kIconFile = 0;
constexpr std::uint8_t kIconFolder = 8;
constexpr std::uint8_t kIconDisk = 16;
constexpr std::uint8_t kIconFloppy = 24;
constexpr std::uint8_t kIconParent = 32;
// A selected entry's icon sits this many byte columns further right.
constexpr std::uint8_t kIconSelectedShift = 4;

// Texts whose first characters mark a song configuration's contents.
constexpr std::uint16_t kCfgMarkerTexts[3] = {208, 209, 210};

void PrintSimpleLine(int x, int y, GadgetType* gadget, shell::Select_List* entry);
void PrintLine(int x, int y, GadgetType* gadget, shell::Select_List* entry);
void PrintLineCfg(int x, int y, GadgetType* gadget, shell::Select_List* entry);

}  // namespace gui
