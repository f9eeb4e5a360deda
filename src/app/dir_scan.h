// The step-wise directory scan shared by the file requester and shuffle
// play: directories and songs of the current directory into sorted lists,
// one entry per call so that the main loop stays live. Every MIDI file is
// opened and its song name read from its first track.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/select_list.h"

namespace app {

extern std::uint16_t Entries;
extern std::uint16_t AcEntries;
extern bool Cont;
extern std::uint16_t Num_Files;
extern std::uint16_t Num_Dirs;
extern std::uint16_t DosErr;
// 1 while DOS names are shown (files sort by DOS name then), else 0.
extern std::uint8_t FileReqType;

struct ScanLists {
  shell::Select_List* files = nullptr;
  shell::Select_List* dirs = nullptr;
  shell::Select_List* last_dir = nullptr;  // the directory list's tail while scanning, then its last directory
};

// Entries of the current directory matching `pattern` with any attribute;
// DosErr keeps the code that ended the count (18 = no more files).
std::uint16_t Get_Num_Entries(std::string_view pattern = "*.*");
void CreateList(ScanLists& lists);
void SearchDir(ScanLists& lists);
void ContSearch(ScanLists& lists);
// A complete scan: the shared drive list takes the place of the directory
// list's tail and `last_dir` becomes the last directory, or the head when
// there is none; Num_Dirs counts the separator and the drives too.
void AttachDriveList(ScanLists& lists, shell::Select_List* drives);
// Frees the lists, never the drive list hanging after them.
void Dispose_Dir(ScanLists& lists);

// Whether a directory entry is a playable song, and its display name (the
// first track's name, else the DOS name in lower case).
bool RecognizeSong(std::string_view dos_name, std::string& display_name);
// The scan's counters and flags back at their start values (tests).
void ResetDirScanState();

// First letter of each word upper case, the rest lower; a word begins at
// the start and after a blank or a dot.
std::string CapitalizeWords(std::string_view text);

}  // namespace app
