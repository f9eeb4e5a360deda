/*
 * Carries an installation from two typed directories to a finished copy. BeginInstall reads the
 * fields, MakeInstallDir settles and enters the directories, InitInstall lists the language files
 * and adds up the sizes, and Install does the copying. The stages must run in that order, because
 * each relies on the InstallFrom, InstallTo, InstallError and current directory that the one
 * before it left. A wrong directory leaves the fields open for another try, while a later error
 * ends in a message whose button runs EndPrg. After a full copy the target becomes the program
 * directory and the configuration requester opens.
 */
#include "app/install.h"

#include <algorithm>
#include <cstring>

#include "app/copy_file.h"
#include "app/dialogs.h"
#include "app/messages.h"
#include "app/install_launcher.h"
#include "app/main_desktop.h"
#include "drivers/host/vq_drv.h"
#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget_draw.h"
#include "gui/gfx.h"
#include "gui/layers.h"
#include "gui/per_bar.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "pc/dos_error.h"
#include "pc/dos_names.h"
#include "shell/language.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"

namespace app {

// Every name here and in DemoFiles must be present in the source, or InitInstall stops with
// Install_Read_Error before anything is copied. Language files are the exception: they are
// searched for, so there may be none.
const std::array<std::string_view, 12> GeneralFiles{
    "seqdeck",      "seqdeck.cfg",  "seqdeck.desktop", "midi_ipx.drv", "midi_pdu.drv", "midi_wvc.drv",
    "midi_tcd.drv", "midi_com.drv", "midi_lkn.drv",    "midi_lkc.drv", "midi_fmx.drv", "midi_pgb.drv",
};
const std::array<std::string_view, 15> DemoFiles{
    "demo0001.mid", "demo0002.mid", "demo0003.mid", "demo0004.mid", "demo0005.mid",
    "demo0006.mid", "demo0007.mid", "demo0008.mid", "demo0009.mid", "demo0010.mid",
    "demo0011.mid", "demo0012.mid", "demo0013.mid", "license.txt",  "sources.tsv",
};

std::string InstallFrom;
std::string InstallTo;
// Bare file names as the search reported them. InitInstall fills the list and Install copies from
// it, so both work on the same set of files.
std::vector<std::string> LanFiles;

gui::StringInfoType InstallFromInfo{};
gui::StringInfoType InstallToInfo{};

namespace {

constexpr std::uint8_t kBack = 10;
// Left edge of the two changing names, to the right of their labels at x 68.
constexpr int kNameX = 158;
constexpr int kNameWide = 250;
constexpr int kNameHigh = 13;
// Shared by the frame in the picture and by InstallProgress, so that the bar stays inside its
// frame.
constexpr int kBarX = 68;
constexpr int kBarY = 150;
constexpr int kBarWide = 300;
constexpr int kBarHigh = 17;

// The target shown until the user types one: the per-user data directory
// where the host names one, else the DOS habit.
constexpr std::string_view kFallbackTarget = "c:\\seqdeck";

TextType WT_Install{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 138};
TextType WT_InstallError{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 122};
TextType ReturnText{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 141};
TextType BeginText{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 142};
TextType BreakText{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 143};

// Install_GFX.
FillBoxType InstallBox{10, 8, 416, 180, kBack};
Col3RectType InstallFrame{10, 8, 416, 180, 1, 10, 15};
TextType DirGroupTitle{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 190};
GroupType DirGroup{20, 100, 396, 82, 0, &DirGroupTitle};
TextType FromLabel{nullptr, 30, 106, 0, ALIGN_LEFT, 1, 186};
TextType ToLabel{nullptr, 30, 143, 0, ALIGN_LEFT, 1, 185};
GFX_Type InstallArt{gui::GFX_Config, 305, 110, 96, 67, 30, 0, 42};
GFX_Type TitleStrip{gui::GFX_QuorInfo, 58, 18, 320, 23, 0, 0, 40};
TextType WelcomeShadow{nullptr, 220, 70, 1, ALIGN_CENTER, 3, 183};
TextType WelcomeFace{nullptr, 218, 68, 15, ALIGN_CENTER, 3, 183};
TextType AboutShadow{nullptr, 220, 45, 1, ALIGN_CENTER, 1, 182};
TextType AboutFace{nullptr, 218, 43, 15, ALIGN_CENTER, 1, 182};

// The chain is declared from its end, since a node can only point to one already declared. It
// starts at Install_GFX with the filled box. The shadows come before the faces, which sit two
// pixels up and left (218, 68 against 220, 70) and must be drawn over them.
GFXLayerType L_AboutFace{nullptr, LAYER_TXT, &AboutFace};
GFXLayerType L_AboutShadow{&L_AboutFace, LAYER_TXT, &AboutShadow};
GFXLayerType L_WelcomeFace{&L_AboutShadow, LAYER_TXT, &WelcomeFace};
GFXLayerType L_WelcomeShadow{&L_WelcomeFace, LAYER_TXT, &WelcomeShadow};
GFXLayerType L_TitleStrip{&L_WelcomeShadow, LAYER_GFX, &TitleStrip};
GFXLayerType L_InstallArt{&L_TitleStrip, LAYER_GFX, &InstallArt};
GFXLayerType L_ToLabel{&L_InstallArt, LAYER_TXT, &ToLabel};
GFXLayerType L_FromLabel{&L_ToLabel, LAYER_TXT, &FromLabel};
GFXLayerType L_DirGroup{&L_FromLabel, LAYER_GROUP, &DirGroup};
GFXLayerType L_InstallFrame{&L_DirGroup, LAYER_COL3RECT, &InstallFrame};
GFXLayerType Install_GFX{&L_InstallFrame, LAYER_FILLBOX, &InstallBox};

// Installing_GFX: the group gives way to the two name lines and the bar.
FillBoxType InstallingBox{11, 95, 394, 87, kBack};
RectType InstallingFrame{20, 100, 396, 82, 0};
RectType BarFrame{kBarX, kBarY, kBarWide, kBarHigh, 0};
TextType CopyingLabel{nullptr, 68, 110, 0, ALIGN_LEFT, 1, 187};
TextType ToDirLabel{nullptr, 68, 124, 0, ALIGN_LEFT, 1, 188};

// Linked in the same way: Installing_GFX starts with a filled box that wipes the directory group
// before the frames and labels are drawn.
GFXLayerType L_ToDirLabel{nullptr, LAYER_TXT, &ToDirLabel};
GFXLayerType L_CopyingLabel{&L_ToDirLabel, LAYER_TXT, &CopyingLabel};
GFXLayerType L_BarFrame{&L_CopyingLabel, LAYER_RECT, &BarFrame};
GFXLayerType L_InstallingFrame{&L_BarFrame, LAYER_RECT, &InstallingFrame};
GFXLayerType Installing_GFX{&L_InstallingFrame, LAYER_FILLBOX, &InstallingBox};

// Null while no install requester is open. The drawing helpers test for this through InstallWindow
// and then draw nothing.
gui::RequesterType* install_requester = nullptr;

// The message engine draws the layout; the button's action is set here.
void ShowInstallMessage(PageType* heading, PageType* body, GadgetType* button) {
  OpenInfoReq(heading, body, button, nullptr, &WT_InstallError);
}

void ShowEntryError(PageType* heading, PageType* body) {
  // The button is a shared gadget, so its action is set anew before each message.
  Gad_OK.UserData = &CloseMessage;
  ShowInstallMessage(heading, body, &Gad_OK);
}

void ShowFatalError(PageType* heading, PageType* body) {
  // After this message there is no way back to the fields: the button ends the program.
  NotFoundGadExit.UserData = &EndPrg;
  ShowInstallMessage(heading, body, &NotFoundGadExit);
}

// Text longer than 119 characters is cut so that a closing zero always fits. StringLen counts that
// zero: "c:\seqdeck" has 10 characters and gives 11.
void SetField(gui::StringInfoType& info, std::string_view text) {
  info.Buffer.fill('\0');
  const std::size_t n = std::min<std::size_t>(text.size(), kInstallPathChars - 1);
  std::memcpy(info.Buffer.data(), text.data(), n);
  info.StringLen = static_cast<std::uint8_t>(n + 1);
  info.DispPos = 0;
  info.CursorPos = 0;
}

// The search for the closing zero is bounded by the buffer's size, so a buffer without one is
// still read only to its end.
std::string FieldText(const gui::StringInfoType& info) {
  return std::string(info.Buffer.data(), ::strnlen(info.Buffer.data(), info.Buffer.size()));
}

std::string LowerAscii(std::string text) {
  shell::LowerCasePString(text);
  return text;
}

// A DOS path without its trailing "\", except that a root keeps its drive
// and colon only ("C:"), as OurDir holds it.
std::string WithoutTrailingSlash(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// The DOS form of the host's per-user directory: its deepest existing
// ancestor as DOS names it, the rest as typed where it fits 8.3.
std::string PresetTarget() {
  // Climbs from the full path until DOS has a name for what is left. If DOS knew /data as D:\,
  // then /data/apps/seq would leave "seq" and "apps" in the list, and adding them in reverse gives
  // d:\apps\seq. The host's root itself is never tried.
  std::string host_dir = shell::Pc().requests().install_dir;
  std::vector<std::string> missing;
  while (!host_dir.empty() && host_dir != "/") {
    if (const auto dos_path = shell::Pc().drives().DosPathOf(host_dir)) {
      std::string preset = WithoutTrailingSlash(*dos_path);
      for (auto part = missing.rbegin(); part != missing.rend(); ++part) preset += "\\" + *part;
      return LowerAscii(preset);
    }
    const std::size_t slash = host_dir.rfind('/');
    if (slash == std::string::npos) break;
    const std::string part = host_dir.substr(slash + 1);
    // One part that DOS could not name spoils the whole path, so the fallback is used.
    if (!pc::IsValidShortName(part)) break;
    missing.push_back(part);
    host_dir = slash == 0 ? "/" : host_dir.substr(0, slash);
  }
  return std::string(kFallbackTarget);
}

gui::WindowType* InstallWindow() { return install_requester ? install_requester->Window : nullptr; }

// Handed to CopyFile as its progress callback. Window coordinates are added on every call, because
// the constants are relative to the window.
void InstallProgress() {
  gui::WindowType* w = InstallWindow();
  if (!w) return;
  DrawCopyProgress(w->UpperLeftX + kBarX, w->UpperLeftY + kBarY, kBarWide, kBarHigh);
}

void WriteNameLine(int y, const std::string& text) {
  gui::WindowType* w = InstallWindow();
  if (!w) return;
  const int x = w->UpperLeftX + kNameX;
  const int top = w->UpperLeftY + y;
  // Clears the line first, or the end of a longer earlier name would remain behind a shorter one.
  gui::DrawFillBox(x, top, kNameWide, kNameHigh, kBack);
  gui::WriteString(x, top, kNameWide, 0, LowerAscii(text), 1);
}

// The two buttons leave, with a pixel around each, and Break takes their
// place behind the target field.
void ShowInstallingView() {
  gui::WindowType* w = InstallWindow();
  // Takes Return and Begin out of the gadget chain, which now runs From, To, Break. OpenInstallReq
  // puts them back.
  InstallToString.NextGadget = &BreakGad;
  // The installing picture covers the two fields: a press there must not
  // start typing into the picture.
  InstallFromString.Flags |= GAD_INACTIVE;
  InstallToString.Flags |= GAD_INACTIVE;
  if (!w) return;
  for (GadgetType* g : {&ReturnGad, &BeginGad}) {
    const int x = w->UpperLeftX + g->X - 1;
    const int y = w->UpperLeftY + g->Y - 1;
    const int wide = g->Wide + 2;
    const int high = g->Heigh + 2;
    // The Pattern field holds either a pointer or a plain colour number. Values up to 16 are taken
    // as colours and must not be dereferenced.
    const auto pattern = reinterpret_cast<std::uintptr_t>(w->Pattern);
    if (pattern > 16) {
      gui::DrawGFXPatternBox(x, y, wide, high, *w->Pattern);
    } else {
      gui::DrawFillBox(x, y, wide, high, static_cast<std::uint8_t>(pattern));
    }
  }
  gui::DrawGFXLayer(w->UpperLeftX, w->UpperLeftY, &Installing_GFX);
  gui::PrintGadget(w->UpperLeftX, w->UpperLeftY, &BreakGad, w);
}

// Found with every attribute allowed, and a file: a directory of that name
// cannot be copied.
bool FindFile(const std::string& path, std::uint32_t& size) {
  // The short form is needed because a name such as "seqdeck.desktop" does not fit 8.3. The size
  // is written only when the file is found.
  pc::SearchRec search;
  std::string short_path;
  if (shell::Pc().dos().ShortPath(path, short_path) != pc::kDosOk) return false;
  if (shell::Pc().dos().FindFirst(short_path, pc::kAttrAny, search) != pc::kDosOk) return false;
  if (search.attributes & pc::kAttrDirectory) return false;
  size = search.size;
  return true;
}

// InstallError must be Install_OK beforehand, since it is also the result: an error left from
// earlier would make a good copy count as failed. The lines at 110 and 124 match the heights of
// the two labels.
bool CopyOne(std::string_view name, const std::string& to_dir) {
  WriteNameLine(110, std::string(name));
  WriteNameLine(124, to_dir + "\\" + std::string(name));
  CopyFile(name, InstallFrom, to_dir, &InstallProgress);
  return InstallError == Install_OK;
}

// The program directory is the target now: what the program looks up there
// follows it.
void MoveProgramDirectory() {
  // InstallTo has no trailing "\" here, as OurDir requires and as the joined song path expects.
  shell::OurDir = InstallTo;
  shell::PathString = InstallTo + "\\" + std::string(DemoDir);
  shell::Pc().dos().ChangeDir(shell::PathString);
  drivers::MoveDriverDirectory(shell::OurDir);
  shell::ReadLanguageDir();
  // The loaded language stays the chosen one of the new list.
  std::uint8_t index = 0;
  // Starts after the first node and stops before the last, so neither end of the list is compared
  // or counted in the index. Without a match the old selection stays.
  for (shell::Select_List* e = shell::LanguageList ? shell::LanguageList->Next : nullptr; e && e->Next;
       e = e->Next, ++index) {
    if (e->DosName == shell::LanguageFile) {
      shell::LanguageSel = index;
      shell::LanguageSelAdr = e;
      break;
    }
  }
}

}  // namespace

// Break covers x 158 to 277 and so overlaps both Return (43 to 162) and Begin (273 to 392) on the
// same row. That is why those two must be wiped before it is drawn.
GadgetType BreakGad{nullptr, 158, 199, 120, 21, GADGET_BOOL, GAD_TEXT, {}, {}, &BreakText, 0, nullptr,
                    gui::kNoGadgetHelp, &BreakInstallation};
GadgetType BeginGad{nullptr, 273, 199, 120, 21, GADGET_BOOL, GAD_TEXT, {}, {}, &BeginText, 0, nullptr,
                    gui::kNoGadgetHelp, &BeginInstall};
GadgetType ReturnGad{&BeginGad, 43, 199, 120, 21, GADGET_BOOL, GAD_TEXT, {}, {}, &ReturnText, 0, nullptr,
                     gui::kNoGadgetHelp, &EndPrg};
// The chain runs From, To, Return, Begin. This link is the one that changes while files are being
// copied.
GadgetType InstallToString{&ReturnGad, 30, 159, 240, 15, GADGET_STRING, 0, {}, {}, nullptr, 0, &InstallToInfo,
                           gui::kNoGadgetHelp, nullptr};
GadgetType InstallFromString{&InstallToString, 30, 122, 240, 15, GADGET_STRING, 0, {}, {}, nullptr, 0,
                             &InstallFromInfo, gui::kNoGadgetHelp, nullptr};

void OpenInstallReq() {
  InstallFromInfo.MaxChars = kInstallPathChars;
  InstallToInfo.MaxChars = kInstallPathChars;
  // The source is reset to the program directory at each opening, but a target already in its
  // field is kept.
  SetField(InstallFromInfo, LowerAscii(shell::OurDir));
  if (FieldText(InstallToInfo).empty()) SetField(InstallToInfo, PresetTarget());
  InstallToString.NextGadget = &ReturnGad;
  InstallFromString.Flags &= static_cast<std::uint16_t>(~GAD_INACTIVE);
  InstallToString.Flags &= static_cast<std::uint16_t>(~GAD_INACTIVE);
  install_requester = gui::OpenRequester(89, 40, 460, 272, &InstallFromString, &WT_Install, gui::PatternColour(1),
                                         &Install_GFX, 1, &BeginGad, &ReturnGad);
}

// Leaves its verdict in InstallError. Only on success are InstallFrom and InstallTo replaced by
// their absolute forms; on failure they stay as typed.
void MakeInstallDir() {
  pc::Dos& dos = shell::Pc().dos();
  // With NumberOfDiskDrives at 0, a source such as "b:\songs" is refused before DOS is asked to go
  // there.
  if (shell::NumberOfDiskDrives == 0 && InstallFrom.size() >= 2 && (InstallFrom[0] == 'b' || InstallFrom[0] == 'B') &&
      InstallFrom[1] == ':') {
    InstallError = From_Dir_Not_Found;
    return;
  }
  // Both absolute before the first change of directory: a relative source
  // would otherwise be looked for inside the target.
  std::string from;
  std::string to;
  const bool from_known = dos.FullPath(InstallFrom, from) == pc::kDosOk;
  const bool to_known = dos.FullPath(InstallTo, to) == pc::kDosOk;
  // Changing to the source is the test that it exists. A bad source is reported ahead of a bad
  // target.
  if (!from_known || dos.ChangeDir(from) != pc::kDosOk) {
    InstallError = From_Dir_Not_Found;
    return;
  }
  if (!to_known) {
    InstallError = Couldnt_Make_SubDir;
    return;
  }
  // Installing onto the source would empty every file it copies.
  if (from == to || dos.SameFile(from, to)) {
    InstallError = Couldnt_Make_SubDir;
    return;
  }
  // A target that can be entered is used as it is; otherwise it is made and then entered. It must
  // end up current, because DemoDir is created relative to it and the free space is later asked
  // for the current drive.
  if (dos.ChangeDir(to) != pc::kDosOk) {
    if (dos.MakeDir(to) != pc::kDosOk || dos.ChangeDir(to) != pc::kDosOk) {
      InstallError = Couldnt_Make_SubDir;
      return;
    }
  }
  dos.MakeDir(std::string(DemoDir));  // an existing one is used as it is
  // A root such as "C:\" becomes "C:", so adding "\" and a name never doubles the backslash.
  InstallFrom = WithoutTrailingSlash(from);
  InstallTo = WithoutTrailingSlash(to);
  InstallError = Install_OK;
}

// Does not clear InstallError, so it relies on the Install_OK that MakeInstallDir left. Nothing is
// written to the target here.
void InitInstall() {
  pc::Dos& dos = shell::Pc().dos();
  if (InstallFrom.empty() || InstallFrom.back() != '\\') InstallFrom += '\\';
  LanFiles.clear();
  FilesAvail = 0;
  pc::SearchRec search;
  for (int e = dos.FindFirst(InstallFrom + "*.TXL", pc::kAttrAny, search); e == pc::kDosOk; e = dos.FindNext(search)) {
    // A directory may also match *.TXL, but it cannot be copied as a file.
    if (search.attributes & pc::kAttrDirectory) continue;
    LanFiles.push_back(search.name);
    FilesAvail += search.size;
  }
  // The two arrays differ in length and therefore in type, so the loop walks pointers to their
  // first elements and finds the matching count by comparing the pointer.
  for (const auto* list : {static_cast<const std::string_view*>(GeneralFiles.data()), DemoFiles.data()}) {
    const std::size_t count = list == GeneralFiles.data() ? GeneralFiles.size() : DemoFiles.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t size = 0;
      if (!FindFile(InstallFrom + std::string(list[i]), size)) {
        InstallError = Install_Read_Error;
        return;
      }
      FilesAvail += size;
    }
  }
  // Drive 0 means the current drive in DOS, which is the target's since MakeInstallDir. Free space
  // exactly equal to the total is enough.
  if (dos.DiskFree(0) < FilesAvail) InstallError = Not_Enough_Free;
}

void Install() {
  InstallError = Install_OK;
  FilesCopied = 0;
  // No bar 300 pixels wide can reach this value, so a width left from an earlier bar cannot be
  // mistaken for the current one.
  gui::LastPerBarWidth = 0xFFFF;
  InstallProgress();
  for (std::string_view name : GeneralFiles) {
    // The first failure ends the installation with InstallError still set for BeginInstall. Files
    // copied so far stay in the target.
    if (!CopyOne(name, InstallTo)) return;
  }
  // Must follow the loop above, which copies the source's launcher to the same place and would
  // overwrite the new one.
  std::string launcher;
  if (shell::Pc().dos().ShortPath(InstallTo + "\\" + std::string(kLauncherFile), launcher) != pc::kDosOk ||
      !WriteLauncher(launcher)) {
    InstallError = Install_Read_Error;
    return;
  }
  for (const std::string& name : LanFiles) {
    if (!CopyOne(name, InstallTo)) return;
  }
  const std::string songs = InstallTo + "\\" + std::string(DemoDir);
  for (std::string_view name : DemoFiles) {
    if (!CopyOne(name, songs)) return;
  }
}

void BeginInstall() {
  InstallFrom = FieldText(InstallFromInfo);
  InstallTo = FieldText(InstallToInfo);
  MakeInstallDir();
  // Both checks come before the view changes, so the fields and buttons are still in use and the
  // user can correct the entry and begin again.
  if (InstallError == Couldnt_Make_SubDir) return ShowEntryError(&SubPage1, &SubPage2);
  if (InstallError == From_Dir_Not_Found) return ShowEntryError(&FromPage1, &FromPage2);

  ShowInstallingView();
  InitInstall();
  if (InstallError == Install_Read_Error) return ShowFatalError(&InstReadPage1, &InstReadPage2);
  if (InstallError == Not_Enough_Free) return ShowFatalError(&NoFreePage1, &NoFreePage2);

  Install();
  // A break ends the program without a message; any other error is shown as a read error.
  switch (InstallError) {
    case Install_OK:
      MoveProgramDirectory();
      // The configuration requester takes the install requester's place.
      OpenTheConfigReq();
      // Cleared so that later drawing calls find no window instead of one that has been replaced.
      install_requester = nullptr;
      break;
    case Break_Install:
      EndPrg();
      break;
    default:
      ShowFatalError(&InstReadPage1, &InstReadPage2);
      break;
  }
}

void ResetInstallState() {
  InstallFrom.clear();
  InstallTo.clear();
  LanFiles.clear();
  // With the target field empty, the next OpenInstallReq works out the preset again. It also sets
  // MaxChars, which is reset here too.
  InstallFromInfo = gui::StringInfoType{};
  InstallToInfo = gui::StringInfoType{};
  InstallToString.NextGadget = &ReturnGad;
  InstallFromString.Flags = 0;
  InstallToString.Flags = 0;
  install_requester = nullptr;
}

}  // namespace app
