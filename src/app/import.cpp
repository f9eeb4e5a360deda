/*
 * Copies the MIDI files in a floppy drive's root into a song directory below the program's own.
 * OpenImportRequester proposes a numbered name and offers the drives, StartImport makes the
 * directory, and ContinueImport searches the disk, checks the free space and copies behind a
 * progress requester. Messages about a missing disk or a disk error lead back into ContinueImport
 * for another try, or to Remove_ImportDir to give up. ImportName, the chosen drive and
 * import_dir_made carry the state between these steps, so they must not change while a message is
 * open.
 */
#include "app/import.h"

#include <algorithm>
#include <cstring>

#include "app/copy_file.h"
#include "app/dialogs.h"
#include "app/messages.h"
#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gfx.h"
#include "gui/layers.h"
#include "gui/list_lines.h"
#include "gui/mouse.h"
#include "gui/per_bar.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "pc/dos_error.h"
#include "pc/dos_names.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "shell/language.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"

namespace app {

shell::Select_List DiskDriveA{};
shell::Select_List DiskDriveB{};
gui::MultiInfoType ImportDrivesInfo{};
gui::StringInfoType IMP_StringInfo{};
std::string ImportName;
std::vector<std::string> ImportFiles;

namespace {

constexpr std::uint8_t kBack = 10;
// Shared by the bar's frame and by ImportProgress, so that the bar fills exactly the frame drawn
// for it.
constexpr int kBarX = 22;
constexpr int kBarY = 59;
constexpr int kBarWide = 160;
constexpr int kBarHigh = 17;
constexpr int kNameWide = 100;
constexpr int kNameHigh = 13;
constexpr int kHighestNumber = 999;
constexpr std::string_view kPrefix = "SONGS";

// The built line needs a number that no text of the language can have.
static_assert(kInsertDiskLine >= shell::MaxStrings);
// BuiltTexts hands out a view of this string, so it must stay unchanged while the message is
// shown.
std::string insert_disk_line;
std::string_view (*language_lookup)(std::uint16_t) = nullptr;

// Stands in front of the language's lookup: answers the one built number itself and passes the
// others on.
std::string_view BuiltTexts(std::uint16_t number) {
  if (number == kInsertDiskLine) return insert_disk_line;
  return language_lookup ? language_lookup(number) : std::string_view{};
}

void UseBuiltTexts() {
  // Installing it twice would make BuiltTexts its own language_lookup, and other numbers would
  // then recurse without end.
  if (gui::TextLookup == &BuiltTexts) return;
  language_lookup = gui::TextLookup;
  gui::TextLookup = &BuiltTexts;
}

TextType WT_Import{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 355};
// The labels of the two picture buttons, centred in their 74 x 27 faces in
// the requester's font, as its text buttons are.
TextType BeginFace{nullptr, 37, 7, 0, ALIGN_CENTER, 1, 150};
TextType CancelFace{nullptr, 37, 7, 0, ALIGN_CENTER, 1, 154};
TextType BreakText{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 368};

// The insert-disk message's body with the built line in the place of
// text 363.
PageType ImpInDiskPage3{nullptr, 364};
PageType ImpInDiskPage2{&ImpInDiskPage3, kInsertDiskLine};
PageType ImpInDiskPage{&ImpInDiskPage2, 362};

// IMP_GFXLayer and, with the bar and its two lines, D_IMP_GFXLayer.
FillBoxType ImpBox{12, 6, 272, 75, kBack};
Col3RectType ImpFrame{12, 6, 272, 75, 1, 10, 15};
TextType ImpHead{nullptr, 22, 16, 0, ALIGN_LEFT, 1, 356};
TextType ImpDriveLabel{nullptr, 22, 34, 0, ALIGN_LEFT, 1, 357};
TextType ImpNameLabel{nullptr, 22, 52, 0, ALIGN_LEFT, 1, 358};
HoriLineType ImpLineDark{-2, 89, 300, 1};
HoriLineType ImpLineLight{-2, 90, 300, 15};
GFX_Type ImpArt{gui::GFX_Import, 192, 10, 83, 66, 0, 0, 12};
RectType ImpBarFrame{kBarX, kBarY, kBarWide, kBarHigh, 0};
TextType ImpCopying{nullptr, 22, 15, 0, ALIGN_LEFT, 1, 369};
TextType ImpStopHint{nullptr, 22, 29, 0, ALIGN_LEFT, 1, 370};

GFXLayerType L_ImpArt{nullptr, LAYER_GFX, &ImpArt};
GFXLayerType L_ImpLineLight{&L_ImpArt, LAYER_HORILINE, &ImpLineLight};
GFXLayerType L_ImpLineDark{&L_ImpLineLight, LAYER_HORILINE, &ImpLineDark};
GFXLayerType L_ImpNameLabel{&L_ImpLineDark, LAYER_TXT, &ImpNameLabel};
GFXLayerType L_ImpDriveLabel{&L_ImpNameLabel, LAYER_TXT, &ImpDriveLabel};
GFXLayerType L_ImpHead{&L_ImpDriveLabel, LAYER_TXT, &ImpHead};
GFXLayerType L_ImpFrame{&L_ImpHead, LAYER_COL3RECT, &ImpFrame};
// The start of the chain, which is declared from its end because each layer needs the address of
// the next. The filled box comes first, so that the others lie on top of it.
GFXLayerType IMP_GFXLayer{&L_ImpFrame, LAYER_FILLBOX, &ImpBox};

GFXLayerType L_DImpStopHint{nullptr, LAYER_TXT, &ImpStopHint};
GFXLayerType L_DImpCopying{&L_DImpStopHint, LAYER_TXT, &ImpCopying};
GFXLayerType L_DImpBar{&L_DImpCopying, LAYER_RECT, &ImpBarFrame};
GFXLayerType L_DImpArt{&L_DImpBar, LAYER_GFX, &ImpArt};
GFXLayerType L_DImpLineLight{&L_DImpArt, LAYER_HORILINE, &ImpLineLight};
GFXLayerType L_DImpLineDark{&L_DImpLineLight, LAYER_HORILINE, &ImpLineDark};
GFXLayerType L_DImpFrame{&L_DImpLineDark, LAYER_COL3RECT, &ImpFrame};
// The same box, frame, lines and picture, but with the bar's frame and its two texts in place of
// the labels.
GFXLayerType D_IMP_GFXLayer{&L_DImpFrame, LAYER_FILLBOX, &ImpBox};

// Null while no copy is running; the drawing functions then return without doing anything.
gui::RequesterType* progress_requester = nullptr;
// Only a directory this import made is removed again on Cancel.
bool import_dir_made = false;

void CloseTopmost() { gui::CloseRequester(); }
std::string FieldText(const gui::StringInfoType& info) {
  // The length is bounded by the buffer, so a field filled to its last byte needs no closing zero.
  return std::string(info.Buffer.data(), ::strnlen(info.Buffer.data(), info.Buffer.size()));
}

// Built from ImportName at each call: making, entering and removing the directory agree only while
// that name stays the same.
std::string ImportDir() { return shell::OurDir + "\\" + ImportName; }

void ShowDirError() {
  Gad_OK.UserData = &CloseTopmost;
  OpenInfoReq(&ImpSubPage1, &ImpsubPage2, &Gad_OK, nullptr, &WT_Information);
}

// The number of a numbered song directory's name, or -1.
int NumberOf(std::string_view name) {
  // Reads the three characters after the prefix and ignores what follows: "SONGS007" and
  // "SONGS007.TXT" both give 7. "SONGS12" is too short and "SONGS1A2" has a letter, so both give
  // -1.
  if (name.size() < 8 || name.substr(0, kPrefix.size()) != kPrefix) return -1;
  int n = 0;
  for (char c : name.substr(5, 3)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Pads to three digits: 7 gives "SONGS007". The number must lie in 0 to 999, since with a fourth
// digit the unsigned 3 - digits.size() would wrap round.
std::string NumberedName(int n) {
  const std::string digits = std::to_string(n);
  return std::string(kPrefix) + std::string(3 - digits.size(), '0') + digits;
}

void ImportProgress() {
  gui::WindowType* w = progress_requester ? progress_requester->Window : nullptr;
  if (!w) return;
  DrawCopyProgress(w->UpperLeftX + kBarX, w->UpperLeftY + kBarY, kBarWide, kBarHigh);
}

void ShowFileName(const std::string& name) {
  gui::WindowType* w = progress_requester ? progress_requester->Window : nullptr;
  if (!w) return;
  // The label starts at 22, so the name follows it with a gap of 4 pixels.
  const int x = w->UpperLeftX + 26 + gui::StringLen(shell::TextOf(369), 1);
  const int y = w->UpperLeftY + 15;
  // Clears the name before, which may have been longer.
  gui::DrawFillBox(x, y, kNameWide, kNameHigh, kBack);
  std::string quoted = "'" + name + "'";
  shell::LowerCasePString(quoted);
  gui::WriteString(x, y, kNameWide, 11, quoted, 1);
}

void ShowInsertDisk(char letter) {
  const std::string text = shell::TextOf(363);
  // The drive letter takes the place of the text's first character: with letter B, a text "X: abc"
  // becomes "B: abc". An empty text still gives "B:".
  insert_disk_line = std::string(1, letter) + (text.empty() ? std::string(":") : text.substr(1));
  UseBuiltTexts();
  Gad_OK.UserData = &ContinueImport;
  Gad_Cancel.UserData = &Remove_ImportDir;
  // With two buttons the second is the OK reply: Enter tries again.
  OpenInfoReq(nullptr, &ImpInDiskPage, &Gad_Cancel, &Gad_OK, &WT_Information);
}

// The MIDI files in the drive's root, directories passed over. The search's
// last code tells how it ended: 18 and 2 are its normal ends.
int SearchDrive(char letter) {
  pc::Dos& dos = shell::Pc().dos();
  // A retry searches from the start, perhaps on another disk, so names and total size must not add
  // up.
  ImportFiles.clear();
  FilesAvail = 0;
  pc::SearchRec search;
  int error = pc::kDosOk;
  {
    // The timer is stopped for the DOS call alone and runs again at the end of the block; the loop
    // below does the same for each further file.
    playback::TimerStopped stopped;
    error = dos.FindFirst(std::string(1, letter) + ":\\*.MID", pc::kAttrAny, search);
  }
  while (error == pc::kDosOk) {
    if (!(search.attributes & (pc::kAttrDirectory | pc::kAttrVolume))) {
      ImportFiles.push_back(search.name);
      // The sum that ContinueImport compares with the free space before copying.
      FilesAvail += search.size;
    }
    playback::TimerStopped stopped;
    error = dos.FindNext(search);
  }
  return error;
}

// Copies in the order found and stops at the first file that leaves InstallError set. Error and
// byte count are reset first, so that the bar starts empty and an earlier failure does not end the
// loop.
void CopyImportFiles(char letter) {
  InstallError = Install_OK;
  FilesCopied = 0;
  gui::LastPerBarWidth = 0xFFFF;
  ImportProgress();
  const std::string from = std::string(1, letter) + ":\\";
  for (const std::string& name : ImportFiles) {
    ShowFileName(name);
    // The target is the current directory, so the caller must have changed into the import
    // directory already.
    CopyFile(name, from, ".", &ImportProgress);
    if (InstallError != Install_OK) break;
  }
}

}  // namespace

GadgetType ImportBreakGad{nullptr, 90, 99, 140, 21, GADGET_BOOL, GAD_TEXT, {}, {}, &BreakText, 0, nullptr,
                          gui::kNoGadgetHelp, &BreakInstallation};
GadgetType CancelImport{nullptr, 29, 99, 74, 27, GADGET_BOOL, 0, {gui::GFX_Buttons, 20, 0, 40},
                        {gui::GFX_Buttons, 30, 0, 40}, &CancelFace, 0, nullptr, gui::kNoGadgetHelp, &CloseTopmost};
GadgetType BeginImport{&CancelImport, 193, 99, 74, 27, GADGET_BOOL, 0, {gui::GFX_Buttons, 20, 0, 40},
                       {gui::GFX_Buttons, 30, 0, 40}, &BeginFace, 0, nullptr, gui::kNoGadgetHelp, &StartImport};
GadgetType IMP_String{&BeginImport, 0, 51, 65, 15, GADGET_STRING, 0, {}, {}, nullptr, 0, &IMP_StringInfo,
                      gui::kNoGadgetHelp, nullptr};
GadgetType IMP_Drives{&IMP_String, 0, 33, 70, 15, GADGET_MULTI, 0, {gui::GFX_Arrows, 0, 15, 6},
                      {gui::GFX_Arrows, 2, 15, 6}, nullptr, 0, &ImportDrivesInfo, gui::kNoGadgetHelp, nullptr};

// Proposes the number after the highest numbered directory. With directories SONGS000 to SONGS004
// and a file SONGS005.MID, next is 5, which the file holds, so the result is "SONGS006".
std::string ProposeImportName() {
  pc::Dos& dos = shell::Pc().dos();
  // One place for each number from 0 to 999, the range that NumberOf can return.
  std::vector<bool> taken(kHighestNumber + 1, false);
  int next = 0;
  pc::SearchRec search;
  for (int e = dos.FindFirst(shell::OurDir + "\\SONGS*.*", pc::kAttrAny, search); e == pc::kDosOk;
       e = dos.FindNext(search)) {
    const int n = NumberOf(search.name);
    if (n < 0) continue;
    taken[static_cast<std::size_t>(n)] = true;
    // Any directory counts, read-only or hidden too: its number is in use.
    if ((search.attributes & pc::kAttrDirectory) && n >= next) next = n + 1;
  }
  // A file may hold the next name; the number after it, or past 999 the
  // lowest one free, is proposed instead.
  while (next <= kHighestNumber && taken[static_cast<std::size_t>(next)]) ++next;
  if (next > kHighestNumber) {
    // With SONGS999 in use, next has reached 1000 and the lowest gap is taken. If there is none,
    // find returns the end, index 1000, and the proposal is empty.
    next = static_cast<int>(std::find(taken.begin(), taken.end(), false) - taken.begin());
  }
  return next > kHighestNumber ? std::string{} : NumberedName(next);
}

// Dots are refused outright, so neither an extension nor "." or ".." gets through; the DOS name
// rules decide the rest.
bool ValidImportName(std::string_view name) {
  return !name.empty() && name.size() <= kImportNameChars && name.find('.') == std::string_view::npos &&
         pc::IsValidShortName(name);
}

// Returns 0 when there is no drive, which StartImport checks before it goes on.
char ImportDriveLetter() {
  if (ImportDrivesInfo.Entries == 0) return 0;
  return ImportDrivesInfo.Selected == 1 && ImportDrivesInfo.Entries > 1 ? 'B' : 'A';
}

void OpenImportRequester() {
  IMP_StringInfo.MaxChars = kImportNameChars + 1;
  const std::string proposal = ProposeImportName();
  // The whole buffer is cleared first, so an empty proposal leaves an empty field.
  IMP_StringInfo.Buffer.fill('\0');
  std::memcpy(IMP_StringInfo.Buffer.data(), proposal.data(), proposal.size());

  const int drives_x = 22 + gui::StringLen(shell::TextOf(357), 1) + 5;
  const int name_x = 22 + gui::StringLen(shell::TextOf(358), 1) + 5;
  // Both fields line up behind the wider label. With label widths of 60 and 80 the ends are 87 and
  // 107, so the drive choice stands at 107 and the name field at 109.
  const int x = std::max(drives_x, name_x);
  IMP_Drives.X = static_cast<std::int16_t>(x);
  IMP_String.X = static_cast<std::int16_t>(x + 2);

  // The machine's floppy drives only: none, A: alone, or A: and B:.
  DiskDriveA.SetLongName("A:");
  DiskDriveA.DosName = "A:";
  DiskDriveA.PType = shell::PTYPE_DRIVE;
  DiskDriveB.SetLongName("B:");
  DiskDriveB.DosName = "B:";
  DiskDriveB.PType = shell::PTYPE_DRIVE;
  // 255 stands for no floppy drive and 0 for one; other values give two entries.
  ImportDrivesInfo.Entries = shell::NumberOfDiskDrives == 255 ? 0 : shell::NumberOfDiskDrives == 0 ? 1 : 2;
  DiskDriveA.Next = ImportDrivesInfo.Entries > 1 ? &DiskDriveB : nullptr;
  DiskDriveB.Prev = &DiskDriveA;
  // The choice stays from one opening to the next.
  if (ImportDrivesInfo.Selected >= ImportDrivesInfo.Entries) ImportDrivesInfo.Selected = 0;
  ImportDrivesInfo.NewSelect = gui::kNoNewSelect;
  ImportDrivesInfo.BackCol = 15;
  ImportDrivesInfo.SelCol = 11;
  ImportDrivesInfo.PreSelCol = 7;
  ImportDrivesInfo.List = &DiskDriveA;
  ImportDrivesInfo.GFXWide = 16;
  ImportDrivesInfo.GFXHeigh = 15;
  ImportDrivesInfo.LineProc = &gui::PrintLine;
  // Without a floppy drive there is nothing to import from.
  if (ImportDrivesInfo.Entries == 0) {
    BeginImport.Flags |= GAD_INACTIVE;
  } else {
    BeginImport.Flags &= static_cast<std::uint16_t>(~GAD_INACTIVE);
  }

  gui::OpenRequester(159, 75, 320, 180, &IMP_Drives, &WT_Import, gui::PatternColour(1), &IMP_GFXLayer, 1,
                     &BeginImport, &CancelImport);
}

// On failure the import requester stays open under the message, whose OK closes just the message,
// so that another name can be tried.
void StartImport() {
  if (ImportDriveLetter() == 0) return;
  playback::Stop();
  gui::MakeBusy();
  ImportName = FieldText(IMP_StringInfo);
  pc::Dos& dos = shell::Pc().dos();
  bool usable = false;
  // Cleared at each start, so that Cancel cannot remove a directory made by an earlier import.
  import_dir_made = false;
  // A name such as "..", "\" or "..\x" would reach the program directory or
  // its parents: only a plain DOS name becomes a song directory.
  if (ValidImportName(ImportName)) {
    const int error = dos.MakeDir(ImportDir());
    std::uint8_t attributes = 0;
    import_dir_made = error == pc::kDosOk;
    // 5 is also what a file of that name or a refusal gives: an existing
    // directory is used only when it really is one.
    usable = import_dir_made || (error == pc::kDosAccessDenied && dos.GetAttributes(ImportDir(), attributes) == 0 &&
                                 (attributes & pc::kAttrDirectory));
  }
  gui::MakeNotBusy();
  if (!usable) return ShowDirError();
  ContinueImport();
}

void ContinueImport() {
  gui::MakeBusy();
  // Closes whatever led here: the import requester at the first run, the message on a retry.
  gui::CloseRequester();
  const char letter = ImportDriveLetter();
  const int ended = SearchDrive(letter);
  gui::MakeNotBusy();
  // A missing disk gets its own message with the drive's letter; its OK comes back to this
  // function.
  if (ended == pc::kDosDriveNotReady || ended == pc::kDosInvalidDrive) return ShowInsertDisk(letter);
  if (ended != pc::kDosNoMoreFiles && ended != pc::kDosFileNotFound) {
    return DiskError(&Remove_ImportDir, &ContinueImport, ended);
  }

  pc::Dos& dos = shell::Pc().dos();
  // The space is asked for on the program's drive, where the import directory lies, and not on the
  // floppy.
  if (dos.DiskFree(shell::OurDir.empty() ? 0 : shell::OurDir[0]) < FilesAvail) {
    Gad_OK.UserData = &Remove_ImportDir;
    OpenInfoReq(&ImpFreePage1, &ImpFreePage2, &Gad_OK, nullptr, &WT_Information);
    return;
  }
  // The copy goes into the import directory or nowhere.
  if (dos.ChangeDir(ImportDir()) != pc::kDosOk) return ShowDirError();
  shell::PathString = ImportDir();

  progress_requester = gui::OpenRequester(159, 70, 320, 176, &ImportBreakGad, &WT_Import, gui::PatternColour(1),
                                          &D_IMP_GFXLayer, 1, nullptr, nullptr);
  // CopyImportFiles runs to its end before control returns here, so the requester can be closed
  // straight afterwards.
  if (!progress_requester) return;
  CopyImportFiles(letter);
  gui::CloseRequester();
  progress_requester = nullptr;
}

// The way out of the messages that come before copying, when a directory just made is still empty.
// A directory that was there before is kept, and the flag is cleared so that a second call removes
// nothing.
void Remove_ImportDir() {
  if (import_dir_made) shell::Pc().dos().RemoveDir(ImportDir());
  import_dir_made = false;
  gui::CloseRequester();
}

void ResetImportState() {
  ImportName.clear();
  ImportFiles.clear();
  ImportDrivesInfo = gui::MultiInfoType{};
  IMP_StringInfo = gui::StringInfoType{};
  progress_requester = nullptr;
  import_dir_made = false;
  insert_disk_line.clear();
  // The language's lookup is put back before it is forgotten; otherwise BuiltTexts would stay
  // installed and return empty texts.
  if (gui::TextLookup == &BuiltTexts) gui::TextLookup = language_lookup;
  language_lookup = nullptr;
}

}  // namespace app
