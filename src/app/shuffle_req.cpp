/*
 * Runs the choice of a directory for shuffle play, from reading it to starting or leaving.
 * OpenShuffleRequester starts Read_DirShuffle, which opens a progress box and scans into
 * ShuffTempLists; ShuffScanStep then puts itself back in the message queue until the scan ends.
 * FinishReading moves the result to ShuffLists and queues the opening, or the redrawing, of the
 * requester itself. Choosing an entry changes the directory and goes through the same reading
 * again, while the old lists stay in place until the new ones are complete. The scan reports
 * through the shared DosErr, Cont, Entries and Num_Dirs.
 */
#include "app/shuffle_req.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/dialogs.h"
#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget_draw.h"
#include "gui/keyboard.h"
#include "gui/gfx.h"
#include "gui/layers.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "gui/per_bar.h"
#include "gui/list_lines.h"
#include "gui/select_list_gadget.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "pc/dos_error.h"
#include "playback/shuffle.h"
#include "playback/transport.h"
#include "shell/language.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"

namespace app {

bool ShuffReqOpen = false;
ScanLists ShuffLists;
ScanLists ShuffTempLists;
gui::StringInfoType AutoStringGadInfo{};

namespace {

constexpr std::uint8_t kBack = 10;
// The tick runs at 80 Hz, and 80 x 60 = 4800. Twenty minutes make 96000 ticks, more than 16 bits
// can hold.
constexpr std::int32_t kTicksPerMinute = 4800;
constexpr int kMaxMinutes = 20;
constexpr int kPathY = 10;
constexpr int kPathRight = 13 + 195;
// The reading box's bar.
constexpr int kBarX = 30;
constexpr int kBarY = 92;
constexpr int kBarWide = 144;
constexpr int kBarHigh = 18;

gui::RequesterType* shuffle_requester = nullptr;
gui::RequesterType* reading_box = nullptr;
bool reading_break = false;
// Where a cancelled reading goes back to. It has to be stored before each change of directory.
std::string previous_dir;
// The number of list entries, copied from Num_Dirs once the drives have been attached.
std::uint16_t shuff_num_dirs = 0;

TextType WT_Shuffle{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 126};
TextType WT_Reading{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 132};
TextType BeginFace{nullptr, 37, 7, 0, ALIGN_CENTER, 1, 150};
TextType ExitFace{nullptr, 37, 7, 0, ALIGN_CENTER, 1, 151};
TextType CancelFace{nullptr, 37, 7, 0, ALIGN_CENTER, 1, 154};

// The requester's decoration.
FillBoxType PathBox{13, 10, 195, 15, kBack};
Col3RectType PathFrame{12, 9, 197, 17, 1, 10, 15};
TextType PathLabel{nullptr, 17, 11, 0, ALIGN_LEFT, 1, 198};
FillBoxType ListBox{13, 30, 194, 118, kBack};
Col3RectType ListFrame{12, 29, 196, 120, 1, 10, 15};
TextType ListLabel{nullptr, 20, 34, 0, ALIGN_LEFT, 1, 199};
FillBoxType AutoBox{13, 154, 195, 27, kBack};
Col3RectType AutoFrame{12, 153, 197, 29, 1, 10, 15};
TextType AutoLabel{nullptr, 48, 160, 0, ALIGN_LEFT, 1, 200};
// The X of 0 is replaced when the requester opens, as it depends on the width of text 200 in the
// current language.
TextType MinutesLabel{nullptr, 0, 160, 0, ALIGN_LEFT, 1, 201};
VertLineType LineDark{222, 4, 190, 1};
VertLineType LineLight{223, 4, 190, 15};
// The picture of the decoration: the letter logo, masked.
MaskGFX_Type Logo{gui::GFX_Quor_Q, 235, 130, 9, 53, 0, 0, 10, 0, 20};

// Each layer names the one defined just above it, so the chain is written from its tail to its
// head, Shuffle_GFX. A box must come before its frame and labels in the chain, or its fill would
// cover them.
GFXLayerType L_Logo{nullptr, LAYER_MASKGFX, &Logo};
GFXLayerType L_LineLight{&L_Logo, LAYER_VERTLINE, &LineLight};
GFXLayerType L_LineDark{&L_LineLight, LAYER_VERTLINE, &LineDark};
GFXLayerType L_MinutesLabel{&L_LineDark, LAYER_TXT, &MinutesLabel};
GFXLayerType L_AutoLabel{&L_MinutesLabel, LAYER_TXT, &AutoLabel};
GFXLayerType L_AutoFrame{&L_AutoLabel, LAYER_COL3RECT, &AutoFrame};
GFXLayerType L_AutoBox{&L_AutoFrame, LAYER_FILLBOX, &AutoBox};
GFXLayerType L_ListLabel{&L_AutoBox, LAYER_TXT, &ListLabel};
GFXLayerType L_ListFrame{&L_ListLabel, LAYER_COL3RECT, &ListFrame};
GFXLayerType L_ListBox{&L_ListFrame, LAYER_FILLBOX, &ListBox};
GFXLayerType L_PathLabel{&L_ListBox, LAYER_TXT, &PathLabel};
GFXLayerType L_PathFrame{&L_PathLabel, LAYER_COL3RECT, &PathFrame};
GFXLayerType Shuffle_GFX{&L_PathFrame, LAYER_FILLBOX, &PathBox};

// The reading box: what is read, where, and how far.
FillBoxType ReadBox{12, 8, 180, 70, kBack};
Col3RectType ReadFrame{11, 7, 182, 72, 1, 10, 15};
TextType ReadLine1{nullptr, 17, 13, 0, ALIGN_LEFT, 1, 192};
TextType ReadLine2{nullptr, 17, 26, 0, ALIGN_LEFT, 1, 193};
FillBoxType BarBox{12, 86, 180, 30, kBack};
Col3RectType BarBoxFrame{11, 85, 182, 32, 1, 10, 15};
RectType BarFrame{kBarX, kBarY, kBarWide, kBarHigh, 0};

GFXLayerType L_BarFrame{nullptr, LAYER_RECT, &BarFrame};
GFXLayerType L_BarBoxFrame{&L_BarFrame, LAYER_COL3RECT, &BarBoxFrame};
GFXLayerType L_BarBox{&L_BarBoxFrame, LAYER_FILLBOX, &BarBox};
GFXLayerType L_ReadLine2{&L_BarBox, LAYER_TXT, &ReadLine2};
GFXLayerType L_ReadLine1{&L_ReadLine2, LAYER_TXT, &ReadLine1};
GFXLayerType L_ReadFrame{&L_ReadLine1, LAYER_COL3RECT, &ReadFrame};
GFXLayerType Reading_GFX{&L_ReadFrame, LAYER_FILLBOX, &ReadBox};

constexpr RenderType kButtonUp{gui::GFX_Buttons, 20, 0, 40};
constexpr RenderType kButtonDown{gui::GFX_Buttons, 30, 0, 40};
constexpr RenderType kUpArrow{gui::GFX_Arrows, 0, 0, 6};
constexpr RenderType kUpArrowPressed{gui::GFX_Arrows, 2, 0, 6};
constexpr RenderType kDownArrow{gui::GFX_Arrows, 0, 15, 6};
constexpr RenderType kDownArrowPressed{gui::GFX_Arrows, 2, 15, 6};
constexpr RenderType kCheckOff{gui::GFX_ChkMark, 9, 0, 16};
constexpr RenderType kCheckOn{gui::GFX_ChkMark, 6, 0, 16};

gui::SelInfoType ShuffListInfo{};
gui::PropInfoType ShuffPropInfo{gui::PROP_VERT, 0, 0, 0, 8, 7, 4, 3, 0, 0, 0, 0};

// A gadget's action takes no argument, so these three routines supply the list that the arrows and
// the slider belong to.
void ShuffListUp() { gui::SelListUp(&ShuffReqGad); }
void ShuffListDown() { gui::SelListDown(&ShuffReqGad); }
void MoveShuffList() { gui::MoveSelList(&ShuffReqGad); }

// The list record at the first directory, with the separator and the
// drives after the directories, nothing chosen.
void PointListAtDirectories() {
  ShuffListInfo.Entries = shuff_num_dirs;
  ShuffListInfo.Pos = 0;
  ShuffListInfo.PageSize = 7;
  ShuffListInfo.FontHeigh = 13;
  ShuffListInfo.BackCol = 15;
  ShuffListInfo.SelCol = 11;
  ShuffListInfo.UnSelCol = 15;
  // The first node of dirs is a head that is not shown; the entries begin at its Next.
  ShuffListInfo.List = ShuffLists.dirs ? ShuffLists.dirs->Next : nullptr;
  ShuffListInfo.PropControl = &ShuffPropGad;
  // The previous selection is forgotten too, since its address may belong to a list that has been
  // disposed of.
  ShuffListInfo.PrevSelLine = gui::kNoSelLine;
  ShuffListInfo.PrevSelAdr = nullptr;
  ShuffListInfo.SelLine = gui::kNoSelLine;
  ShuffListInfo.SelAdr = nullptr;
  ShuffListInfo.LineProc = &gui::PrintLine;
  ShuffPropInfo.Pot = 0;
}

// The desktop's shortcut keys pause while the requester or its reading
// box is open.
void SetDeskTopFreezed(bool on) { gui::DeskTopFreezed = on; }

// Works on its own copy, so PathString keeps its case and only the text shown is lowered.
std::string Lower(std::string text) {
  shell::LowerCasePString(text);
  return text;
}

void CloseReadingBox() {
  // The disk error requester may lie over the box; both go.
  while (reading_box && gui::DeskTop.FirstRequester && gui::DeskTop.FirstRequester != reading_box) {
    // CloseRequester takes the front requester, so whatever covers the box has to go before the
    // box itself can be closed.
    gui::CloseRequester();
  }
  if (reading_box && gui::DeskTop.FirstRequester == reading_box) gui::CloseRequester();
  reading_box = nullptr;
}

void DrawReadingBar() {
  if (!reading_box || !reading_box->Window) return;
  const gui::WindowType& w = *reading_box->Window;
  // The bar's place is relative to the window: a corner at 204, 70 puts it at 234, 162.
  gui::DrawPerBar(w.UpperLeftX + kBarX, w.UpperLeftY + kBarY, kBarWide, kBarHigh, Entries, AcEntries);
}

// The drive entries are shared by successive lists and outlast them, so a mark from an earlier
// choice would still be there in the next list.
void MarkDrivesUnselected() {
  for (shell::Select_List* d = shell::DriveList; d; d = d->Next) {
    if (d->PType == shell::PTYPE_DRIVE) d->Activ = false;
  }
}

void DrawPath() {
  gui::WindowType* w = shuffle_requester ? shuffle_requester->Window : nullptr;
  if (!w) return;
  // The path starts after the label and takes what is left of the box. A text 40 pixels wide gives
  // label = 60, so the path starts 73 pixels into the window and has 208 - 13 - 60 = 135 pixels.
  const int label = gui::StringLen(shell::TextOf(198), 1) + 20;
  const int x = w->UpperLeftX + 13 + label;
  const int wide = kPathRight - 13 - label;
  gui::DrawFillBox(x, w->UpperLeftY + kPathY, wide, 15, kBack);
  // A label wider than the box makes wide negative, and without the max the cast to unsigned would
  // turn that into a huge width.
  gui::WriteString(x, w->UpperLeftY + kPathY + 1, static_cast<std::uint16_t>(std::max(wide, 0)), 0,
                   Lower(shell::PathString), 1);
}

void SetMinutesField(int minutes) {
  const std::string digits = std::to_string(minutes);
  // Clearing the whole buffer ends the text and removes old digits; otherwise writing 5 over 12
  // would leave 52.
  AutoStringGadInfo.Buffer.fill('\0');
  std::memcpy(AutoStringGadInfo.Buffer.data(), digits.data(), digits.size());
  shell::AutoStringInfo = digits + '\0';
}

// Serves both the first opening and a change of directory. With the requester already on screen,
// just the list, its slider and the path are drawn again, so the check box and a number being
// typed are left alone.
void OpenTheShuffleRequester() {
  MarkDrivesUnselected();
  // The list shows the directories, the separator and the drives; nothing
  // is chosen yet.
  for (shell::Select_List* e = ShuffLists.dirs ? ShuffLists.dirs->Next : nullptr; e; e = e->Next) e->Activ = false;
  PointListAtDirectories();
  if (ShuffReqOpen && shuffle_requester) {
    gui::WindowType* w = shuffle_requester->Window;
    gui::PrintGadget(w->UpperLeftX, w->UpperLeftY, &ShuffReqGad, w);
    gui::PrintGadget(w->UpperLeftX, w->UpperLeftY, &ShuffPropGad, w);
    DrawPath();
    return;
  }
  const int text200 = gui::StringLen(shell::TextOf(200), 1);
  // The label before the field starts at 48, so the field follows its text after 7 pixels. The
  // field is 20 wide, and the word after it stands another 8 pixels on. A text of 60 gives 115 and
  // 143.
  AutoString.X = static_cast<std::int16_t>(text200 + 55);
  MinutesLabel.X = static_cast<std::int16_t>(text200 + 83);
  SetMinutesField(shell::AutoShuffleTime / kTicksPerMinute);
  // The check box takes the configured state before the window is opened, so that it is first
  // drawn correctly.
  if (shell::CfgData.AutoShuffle) {
    CheckGad.Flags |= GAD_SELECT;
  } else {
    CheckGad.Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  }
  shuffle_requester = gui::OpenRequester(149, 50, 340, 235, &ShuffArrowDown, &WT_Shuffle, gui::PatternColour(1),
                                         &Shuffle_GFX, 1, &BeginShuffle, &ExitShuffle);
  if (!shuffle_requester) return;
  DrawPath();
  ShuffReqOpen = true;
}

void FinishReading() {
  CloseReadingBox();
  // When the requester is not open, ShuffLists holds nothing that needs freeing: Cancel_Shuffle
  // has already disposed of it.
  if (ShuffReqOpen) Dispose_Dir(ShuffLists);
  ShuffLists = ShuffTempLists;
  // The lists now belong to ShuffLists. Emptying the temporary record keeps a later Dispose_Dir on
  // it from freeing the same entries.
  ShuffTempLists = ScanLists{};
  // The drives are attached before the count is copied, in the same order as in ShuffDiskCancel.
  AttachDriveList(ShuffLists, shell::DriveList);
  shuff_num_dirs = Num_Dirs;
  gui::PutSys(&OpenTheShuffleRequester, nullptr, gui::DAT_UNDEF);
}

// Read_DirShuffle opens a new box and creates new lists, so the old box, the error requester over
// it and the half-read lists must go first. The current directory is not touched, so the same one
// is read again.
void ShuffDiskRetry() {
  CloseReadingBox();
  Dispose_Dir(ShuffTempLists);
  Read_DirShuffle();
}

// A cancelled first reading still opens the requester, with the drives
// only, so that another drive can be chosen.
void ShuffDiskCancel() {
  Dispose_Dir(ShuffTempLists);
  CloseReadingBox();
  shell::Pc().dos().ChangeDir(previous_dir);
  shell::PathString = previous_dir;
  // The scan wrote to the temporary lists alone, so an open requester still shows its old
  // directory and needs no redrawing.
  if (ShuffReqOpen) return;
  CreateList(ShuffLists);
  Num_Dirs = 0;
  AttachDriveList(ShuffLists, shell::DriveList);
  shuff_num_dirs = Num_Dirs;
  OpenTheShuffleRequester();
}

void ReadingDiskError() { DiskError(&ShuffDiskCancel, &ShuffDiskRetry, DosErr); }

// Does one piece of the scan for each message. Between two pieces the queue can handle other work,
// which is how a press on the Cancel button gets through during a long reading.
void ShuffScanStep() {
  ContSearch(ShuffTempLists);
  // Running out of files is the normal end of a search, not an error.
  if (DosErr != pc::kDosOk && DosErr != pc::kDosNoMoreFiles) return ReadingDiskError();
  if (Cont && !reading_break) {
    DrawReadingBar();
    gui::PutSys(&ShuffScanStep, nullptr, gui::DAT_UNDEF);
    return;
  }
  // Also reached when the break came during the last step; a complete scan is then thrown away as
  // well.
  if (reading_break) {
    Dispose_Dir(ShuffTempLists);
    CloseReadingBox();
    // With the requester open, the directory goes back to the one its list still shows. A first
    // reading has changed no directory and has no requester to return to, so the whole operation
    // ends here.
    if (ShuffReqOpen) {
      shell::Pc().dos().ChangeDir(previous_dir);
      shell::PathString = previous_dir;
    } else {
      SetDeskTopFreezed(true);
    }
    return;
  }
  FinishReading();
}

// Sets the flag and leaves the cleaning up to the next ShuffScanStep. That step is already queued
// and uses the temporary lists, so they must not be freed here.
void Dir_BreakShuffle() { reading_break = true; }


}  // namespace

GadgetType PerBarShuffGad{nullptr, 68, 120, 74, 27, GADGET_BOOL, 0, kButtonUp, kButtonDown, &CancelFace, 0,
                          nullptr, gui::kNoGadgetHelp, &Dir_BreakShuffle};
// The requester's gadgets are linked from last to first, which makes ShuffArrowDown the head that
// is passed to OpenRequester. A new gadget has to be linked into this chain to appear.
GadgetType ExitShuffle{nullptr, 235, 45, 74, 27, GADGET_BOOL, 0, kButtonUp, kButtonDown, &ExitFace, 0, nullptr,
                       204, &Cancel_Shuffle};
GadgetType BeginShuffle{&ExitShuffle, 235, 10, 74, 27, GADGET_BOOL, 0, kButtonUp, kButtonDown, &BeginFace, 0,
                        nullptr, 203, &StartShuffle};
GadgetType CheckGad{&BeginShuffle, 18, 157, 24, 21, GADGET_BOOL, GAD_TOGGLE, kCheckOff, kCheckOn, nullptr, 0,
                    nullptr, 202, &CheckAutoShuffle};
GadgetType AutoString{&CheckGad, 0, 160, 20, 15, GADGET_STRING, 0, {}, {}, nullptr, 0, &AutoStringGadInfo,
                      gui::kNoGadgetHelp, &ReturnStrShuffle};
// The slider covers 69 to 122, between the up arrow, which ends at 66, and the down arrow, which
// starts at 124.
GadgetType ShuffPropGad{&AutoString, 181, 69, 19, 53, GADGET_PROP, 0, {}, {}, nullptr, 0, &ShuffPropInfo,
                        gui::kNoGadgetHelp, &MoveShuffList};
// The height of 91 is seven lines of 13 pixels and must agree with PageSize and FontHeigh in the
// list record.
GadgetType ShuffReqGad{&ShuffPropGad, 20, 50, 160, 91, GADGET_SELECT, GAD_DOUBLE, {}, {}, nullptr, 0, &ShuffListInfo,
                       gui::kNoGadgetHelp, &Change_ShuffleDir};
// The arrows' pictures are 16 x 15: they sit in the middle of their 21 x 20
// places above and below the slider.
GadgetType ShuffArrowUp{&ShuffReqGad, 182, 51, 16, 15, GADGET_BOOL, GAD_REPEAT, kUpArrow, kUpArrowPressed, nullptr,
                        0, nullptr, gui::kNoGadgetHelp, &ShuffListUp};
GadgetType ShuffArrowDown{&ShuffArrowUp, 182, 124, 16, 15, GADGET_BOOL, GAD_REPEAT, kDownArrow, kDownArrowPressed,
                          nullptr, 0, nullptr, gui::kNoGadgetHelp, &ShuffListDown};

void OpenShuffleRequester() {
  SetDeskTopFreezed(false);
  // Winding or a paused song is stopped here. A song that is simply playing goes on until
  // StartShuffle stops it.
  if (playback::FFrw || playback::Rew || playback::PAUSED) playback::Stop();
  // Makes the coming scan count as a first reading, which decides what a cancel or a disk error
  // does.
  ShuffReqOpen = false;
  previous_dir = shell::CurrentDirectory();
  AutoStringGadInfo.Flags = gui::STR_INTEGER;
  AutoStringGadInfo.MaxChars = 3;
  Read_DirShuffle();
}

void Read_DirShuffle() {
  reading_break = false;
  // A press that broke off an earlier reading may have left the button selected; the new box must
  // show it released.
  PerBarShuffGad.Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  reading_box = gui::OpenRequester(204, 70, 230, 195, &PerBarShuffGad, &WT_Reading, gui::PatternColour(1),
                                   &Reading_GFX, 1, nullptr, &PerBarShuffGad);
  if (!reading_box) return;
  gui::MakeBusy();
  // The songs' own directory stays what it was: only the path shown moves.
  shell::PathString = shell::CurrentDirectory();
  const gui::WindowType& w = *reading_box->Window;
  gui::WriteString(w.UpperLeftX + 17, w.UpperLeftY + 60, 170, 0, Lower(shell::PathString), 1);
  CreateList(ShuffTempLists);
  Entries = Get_Num_Entries();
  gui::MakeNotBusy();
  // Finding no file at all is accepted here, unlike in ShuffScanStep, because a directory may be
  // empty.
  if (DosErr != pc::kDosOk && DosErr != pc::kDosNoMoreFiles && DosErr != pc::kDosFileNotFound) {
    return ReadingDiskError();
  }
  SearchDir(ShuffTempLists);
  DrawReadingBar();
  // An empty root has nothing to step through: the reading is complete.
  if (Cont) {
    gui::PutSys(&ShuffScanStep, nullptr, gui::DAT_UNDEF);
  } else {
    FinishReading();
  }
}

void Change_ShuffleDir() {
  for (const shell::Select_List* e = ShuffLists.dirs ? ShuffLists.dirs->Next : nullptr; e; e = e->Next) {
    // The first marked entry wins. Nodes with a Sentinel value are passed over even when marked,
    // and with nothing marked the call does nothing.
    if (e->Activ && e->Sentinel == 0) return Change_ShuffleDirTo(e);
  }
}

// The entry usually lies in ShuffLists. It can be used throughout, because those lists are not
// freed before FinishReading.
void Change_ShuffleDirTo(const shell::Select_List* entry) {
  if (!entry) return;
  pc::Dos& dos = shell::Pc().dos();
  if (entry->PType == shell::PTYPE_DRIVE) {
    // Read before ChangeDir; afterwards it would name the new directory, and a cancel would have
    // nowhere to go back to.
    previous_dir = shell::CurrentDirectory();
    dos.ChangeDir(entry->DosName);
  } else if (entry->PType == shell::PTYPE_DIR) {
    previous_dir = shell::CurrentDirectory();
    dos.ChangeDir(entry->LongNameText());
  } else {
    return;
  }
  DosErr = 0;
  Read_DirShuffle();
}

// Takes the leading digits of the field as minutes. 15 is accepted, while an empty field, 0 or 25
// brings back the minutes in force. The field is then rewritten, so it shows the value really
// used.
void ReturnStrShuffle() {
  int minutes = 0;
  for (char c : AutoStringGadInfo.Buffer) {
    if (c < '0' || c > '9') break;
    minutes = minutes * 10 + (c - '0');
    // Anything above 99 is refused below in any case, so further digits need not be read.
    if (minutes > 99) break;
  }
  if (minutes == 0 || minutes > kMaxMinutes) minutes = shell::AutoShuffleTime / kTicksPerMinute;
  SetMinutesField(minutes);
  {
    // The 80 Hz tick counts against it.
    pc::InterruptsOff off(shell::Pc().cpu());
    shell::AutoShuffleTime = minutes * kTicksPerMinute;
  }
  gui::WindowType* w = shuffle_requester ? shuffle_requester->Window : nullptr;
  if (w && ShuffReqOpen) gui::PrintGadget(w->UpperLeftX, w->UpperLeftY, &AutoString, w);
}

void StartShuffle() {
  if (playback::PLAYING) playback::Stop();
  // Used for its cleaning up: it takes over the typed minutes, frees the lists and closes the
  // requester. It does not go back to previous_dir, so the chosen directory is still the current
  // one when the search is queued.
  Cancel_Shuffle();
  gui::MakeBusy();
  gui::PutSys(&playback::SearchShuffle, nullptr, gui::DAT_UNDEF);
  SetDeskTopFreezed(true);
}

void Cancel_Shuffle() {
  // Comes first, while the window is still there for the field to be redrawn. Leaving by Exit
  // therefore keeps the typed minutes rather than undoing them.
  ReturnStrShuffle();
  Dispose_Dir(ShuffLists);
  ShuffReqOpen = false;
  if (shuffle_requester) gui::CloseRequester();
  shuffle_requester = nullptr;
  SetDeskTopFreezed(true);
}

void CheckAutoShuffle() { playback::SetAutoShuffle((CheckGad.Flags & GAD_SELECT) != 0); }

void DrawShuffleFrame(std::uint8_t column) {
  gui::SetBoxSprite(7, 0, 32, 22, 0, column, 24, gui::GFX_Lib[gui::GFX_Status]);
}

void ResetShuffleReqState() {
  ShuffReqOpen = false;
  ShuffLists = ScanLists{};
  ShuffTempLists = ScanLists{};
  AutoStringGadInfo = gui::StringInfoType{};
  shuffle_requester = nullptr;
  reading_box = nullptr;
  reading_break = false;
  previous_dir.clear();
  shuff_num_dirs = 0;
  // Assigning the plain start value also clears GAD_SELECT, so the box is unchecked until the next
  // opening sets it from the configuration.
  CheckGad.Flags = GAD_TOGGLE;
}

}  // namespace app
