// The shuffle requester: the song library (the directory whose songs shuffle
// play takes, chosen from its directory and drive list), auto-shuffle on or
// off and its idle minutes, and Begin, which starts shuffle play there.
// Reading a directory is the file requester's step-wise scan behind its
// progress box, showing only the directories.
#pragma once

#include <cstdint>

#include "app/dir_scan.h"
#include "drivers/abi/qtdr_gui.h"
#include "gui/gadget.h"

namespace app {

// The shuffle requester is on screen (the file requester has its own).
extern bool ShuffReqOpen;
// The lists the requester shows, and those being read.
extern ScanLists ShuffLists;
extern ScanLists ShuffTempLists;

extern gui::StringInfoType AutoStringGadInfo;
extern GadgetType ShuffArrowDown;
extern GadgetType ShuffArrowUp;
extern GadgetType ShuffReqGad;
extern GadgetType ShuffPropGad;
extern GadgetType AutoString;
extern GadgetType CheckGad;
extern GadgetType BeginShuffle;
extern GadgetType ExitShuffle;
extern GadgetType PerBarShuffGad;

void OpenShuffleRequester();
void Read_DirShuffle();
void Change_ShuffleDir();
// The double-click's work on one entry of the list (a drive or a directory).
void Change_ShuffleDirTo(const shell::Select_List* entry);
void ReturnStrShuffle();
void StartShuffle();
void Cancel_Shuffle();
// The check box's action: auto-shuffle follows its state.
void CheckAutoShuffle();

// The status picture (bitmap 24 at 7, 0 of the top bar) shows frame
// `column` of its strip: 0, 4, 8 and 12 are the shuffle animation.
void DrawShuffleFrame(std::uint8_t column);

// The requester's records and state back at their start values (tests).
void ResetShuffleReqState();

}  // namespace app
