/*
 * Puts the configuration list on screen in a load and a save requester and turns button presses
 * into GetSongCfg, AddSongCfg and DelSongCfg calls. Saving and deleting work on the name typed in
 * the string field, loading on the entry selected in the list. Questions and disk errors open a
 * further requester whose OK or Retry callback closes it first, then runs the operation again or
 * for the first time. The callbacks take no arguments, so what they need waits in globals: the
 * gadgets, OverWrite and delete_position. Results come back through SC_IOError and SMF_MemError.
 */
#include "app/song_cfg_req.h"

#include <algorithm>
#include <string>

#include "app/dialogs.h"
#include "app/requester_lists.h"
#include "app/requester_parts.h"
#include "app/song_cfg.h"
#include "gui/desktop.h"
#include "gui/gadget.h"
#include "gui/gadget_draw.h"
#include "gui/gfx.h"
#include "gui/mouse.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "playback/transport.h"

namespace app {
namespace {

constexpr RenderType kCheckOn{gui::GFX_ChkMark, 6, 0, 16};
constexpr RenderType kCheckOff{gui::GFX_ChkMark, 9, 0, 16};

// Both hooks are tested before each call, so they may stay unset.
SongCfgReqHooks hooks;
ListRecord load_list_info = MakeListRecord(&gui::PrintLineCfg);
ListRecord save_list_info = MakeListRecord(&gui::PrintLineCfg);
gui::StringInfoType save_name_info{};

ButtonLabel load_label(149), exit_load_label(151), save_label(148), exit_save_label(151), delete_label(147);

GadgetType Button(GadgetType* next, int x, int y, ButtonLabel& label, std::uint16_t help, GadgetProcType action,
                  bool is_default = false) {
  GadgetType g = RequesterButton(x, y, label, help, action, is_default);
  g.NextGadget = next;
  return g;
}
GadgetType Check(GadgetType* next, int y, std::uint16_t help) {
  return GadgetType{next,  212,      static_cast<std::int16_t>(y), 24,      21, GADGET_BOOL, GAD_TOGGLE | GAD_SELECT,
                    kCheckOff, kCheckOn, nullptr,                   0, nullptr, help, nullptr};
}

void CloseReq() { gui::CloseRequester(); }

TextType WT_SaveCfg = WindowTitle(124);
TextType WT_LoadCfg = WindowTitle(125);

void NoSong() {
  Gad_OK.UserData = &CloseMessage;
  OpenInfoReq(&NoSongPage1, &NoSongPage2, &Gad_OK, nullptr, &WT_Information);
}

// Only a winding or paused song stops; a playing one goes on.
void StopIfWindingOrPaused() {
  if (playback::FFrw || playback::Rew || playback::PAUSED) playback::Stop();
}

void ShowOwnSettingFirst(GadgetType& list) {
  // The own setting has no record but takes a line, hence the extra one: 3 stored configurations
  // give 4 lines.
  shell::Select_List* own = SongCfgEntry(0);
  SetListContents(list, own, static_cast<std::uint16_t>(SongCfgNum + 1));
}

std::string NameField() {
  const auto& b = save_name_info.Buffer;
  // Without a zero in the buffer, the whole buffer is the name.
  return std::string(b.data(), std::find(b.begin(), b.end(), '\0') - b.begin());
}

// The mixer box stands for five parts, 1 + 2 + 4 + 8 + 64 = 79. With instruments (16) and IN_CRT
// (32) that makes 127, which is IN_ALL. Tempo, tune and master volume are written to the record in
// any case; the flags decide whether a load applies them.
std::uint16_t ChosenFlags() {
  std::uint16_t flags = 0;
  if (MixerCheckGad.Flags & GAD_SELECT) flags |= IN_PANPOT | IN_CHORUS | IN_REVERB | IN_VOLUME | IN_OMS;
  if (InsCheckGad.Flags & GAD_SELECT) flags |= IN_INSTR;
  if (TransCheckGad.Flags & GAD_SELECT) flags |= IN_CRT;
  return flags;
}

void Message(PageType* heading, PageType* body) {
  // Gad_OK is shared by all these requesters, so its action must be set before each opening.
  // Otherwise the OK of a plain message could still run the action of the last question, such as
  // DelSureOk.
  Gad_OK.UserData = &CloseMessage;
  OpenInfoReq(heading, body, &Gad_OK, nullptr, &WT_Information);
}

// A question with Cancel (closes) and OK.
void Ask(PageType* heading, PageType* body, GadgetProcType ok) {
  Gad_Cancel.UserData = &CloseMessage;
  Gad_OK.UserData = ok;
  OpenInfoReq(heading, body, &Gad_Cancel, &Gad_OK, &WT_Information);
}

// The list position of the configuration named exactly `name` (0 = the
// own setting), or -1.
int PositionOfName(const std::string& name) {
  int position = 0;
  // The comparison is exact, upper and lower case included. The list ends at an entry with a
  // nonzero Sentinel, not at a null pointer.
  for (shell::Select_List* e = SongCfgEntry(0); e && e->Sentinel == 0; e = e->Next, ++position)
    if (e->LongNameText() == name) return position;
  return -1;
}

void AddEqualOk() {
  // The question has to close first, because DoAddConfig closes one more requester on success,
  // which is meant to be the save requester.
  gui::CloseRequester();
  DoAddConfig();
}

void RetryLoad() {
  gui::CloseRequester();
  LoadSongCfg();
}
void RetryAdd() {
  gui::CloseRequester();
  DoAddConfig();
}

// Set by DelConfig before the question opens. It still fits on a retry, since a failed delete
// returns before the list is changed.
int delete_position = 0;
void DoDelete();
void RetryDelete() {
  gui::CloseRequester();
  DoDelete();
}
void DelSureOk() {
  gui::CloseRequester();
  DoDelete();
}
void DoDelete() {
  gui::MakeBusy();
  DelSongCfg(delete_position, playback::SongPath, playback::OpenName);
  gui::MakeNotBusy();
  if (song::SMF_MemError) return;
  if (SC_IOError != 0) {
    DiskError(&CloseReq, &RetryDelete, SC_IOError);
    return;
  }
  // The deleted entry has been freed and the count is one lower, so the gadget needs its contents
  // set again before it is redrawn.
  ShowOwnSettingFirst(SaveCfgReqGad);
  save_list_info.StrControl = &SaveCfgString;
  save_name_info.Buffer.fill('\0');
  if (gui::DeskTop.FirstRequester) {
    gui::WindowType* w = gui::DeskTop.FirstRequester->Window;
    RedrawListGadget(SaveCfgReqGad, w);
    const gui::GadgetPosType o = gui::GadgetOrigin(w);
    gui::PrintGadget(o.x, o.y, &SaveCfgString, w);
  }
  if (hooks.redraw_song_line) hooks.redraw_song_line();
}

}  // namespace

namespace {
// The global list gadgets keep pointing into these records, so they need static storage.
ListControls load_controls, save_controls;

GFXLayerType* LoadLayers() {
  static Decoration d;
  // Filled on the first call only; later openings reuse the chain instead of adding every piece
  // again.
  if (d.Empty()) {
    d.Sunken(13, 5, 174, 118);
    d.Label(17, 8, 206);
    d.VertLinePair(204, 4, 130);
  }
  return d.Chain();
}

GFXLayerType* SaveLayers() {
  static Decoration d;
  if (d.Empty()) {
    d.Sunken(13, 5, 174, 143);
    d.Label(17, 8, 206);
    d.Sunken(199, 5, 115, 143);
    d.Label(203, 8, 207);
    d.Outline(206, 24, 101, 93, 0);
    // These three labels belong to the check boxes at y 32, 58 and 84, each 4 lower than its box.
    // Moving a box means moving its label too.
    d.Label(240, 36, 208);
    d.Label(240, 62, 209);
    d.Label(240, 88, 210);
    d.HoriLinePair(4, 155, 324);
  }
  return d.Chain();
}
}  // namespace

GadgetType ExitLoadCfg = Button(nullptr, 214, 40, exit_load_label, 215, &CloseReq);
GadgetType LoadCfg = Button(&ExitLoadCfg, 214, 5, load_label, 214, &LoadSongCfg, true);
GadgetType LoadCfgReqGad{&LoadCfg, 20,      25, 140, 91, GADGET_SELECT, GAD_DOUBLE, {}, {}, nullptr, 0, &load_list_info,
                         kNoHelp,  &LoadSongCfg};

// Each chain is declared from its tail, so that every gadget can name the one after it. Here the
// order on screen runs from the list through the name field, the three boxes and Save to Exit and
// Delete.
GadgetType DeleteCfgGad = Button(nullptr, 220, 164, delete_label, 213, &DelConfig);
GadgetType ExitSaveCfg = Button(&DeleteCfgGad, 125, 164, exit_save_label, 215, &CloseReq);
GadgetType SaveCfg = Button(&ExitSaveCfg, 30, 164, save_label, 211, &AddConfig, true);
GadgetType TransCheckGad = Check(&SaveCfg, 84, 218);
GadgetType InsCheckGad = Check(&TransCheckGad, 58, 217);
GadgetType MixerCheckGad = Check(&InsCheckGad, 32, 216);
GadgetType SaveCfgString{&MixerCheckGad, 22, 125, 157, 15, GADGET_STRING, 0, {}, {}, nullptr, 0, &save_name_info,
                         kNoHelp,        nullptr};
GadgetType SaveCfgReqGad{&SaveCfgString, 20,      25, 140, 91, GADGET_SELECT, 0, {}, {}, nullptr, 0, &save_list_info,
                         kNoHelp,        nullptr};

void SetSongCfgReqHooks(const SongCfgReqHooks& h) { hooks = h; }

void LoadCfgListUp() { ListUp(LoadCfgReqGad); }
void LoadCfgListDown() { ListDown(LoadCfgReqGad); }
void MoveLoadCfgList() { MoveList(LoadCfgReqGad); }
void SaveCfgListUp() { ListUp(SaveCfgReqGad); }
void SaveCfgListDown() { ListDown(SaveCfgReqGad); }
void MoveSaveCfgList() { MoveList(SaveCfgReqGad); }

void LoadConfigReq() {
  StopIfWindingOrPaused();
  // The list is null when the heap had no room for it, even with a song loaded.
  if (!playback::SongLoaded || !SongCfgList) {
    NoSong();
    return;
  }
  ShowOwnSettingFirst(LoadCfgReqGad);
  LoadCfgReqGad.NextGadget = &load_controls.up;
  MakeListControls(load_controls, LoadCfgReqGad, 160, 24, 97, 44, 53, &LoadCfgListUp, &LoadCfgListDown,
                   &MoveLoadCfgList, &LoadCfg);
  gui::OpenRequester(159, 70, 320, 180, &LoadCfgReqGad, &WT_LoadCfg, gui::PatternColour(1), LoadLayers(), 1, &LoadCfg,
                     &ExitLoadCfg);
}

void LoadSongCfg() {
  shell::Select_List* own = SongCfgEntry(0);
  shell::Select_List* chosen = SelectedListEntry(LoadCfgReqGad, own);
  if (!chosen) {
    gui::CloseRequester();
    return;
  }
  // Counts the position in the list, which is not the record number, as entries sort by name. If
  // "Zed" was saved first and "Abe" second, "Abe" is position 1 but record 2; GetSongCfg does the
  // conversion.
  int position = 0;
  for (shell::Select_List* e = own; e && e != chosen; e = e->Next) ++position;
  playback::Stop();
  GetSongCfg(position, playback::SongPath, playback::OpenName);
  if (song::SMF_MemError) return;
  if (SC_IOError != 0) {
    DiskError(&CloseReq, &RetryLoad, SC_IOError);
    return;
  }
  gui::CloseRequester();
  if (hooks.refresh_desktop) hooks.refresh_desktop();
}

void SaveConfigReq() {
  if (!playback::SongLoaded || !SongCfgList) {
    NoSong();
    return;
  }
  ShowOwnSettingFirst(SaveCfgReqGad);
  save_list_info.StrControl = &SaveCfgString;
  save_name_info.Buffer.fill('\0');
  // A record's name field has 32 bytes and EncodeRecord keeps the last one zero, which leaves 31
  // characters.
  save_name_info.MaxChars = 31;
  // The boxes keep their state in Flags after closing, so each opening ticks them again.
  for (GadgetType* g : {&MixerCheckGad, &InsCheckGad, &TransCheckGad}) g->Flags |= GAD_SELECT;
  SaveCfgReqGad.NextGadget = &save_controls.up;
  MakeListControls(save_controls, SaveCfgReqGad, 160, 24, 97, 44, 53, &SaveCfgListUp, &SaveCfgListDown,
                   &MoveSaveCfgList, &SaveCfgString);
  gui::OpenRequester(144, 60, 350, 242, &SaveCfgReqGad, &WT_SaveCfg, gui::PatternColour(1), SaveLayers(), 1, &SaveCfg,
                     &ExitSaveCfg);
}

void AddConfig() {
  const std::string name = NameField();
  if (name.empty()) {
    Message(&AddIvalidPage1, &AddIvalidPage2);
    return;
  }
  // A cancelled question leaves its position here, and the next save would delete that
  // configuration.
  OverWrite = 0;
  const int position = PositionOfName(name);
  if (position == 0) {
    Message(&OrgEqualPage1, &OrgEqualPage2);
    return;
  }
  if (position > 0) {
    OverWrite = static_cast<std::uint8_t>(position);
    Ask(&AddEqualPage1, &AddEqualPage2, &AddEqualOk);
    return;
  }
  // Checked only for new names. With 15 stored, replacing one still works, because the delete
  // brings the count to 14 before the new record is added.
  if (SongCfgNum >= MaxSongConfigNum) {
    Message(&AddMaxPage1, &AddMaxPage2);
    return;
  }
  DoAddConfig();
}

// Reads the boxes and the name at the time of the call, so a retry does so afresh. OverWrite stays
// set until the old configuration is deleted, so a retry after that point only adds.
void DoAddConfig() {
  AddSongCfg(ChosenFlags(), NameField(), playback::SongPath, playback::OpenName);
  if (song::SMF_MemError) return;
  if (SC_IOError != 0) {
    DiskError(&CloseReq, &RetryAdd, SC_IOError);
    return;
  }
  gui::CloseRequester();
  if (hooks.redraw_song_line) hooks.redraw_song_line();
}

void DelConfig() {
  const int position = PositionOfName(NameField());
  if (position < 0) {
    Message(&DelNotPage1, &DelNotPage2);
  } else if (position == 0) {
    Message(&DelOrgFilePage1, &DelOrgFilePage2);
  } else {
    delete_position = position;
    Ask(&DelSurePage1, &DelSurePage2, &DelSureOk);
  }
}

}  // namespace app
