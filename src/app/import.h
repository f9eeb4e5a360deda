// Importing songs: every MIDI file in the root of a floppy drive copied into
// a new numbered song directory below the program directory (SONGS001,
// SONGS002, ...), which then becomes the current song directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drivers/abi/qtdr_gui.h"
#include "gui/gadget.h"
#include "gui/popup_chooser.h"
#include "shell/select_list.h"

namespace app {

constexpr std::size_t kImportNameChars = 8;
// The insert-disk line with the drive's letter in front is built from a
// copy of text 363 and shown under this number, which no language file
// uses, so the text table itself stays as loaded.
constexpr std::uint16_t kInsertDiskLine = 1000;

// The drive chooser's entries; only the floppy drives the machine has are
// offered, and the choice stays from one opening to the next.
extern shell::Select_List DiskDriveA;
extern shell::Select_List DiskDriveB;
extern gui::MultiInfoType ImportDrivesInfo;

extern gui::StringInfoType IMP_StringInfo;
extern GadgetType IMP_Drives;
extern GadgetType IMP_String;
extern GadgetType BeginImport;
extern GadgetType CancelImport;
extern GadgetType ImportBreakGad;

// The directory being imported into (a valid DOS name) and the files found.
extern std::string ImportName;
extern std::vector<std::string> ImportFiles;

// "SONGSnnn" one above the highest numbered song directory; past SONGS999
// the lowest free number; empty when every number is taken.
std::string ProposeImportName();
// A DOS name of one to eight characters without an extension: nothing else
// may become a directory below the program directory.
bool ValidImportName(std::string_view name);
// The chosen drive's letter, 0 when the machine has no floppy drive.
char ImportDriveLetter();

void OpenImportRequester();
void StartImport();
void ContinueImport();
void Remove_ImportDir();

// The import's records and state back at their start values (tests).
void ResetImportState();

}  // namespace app
