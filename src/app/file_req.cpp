/*
 * Lets the user choose a song to load, or a name and format to export under, from lists filled by
 * a directory scan that runs in steps. Read_Dir opens a progress box, starts TempLists and queues
 * ScanStep, which queues itself again until the search ends. CompleteScan then hands TempLists
 * over to FileLists and queues OpenTheRequester, which opens the requester or refreshes the one
 * already open. Change_Dir sends a new directory down the same path. FileReqOpen tells a first
 * opening from a later reading, and so decides what a cancelled or failed scan goes back to.
 */
#include "app/file_req.h"

#include <algorithm>

#include "app/dialogs.h"
#include "app/requester_lists.h"
#include "app/requester_parts.h"
#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget.h"
#include "gui/gadget_draw.h"
#include "gui/gfx.h"
#include "gui/keyboard.h"
#include "gui/mouse.h"
#include "gui/per_bar.h"
#include "gui/popup_chooser.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "pc/dos_error.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "shell/program_flags.h"
#include "shell/vq_cfg.h"
#include "song/song.h"
#include "song/vq_save.h"
#include "song/vq_stdm.h"

namespace app {

// Becomes true once the requester has really opened. A scan that ends while it is true must keep
// or replace the lists on screen; while it is false there are none to keep.
bool FileReqOpen = false;
FileReqModeType FileReqMode = Load;
ScanLists FileLists;
ScanLists TempLists;
int ExportFormat = 0;

namespace {

constexpr int kPathLabelText = 189;
constexpr std::size_t kExportNameChars = 8;

// Set by OpenFileRequester and run by OK_File after the requester has closed.
GadgetProcType file_action = nullptr;
// Remembers a break pressed before the first step is queued; ScanStep looks at it before it reads
// on.
bool dir_break = false;
// True from the queuing of the first ScanStep until the scan completes, fails or is cancelled. A
// step still in the queue after that sees false and does nothing.
bool scanning = false;
// The counts of the lists on screen, which a reading that is given up
// must not leave changed.
std::uint16_t shown_files = 0;
std::uint16_t shown_dirs = 0;
// Where a cancelled or failed reading returns to. Read_Dir sets it for a first opening, Change_Dir
// before it moves.
std::string previous_dir;
gui::RequesterType* file_req = nullptr;
gui::RequesterType* progress = nullptr;
gui::RequesterType* reading_box = nullptr;

std::string_view Text(std::uint16_t n) { return gui::TextLookup(n); }

std::string LowerPath(std::string path) {
  gui::LowerCaseString(path.data(), path.size());
  return path;
}

// --- decorations ---

GFXLayerType* FileReqLayers(bool exporting) {
  // Each kind of requester has its own decoration, built at its first opening and reused
  // afterwards, so the returned chain stays valid.
  static Decoration load, exp;
  Decoration& d = exporting ? exp : load;
  if (!d.Empty()) return d.Chain();
  const int box_high = exporting ? 143 : 118;
  d.Sunken(13, 10, 364, 15);
  d.Sunken(13, 30, 174, box_high);
  d.Sunken(203, 30, 174, box_high);
  d.Label(17, 11, kPathLabelText);
  d.Label(17, 34, 191);
  d.Label(207, 34, 190);
  d.VertLinePair(391, 4, exporting ? 176 : 146);
  return d.Chain();
}

// The directory-reading box and the song-reading box: two texts over the
// progress bar's frame.
void ProgressBoxLayers(Decoration& d, std::uint16_t first_text) {
  d.Sunken(12, 8, 180, 70);
  d.Sunken(12, 86, 180, 30);
  d.Outline(30, 92, 144, 18, 0);
  d.Label(17, 13, first_text);
  d.Label(17, 26, static_cast<std::uint16_t>(first_text + 1));
}

GFXLayerType* ProgressLayers() {
  static Decoration d;
  if (d.Empty()) ProgressBoxLayers(d, 192);
  return d.Chain();
}

GFXLayerType* ReadingLayers() {
  static Decoration d;
  if (d.Empty()) ProgressBoxLayers(d, 194);
  return d.Chain();
}

TextType WT_LoadSong = WindowTitle(133);
TextType WT_ExportSong = WindowTitle(375);
TextType WT_ReadDir = WindowTitle(132);
TextType WT_RSText = WindowTitle(194);

// --- gadgets ---

ButtonLabel load_label(152), export_label(374), cancel_label(154), break_label(154);
TextType WT_Name{nullptr, 0, 0, 0, ALIGN_CENTER, 4, 382};

ListRecord file_list_info = MakeListRecord(&gui::PrintLine);
ListRecord dir_list_info = MakeListRecord(&gui::PrintLine);
gui::StringInfoType export_name_info{};

ListControls file_controls, dir_controls;

// The chains of the two kinds of requester.
void LinkChain(bool exporting) {
  // Both kinds share the Cancel button and the two lists, so the links are set anew before each
  // opening. The chain runs from the action button over Cancel, directories and files to the list
  // controls, and ends with the name switch when loading or with the name field and format choice
  // when exporting.
  GadgetType* first = exporting ? &FileExportGad : &FileLoadGad;
  first->NextGadget = &CancelLoadGad;
  CancelLoadGad.NextGadget = &DirReqGad;
  DirReqGad.NextGadget = &FileReqGad;
  FileReqGad.NextGadget = &file_controls.up;
  MakeListControls(file_controls, FileReqGad, 160, 49, 122, 69, 53, &FileListUp, &FileListDown, &MoveFileList,
                   &dir_controls.up);
  MakeListControls(dir_controls, DirReqGad, 350, 49, 122, 69, 53, &DirListUp, &DirListDown, &MoveDirList,
                   exporting ? &ExportString : &NameGad);
  ExportString.NextGadget = &Export_Format;
  Export_Format.NextGadget = nullptr;
  NameGad.NextGadget = nullptr;
}

// The desktop's shortcut keys: off while the requester is open.
void FreezeDesktop(bool on) { gui::DeskTopFreezed = on; }

// --- the progress box ---

void DrawDirBar() {
  if (!progress || !progress->Window) return;
  // The done count is capped at the total, so the bar cannot run past its frame when more entries
  // turn up than were counted.
  const int done = std::min<int>(AcEntries, Entries);
  gui::DrawPerBar(progress->Window->UpperLeftX + 30, progress->Window->UpperLeftY + 92, 144, 18, Entries, done);
}

// The scan has overwritten the path text and the counts. All three are put back together, so that
// they fit the lists still on screen.
void BackToPreviousDir() {
  if (!previous_dir.empty()) shell::Pc().dos().ChangeDir(previous_dir);
  shell::PathString = LowerPath(shell::CurrentDirectory());
  Num_Files = shown_files;
  Num_Dirs = shown_dirs;
}

// The reading ends without new lists.
void EndScanCancelled() {
  scanning = false;
  Dispose_Dir(TempLists);
  CloseIfFront(progress);
  // An open requester still shows FileLists, so directory and counts return to match it. Without
  // one the whole action ends here, and the desktop gets its shortcut keys back.
  if (FileReqOpen) {
    BackToPreviousDir();
  } else {
    // Despite the name, true is the value for a desktop at work: it is set when the requester is
    // gone, and DesktopTakesSong asks for it before it takes a song.
    FreezeDesktop(true);
  }
}

void CompleteScan() {
  scanning = false;
  CloseIfFront(progress);
  progress = nullptr;
  // On a first opening there are no earlier lists to dispose of.
  if (FileReqOpen) Dispose_Dir(FileLists);
  FileLists = TempLists;
  // FileLists holds the same nodes now. TempLists is emptied without disposing, or a later
  // Dispose_Dir(TempLists) would free the lists on screen.
  TempLists = ScanLists{};
  AttachDriveList(FileLists, shell::DriveList);
  gui::PutSys(&OpenTheRequester, nullptr, gui::DAT_UNDEF);
}

// The error message lies over the progress box, so it closes first. The box goes as well, because
// Read_Dir opens a new one and starts the lists from nothing.
void ReadRetry() {
  gui::CloseRequester();
  CloseIfFront(progress);
  Dispose_Dir(TempLists);
  Read_Dir();
}

void ReadCancel() {
  Dispose_Dir(TempLists);
  gui::CloseRequester();
  CloseIfFront(progress);
  BackToPreviousDir();
  // The open requester still has its old lists, and its directory is restored by now.
  if (FileReqOpen) return;
  // Empty lists with the drives, so that another drive can be chosen.
  CreateList(FileLists);
  if (!FileLists.files || !FileLists.dirs) {
    Dispose_Dir(FileLists);
    FreezeDesktop(true);
    return;
  }
  Num_Files = 0;
  Num_Dirs = 0;
  AttachDriveList(FileLists, shell::DriveList);
  OpenTheRequester();
}

void ReadError(int error) {
  scanning = false;
  DiskError(&ReadCancel, &ReadRetry, error);
}

// Running out of files is how a search normally ends, so it does not count as an error.
bool ScanError() { return DosErr != pc::kDosOk && DosErr != pc::kDosNoMoreFiles; }

// --- the requester ---

void PathStep() {
  if (!file_req) return;
  const int ox = file_req->Window->UpperLeftX;
  const int oy = file_req->Window->UpperLeftY;
  // The path starts 20 pixels past the label's width and is cleared up to the strip's right edge.
  // With a label 40 wide, w is 60: the box starts at 73, is 304 wide and ends at 377, where the
  // sunken strip (13 + 364) ends too.
  const int w = gui::StringLen(Text(kPathLabelText), 1) + 20;
  gui::DrawFillBox(ox + 13 + w, oy + 10, 364 - w, 15, kBoxColour);
  gui::WriteString(ox + 13 + w, oy + 11, static_cast<std::uint16_t>(364 - w - 2), 0, shell::PathString, 1);
}

// Keeps the list mode, the stored setting and the switch's text in step. FileReqType 1 means DOS
// names, 0 song names.
void SetNameMode(bool dos_names) {
  FileReqType = dos_names ? 1 : 0;
  shell::CfgData.FileShowType = dos_names ? shell::s_DOS : shell::s_STDM;
  shell::FileShowText = dos_names ? 381 : 382;
  WT_Name.Text = shell::FileShowText;
}

// Disposes of the list entries, so a caller must copy what it needs from a selected entry before
// calling this.
void CloseFileRequester() {
  Dispose_Dir(FileLists);
  FileReqOpen = false;
  CloseIfFront(file_req);
  file_req = nullptr;
}

std::string SongName() {
  if (!song::Song) return "";
  const song::vqsng& s = *song::Song;
  // NameLen counts one more than the characters used: 6 stands for a name of 5, and 1 or 0 for no
  // name. The length is also held to the array's size and cut at the first zero byte.
  if (s.NameLen <= 1) return "";
  std::string name(s.SongName.data(), std::min<std::size_t>(s.NameLen - 1u, s.SongName.size()));
  if (const auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  return name;
}

std::string ExportFieldText() {
  const auto& b = export_name_info.Buffer;
  return std::string(b.data(), std::find(b.begin(), b.end(), '\0') - b.begin());
}

void SetExportField(const std::string& text) {
  // Cleared first, so that a short name leaves no tail of a longer one behind it.
  export_name_info.Buffer.fill('\0');
  export_name_info.MaxChars = kExportNameChars;
  std::copy_n(text.begin(), std::min(text.size(), kExportNameChars), export_name_info.Buffer.begin());
  export_name_info.CursorPos = 0;
  export_name_info.DispPos = 0;
}

// --- export ---

void DoExport();

void ExportYes() {
  gui::CloseRequester();
  DoExport();
}

void CloseExportError() { gui::CloseRequester(); }

// The export requester is closed by now, but the field's buffer still holds the typed name, so
// ExportFile arrives at the same path.
void ExportRetry() {
  gui::CloseRequester();
  ExportFile();
}

// A bare file name, so the export goes into the current directory. "My Song" gives "my_song.MID".
std::string ExportPath() { return CleanExportName(ExportFieldText()) + ".MID"; }

// Tests by opening for reading; whatever the reason for a failure, the file counts as absent.
bool FileExists(const std::string& path) {
  int handle = -1;
  if (shell::Pc().dos().Open(path, pc::OpenMode::kRead, handle) != pc::kDosOk) return false;
  shell::Pc().dos().Close(handle);
  return true;
}

void DoExport() {
  const std::string path = ExportPath();
  // Asked before saving, since afterwards a file of this name may be there either way. The answer
  // decides whether a failed export may delete it.
  const bool existed = FileExists(path);
  while (gui::DeskTop.FirstRequester) gui::CloseRequester();
  file_req = nullptr;
  progress = nullptr;
  Dispose_Dir(FileLists);
  FileReqOpen = false;
  FreezeDesktop(true);
  OpenReadingBox(380, playback::MusicName);
  playback::BackToStart();
  playback::SendStartBlock(playback::SFEvent);
  // Cleared so that the value read after SMF_Save belongs to this export.
  song::STDM_Error = 0;
  if (song::Song) song::SMF_Save(path, *song::Song, ExportFormat);
  const int error = song::STDM_Error;
  CloseReadingBox();
  if (error == 0) return;
  // A file this export began and could not finish is not left behind.
  if (!existed && FileExists(path)) shell::Pc().dos().Delete(path);
  // A full disk gets a plain message with OK; other errors offer a retry through ExportRetry.
  if (error == song::STDM_FULL) {
    Gad_OK.UserData = &CloseMessage;
    OpenInfoReq(&DiskFreePage1, &DiskFreePage2, &Gad_OK, nullptr, &WT_Information);
  } else {
    DiskError(&CloseExportError, &ExportRetry, error);
  }
}

// The stream layer's progress while the reading or writing box is open.
void ReadingBar(std::int32_t total, std::int32_t done) {
  if (!reading_box || !reading_box->Window) return;
  gui::DrawPerBar(reading_box->Window->UpperLeftX + 30, reading_box->Window->UpperLeftY + 92, 144, 18, total,
                  std::min(done, total));
}

}  // namespace

GadgetType FileReqGad{nullptr, 20, 50, 140, 91, GADGET_SELECT, GAD_DOUBLE, {}, {}, nullptr, 0, &file_list_info, kNoHelp,
                      &OK_File};
GadgetType DirReqGad{nullptr, 210, 50, 140, 91, GADGET_SELECT, GAD_DOUBLE, {}, {}, nullptr, 0, &dir_list_info, kNoHelp,
                     &Change_Dir};
GadgetType FileLoadGad = RequesterButton(400, 10, load_label, 196, &OK_File, true);
GadgetType FileExportGad = RequesterButton(400, 10, export_label, 376, &ExportFile, true);
GadgetType CancelLoadGad = RequesterButton(400, 45, cancel_label, 197, &Cancel_File);
GadgetType PerBarGad = RequesterButton(68, 120, break_label, kNoHelp, &Dir_Break);
GadgetType NameGad{nullptr, 145, 34, 35, 11, GADGET_BOOL, GAD_TEXT, {}, {}, &WT_Name, 0, nullptr, 383, &ShowName};
GadgetType ExportString{nullptr, 22,      150,     157, 15, GADGET_STRING, 0, {}, {}, nullptr, 0, &export_name_info,
                        kNoHelp, &ExportFile};
namespace {
shell::Select_List LFormat1, LFormat0;
gui::MultiInfoType format_info{};

void ChooseFormat() { ExportFormat = format_info.Selected; }

// The two formats, named in the language shown.
void PrepareFormatChoice() {
  // LFormat0 heads the list, so the selected position 0 or 1 is itself the format number that
  // DoExport passes to SMF_Save.
  LFormat0.SetLongName(gui::TextLookup(372));
  LFormat1.SetLongName(gui::TextLookup(373));
  LFormat0.PType = LFormat1.PType = shell::PTYPE_NORMAL;
  LFormat0.Next = &LFormat1;
  LFormat1.Prev = &LFormat0;
  format_info.Entries = 2;
  format_info.Selected = static_cast<std::uint16_t>(ExportFormat);
  format_info.List = &LFormat0;
  format_info.BackCol = 15;
  format_info.SelCol = 3;
  format_info.PreSelCol = 10;
  format_info.GFXWide = 16;
  format_info.GFXHeigh = 15;
  format_info.LineProc = &gui::PrintSimpleLine;
}
}  // namespace

GadgetType Export_Format{nullptr, 210, 150, 161, 15, GADGET_MULTI, 0, {gui::GFX_Arrows, 0, 15, 6},
                         {gui::GFX_Arrows, 2, 15, 6}, nullptr, 0, &format_info, kNoHelp, &ChooseFormat};

// Gadget actions take no arguments, so each list needs its own small functions to name its gadget.
void FileListUp() { ListUp(FileReqGad); }
void FileListDown() { ListDown(FileReqGad); }
void MoveFileList() { MoveList(FileReqGad); }
void DirListUp() { ListUp(DirReqGad); }
void DirListDown() { ListDown(DirReqGad); }
void MoveDirList() { MoveList(DirReqGad); }
void SetDeskTopFreezed(bool on) { FreezeDesktop(on); }

void SetFileReqType(FileReqModeType mode) { FileReqMode = mode; }

gui::RequesterType* FileRequester() { return file_req; }
gui::RequesterType* ProgressBox() { return progress; }

// SetFileReqType must come first, because Read_Dir already chooses the name mode from FileReqMode.
void OpenFileRequester(GadgetProcType action) {
  FileReqOpen = false;
  file_action = action;
  Read_Dir();
}

// Does the part of the scan that cannot be broken off: box, empty lists, entry count and first
// search. The rest is left to ScanStep.
void Read_Dir() {
  dir_break = false;
  // Clears a pressed state left over from an earlier break.
  PerBarGad.Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  if (!FileReqOpen) {
    previous_dir = shell::CurrentDirectory();
    // The name mode decides the order of the files already while reading.
    if (FileReqMode == Exp) {
      FileReqType = 1;
    } else {
      FileReqType = shell::CfgData.FileShowType == shell::s_DOS ? 1 : 0;
    }
  }
  progress = gui::OpenRequester(204, 70, 230, 195, &PerBarGad, &WT_ReadDir, gui::PatternColour(1), ProgressLayers(), 1,
                                nullptr, &PerBarGad);
  if (!progress) {
    if (!FileReqOpen) FreezeDesktop(true);
    return;
  }
  gui::MakeBusy();
  shell::PathString = LowerPath(shell::CurrentDirectory());
  gui::WriteString(progress->Window->UpperLeftX + 17, progress->Window->UpperLeftY + 60, 170, 0, shell::PathString, 1);
  CreateList(TempLists);
  // List heads that could not be created end the reading like a cancel.
  if (!TempLists.files || !TempLists.dirs) {
    gui::MakeNotBusy();
    EndScanCancelled();
    return;
  }
  // The total for the progress bar, counted before the real search starts.
  Entries = Get_Num_Entries();
  gui::MakeNotBusy();
  if (ScanError()) {
    ReadError(DosErr);
    return;
  }
  SearchDir(TempLists);
  if (ScanError()) {
    ReadError(DosErr);
    return;
  }
  DrawDirBar();
  scanning = true;
  // Queued instead of looped, so that the main loop can serve the break button between two steps.
  gui::PutSys(&ScanStep, nullptr, gui::DAT_UNDEF);
}

void ScanStep() {
  if (!scanning) return;
  // A break that came while scanning was still false is honoured here; later ones are handled in
  // Dir_Break itself.
  if (dir_break) {
    EndScanCancelled();
    return;
  }
  ContSearch(TempLists);
  if (song::SMF_MemError) {
    // The memory message follows from the main loop.
    EndScanCancelled();
    return;
  }
  if (ScanError()) {
    ReadError(DosErr);
    return;
  }
  // Cont tells that the search has more to give. Otherwise the lists are complete.
  if (Cont) {
    DrawDirBar();
    gui::PutSys(&ScanStep, nullptr, gui::DAT_UNDEF);
    return;
  }
  CompleteScan();
}

void Dir_Break() {
  dir_break = true;
  if (scanning) EndScanCancelled();
}

void OpenTheRequester() {
  // The drive entries are attached to each new directory list, so a mark from an earlier choice
  // would show up again.
  for (shell::Select_List* d = shell::DriveList; d; d = d->Next) d->Activ = false;
  if (!FileLists.files || !FileLists.dirs) return;
  // Recorded here because Num_Files and Num_Dirs are written by the next scan; BackToPreviousDir
  // needs the counts of what is shown now.
  shown_files = Num_Files;
  shown_dirs = Num_Dirs;
  // The first node is the list's head and no entry, so the contents begin at Next.
  SetListContents(FileReqGad, FileLists.files->Next, Num_Files);
  SetListContents(DirReqGad, FileLists.dirs->Next, Num_Dirs);
  // After a change of directory the window stays, and just the lists and the path are drawn again.
  if (FileReqOpen && file_req) {
    RedrawListGadget(FileReqGad, file_req->Window);
    RedrawListGadget(DirReqGad, file_req->Window);
    PathStep();
    return;
  }
  const bool exporting = FileReqMode == Exp;
  LinkChain(exporting);
  GadgetType* ok = nullptr;
  if (exporting) {
    std::string proposal = ProposedExportName(SongName());
    if (proposal.empty()) {
      // A song without a name is proposed under its file name up to the first dot: "tune.mid"
      // gives "tune". A name with no dot is taken whole.
      const std::string& dos = playback::OpenName;
      proposal = ProposedExportName(dos.substr(0, dos.find('.')));
    }
    SetExportField(proposal);
    PrepareFormatChoice();
    // When exporting, the file list has no action of its own: OK_File would treat a choice there
    // as Cancel.
    FileReqGad.UserData = nullptr;
    ok = &FileExportGad;
    FileReqType = 1;
  } else {
    FileReqGad.UserData = &OK_File;
    ok = &FileLoadGad;
    SetNameMode(shell::CfgData.FileShowType == shell::s_DOS);
  }
  file_req = gui::OpenRequester(68, 40, 502, exporting ? 230 : 200, ok, exporting ? &WT_ExportSong : &WT_LoadSong,
                                gui::PatternColour(1), FileReqLayers(exporting), 1, ok, &CancelLoadGad);
  if (!file_req) {
    Dispose_Dir(FileLists);
    FreezeDesktop(true);
    return;
  }
  PathStep();
  // Set last, so that a requester that failed to open is not taken for an open one.
  FileReqOpen = true;
}

// Switches between song and DOS names and marks the configuration for writing. Exporting stays
// with DOS names. The list is drawn again from the entries at hand, without a new scan.
void ShowName() {
  if (FileReqMode == Exp) return;
  SetNameMode(FileReqType == 0);
  shell::DoWriteCfg = true;
  if (!file_req) return;
  const gui::GadgetPosType o = gui::GadgetOrigin(file_req->Window);
  gui::PrintGadget(o.x, o.y, &NameGad, file_req->Window);
  RedrawListGadget(FileReqGad, file_req->Window);
}

void Change_Dir() {
  if (!FileLists.dirs) return;
  shell::Select_List* entry = SelectedListEntry(DirReqGad, FileLists.dirs->Next);
  if (!entry) return;
  std::string target;
  if (entry->PType == shell::PTYPE_DRIVE) {
    // A drive is entered by its DOS name, a directory by the name held as its long name. Entries
    // of another type are ignored.
    target = entry->DosName;
  } else if (entry->PType == shell::PTYPE_DIR) {
    target = entry->LongNameText();
  } else {
    return;
  }
  // Read_Dir leaves previous_dir alone while the requester is open, so it must be set here, before
  // the change.
  previous_dir = shell::CurrentDirectory();
  // A drive or directory that cannot be entered leaves the current one,
  // which is then read again.
  shell::Pc().dos().ChangeDir(target);
  Read_Dir();
}

void OK_File() {
  shell::Select_List* entry = FileLists.files ? SelectedListEntry(FileReqGad, FileLists.files->Next) : nullptr;
  // OK with nothing selected means the same as Cancel.
  if (!entry || FileReqMode == Exp) {
    Cancel_File();
    return;
  }
  // The names are copied before CloseFileRequester disposes of the entry they come from.
  playback::OpenName = entry->DosName;
  playback::MusicName = entry->LongNameText();
  // The songs' directory changes only with a song chosen from it.
  playback::SongPath = shell::CurrentDirectory();
  CloseFileRequester();
  gui::MakeBusy();
  // Runs with the requester closed, so that the action can open boxes of its own. The shortcut
  // keys return after it.
  if (file_action) file_action();
  gui::MakeNotBusy();
  FreezeDesktop(true);
}

void Cancel_File() {
  CloseFileRequester();
  FreezeDesktop(true);
}

void ExportFile() {
  if (playback::PLAYING) playback::Stop();
  // With an empty name nothing happens and the requester stays open for another try.
  if (CleanExportName(ExportFieldText()).empty()) return;
  // An existing file is overwritten only after Yes, which goes straight to DoExport and so does
  // not ask again.
  if (FileExists(ExportPath())) {
    Gad_No.UserData = &CloseMessage;
    Gad_Yes.UserData = &ExportYes;
    OpenInfoReq(&FileExPage1, &FileExPage2, &Gad_No, &Gad_Yes, &WT_Information);
    return;
  }
  DoExport();
}

// Cuts first, then replaces: "Moon: Part 2" becomes "Moon: Pa" and then "moon__pa". Just the
// letters A to Z are lowered; accented characters stay as they are.
std::string ProposedExportName(std::string_view song_name) {
  std::string name(song_name.substr(0, kExportNameChars));
  for (char& c : name) {
    if (c == ' ' || c == ',' || c == '.' || c == ':' || c == '\\' || c == '/') c = '_';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

std::string CleanExportName(std::string_view typed) {
  std::string name = ProposedExportName(typed);
  static constexpr std::string_view kForbidden = "\"*+;<=>?[]|";
  for (char& c : name) {
    // Compared as unsigned, or characters above 127 would be negative where char is signed and
    // would count as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || kForbidden.find(c) != std::string_view::npos) c = '_';
  }
  // An empty name stays empty, which ExportFile relies on to refuse it.
  return name;
}

void OpenReadingBox(std::uint16_t title, const std::string& music_name) {
  WT_RSText.Text = title;
  // No bar here is 0xFFFF wide, so the width remembered from an earlier bar cannot be mistaken for
  // this one's.
  gui::LastPerBarWidth = 0xFFFF;
  reading_box = gui::OpenRequester(204, 100, 230, 170, nullptr, &WT_RSText, gui::PatternColour(1), ReadingLayers(), 1,
                                   nullptr, nullptr);
  if (!reading_box) return;
  gui::WriteString(reading_box->Window->UpperLeftX + 17, reading_box->Window->UpperLeftY + 61, 170, 0, music_name, 1);
  // Set only when the box is open, as ReadingBar draws into its window.
  song::STDM_PerBar = &ReadingBar;
}

void OpenSongReadingBox(const std::string& music_name) { OpenReadingBox(194, music_name); }

void CloseReadingBox() {
  // Unhooked before the box closes, so that no progress call can reach a closed window.
  song::STDM_PerBar = nullptr;
  CloseIfFront(reading_box);
  reading_box = nullptr;
}

// Forgets lists and boxes without disposing of or closing them. ExportFormat, FileReqType and the
// shown counts keep their values.
void ResetFileReqState() {
  FileReqOpen = false;
  FileReqMode = Load;
  FileLists = ScanLists{};
  TempLists = ScanLists{};
  file_action = nullptr;
  dir_break = false;
  scanning = false;
  previous_dir.clear();
  file_req = nullptr;
  progress = nullptr;
  reading_box = nullptr;
}

}  // namespace app
