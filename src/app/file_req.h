// The file requester: the current directory read step by step behind a
// progress box that can be cancelled, then the songs (by song name or DOS
// name), directories and drives in two lists; loading the chosen song, or
// exporting the loaded one under a name and SMF format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/dir_scan.h"
#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {
struct RequesterType;
}

namespace app {

enum FileReqModeType : std::uint8_t { Load = 0, Exp = 1 };

extern bool FileReqOpen;
// Whether the requester loads or exports; the name mode is FileReqType.
extern FileReqModeType FileReqMode;
extern ScanLists FileLists;  // FileList, DirList, LastDir
extern ScanLists TempLists;  // TempFileList, TempDirList, TempLastDir
// The export format chosen, kept until the program ends.
extern int ExportFormat;

extern GadgetType FileReqGad, DirReqGad;
extern GadgetType FileLoadGad, FileExportGad, CancelLoadGad, NameGad, PerBarGad;
extern GadgetType ExportString, Export_Format;

void SetFileReqType(FileReqModeType mode);
void OpenFileRequester(GadgetProcType action);
void Read_Dir();
void OpenTheRequester();
void OK_File();
void Cancel_File();
void Change_Dir();
void ShowName();
void ExportFile();
void Dir_Break();
// The lists' arrows and sliders.
void FileListUp();
void FileListDown();
void MoveFileList();
void DirListUp();
void DirListDown();
void MoveDirList();
// One step of the scan (queued on the system queue).
void ScanStep();

// The file requester and the progress box, while they are open.
gui::RequesterType* FileRequester();
gui::RequesterType* ProgressBox();

// The proposed export name: the song name's first 8 characters, blank
// , . : \ / as "_", lower case.
std::string ProposedExportName(std::string_view song_name);
// A typed name made safe: the same replacements plus what DOS forbids in
// a name; at most 8 characters.
std::string CleanExportName(std::string_view typed);

// The song-reading and song-writing box, and its bar (the stream layer's
// progress routine while it is open).
void OpenReadingBox(std::uint16_t title, const std::string& music_name);
// The song reader's box (title 194).
void OpenSongReadingBox(const std::string& music_name);
void CloseReadingBox();

void ResetFileReqState();

}  // namespace app
