/*
 * Draws the contents of one list entry as text, with an icon or marker letters where its kind has
 * them. PrintLine chooses the layout from PType, PrintSimpleLine writes the bare name, and
 * PrintLineCfg puts the markers in a column before it. Each takes its widths from the gadget and
 * draws nothing for a null entry.
 */
#include "gui/list_lines.h"

#include <algorithm>
#include <string>

#include "app/dir_scan.h"
#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/gfx.h"
#include "gui/popup_chooser.h"
#include "gui/select_list_gadget.h"

namespace gui {
namespace {

using shell::Select_List;

constexpr std::uint8_t kLineFont = 1;
constexpr std::uint8_t kLinePen = 0;

void Write(int x, int y, int width, std::string_view text) {
  // A narrow gadget can make the width negative; without the clamp the cast would turn -4 into
  // 65532.
  WriteString(x, y, static_cast<std::uint16_t>(std::max(0, width)), kLinePen, text, kLineFont);
}

void Icon(int x, int y, std::uint8_t column) {
  SetSprite(x, y, 3, kIconRows, 0, kIconMaskRow, column, column,
            static_cast<std::uint8_t>(GfxBitmaps[GFX_FileGFX].bmp_wide), GFX_Lib[GFX_FileGFX]);
}

std::uint8_t Selectable(std::uint8_t column, const Select_List& entry) {
  // A selected folder moves from column 8 to 8 + 4 = 12.
  return entry.Activ ? static_cast<std::uint8_t>(column + kIconSelectedShift) : column;
}

// By the drive's DOS name; an entry without one (a chooser's own drive
// entries) by its name.
bool IsFloppy(const Select_List& entry) {
  const std::string d = entry.DosName.empty() ? entry.LongNameText() : entry.DosName;
  return d.size() >= 2 && d[1] == ':' && (d[0] == 'A' || d[0] == 'B' || d[0] == 'a' || d[0] == 'b');
}

// Select lists carry their own font height; other gadgets, or one without its info record, fall
// back to the line font's.
int ListFontHeigh(const GadgetType& g) {
  if (g.GadgetIDType != GADGET_SELECT || !g.GadgetInfo) return FontHeigh(kLineFont);
  return static_cast<const SelInfoType*>(g.GadgetInfo)->FontHeigh;
}

}  // namespace

void PrintSimpleLine(int x, int y, GadgetType* gadget, Select_List* entry) {
  if (!entry) return;
  int limit = gadget->Wide;
  if (gadget->GadgetIDType == GADGET_MULTI && gadget->GadgetInfo) {
    // The picture of a multi gadget takes GFXWide pixels of its width, so the text gets what is
    // left.
    limit -= static_cast<const MultiInfoType*>(gadget->GadgetInfo)->GFXWide;
  }
  Write(x, y, limit, entry->LongNameText());
}

void PrintLine(int x, int y, GadgetType* gadget, Select_List* entry) {
  if (!entry) return;
  const int w = gadget->Wide;
  const std::string name = entry->LongNameText();
  switch (entry->PType) {
    case shell::PTYPE_SPLIT: HoriDrawLine(x + 2, y + ListFontHeigh(*gadget) / 2, w - 4, 0, F_REPLACE); break;
    case shell::PTYPE_DRIVE:
      Icon(x + 2, y + 2, Selectable(IsFloppy(*entry) ? kIconFloppy : kIconDisk, *entry));
      Write(x + 32, y, w - 34, name);
      break;
    case shell::PTYPE_DIR:
      if (name == "..") {
        // The parent entry is an icon alone and has no selected form.
        Icon(x + 2, y + 1, kIconParent);
      } else {
        Icon(x + 2, y, Selectable(kIconFolder, *entry));
        Write(x + 32, y, w - 34, name);
      }
      break;
    case shell::PTYPE_FILE: {
      Icon(x + 2, y, Selectable(kIconFile, *entry));
      if (app::FileReqType != 0) {
        const std::string& dos = entry->DosName;
        // The part before the first dot is shown; without a dot, find gives npos and substr keeps
        // the whole name.
        Write(x + 27, y, 100, std::string_view(dos).substr(0, dos.find('.')));
        Write(x + 77, y, 6, "-");
        Write(x + 83, y, w - 85, name);
      } else {
        Write(x + 27, y, w - 29, name);
      }
      break;
    }
    default: Write(x + 2, y, w - 4, name); break;
  }
}

void PrintLineCfg(int x, int y, GadgetType* gadget, Select_List* entry) {
  if (!entry) return;
  constexpr std::uint16_t kMarkerBits[3] = {1u << 0, 1u << 4, 1u << 5};
  // The stored parts' letters, a blank between two: at most five characters.
  std::string marker;
  for (int i = 0; i < 3; ++i) {
    // Data 0x21 has bits 0 and 5 set and gives the first letters of texts 208 and 210 with a blank
    // between them.
    if (!(entry->Data & kMarkerBits[i])) continue;
    const std::string_view text = TextLookup ? TextLookup(kCfgMarkerTexts[i]) : std::string_view();
    if (text.empty() || text.front() == 0) continue;
    if (!marker.empty()) marker += ' ';
    marker += text.front();
  }
  Write(x + 2, y, 35, marker);
  Write(x + 37, y, gadget->Wide - 39, entry->LongNameText());
}

}  // namespace gui
