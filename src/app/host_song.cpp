#include "app/host_song.h"

#include <array>
#include <cctype>
#include <optional>

#include "app/dialogs.h"
#include "app/dir_scan.h"
#include "app/main_desktop.h"
#include "gui/desktop.h"
#include "gui/keyboard.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "gui/requester.h"
#include "pc/machine.h"
#include "playback/transport.h"
#include "shell/platform.h"

namespace app {

PageType OutsideDrivesPage1{nullptr, 397};
PageType OutsideDrivesPage2{nullptr, 398};

namespace {

std::string waiting_start_song;
std::string published_title;

bool Playing() { return playback::PLAYING; }

struct MediaKeyAction {
  pc::MediaKey Key;
  gui::SysType Action;
  playback::TransportButton Button;
  bool (*When)();
};
// The first entry whose key matches and whose condition holds applies.
constexpr std::array<MediaKeyAction, 5> kMediaKeys{{
    {pc::MediaKey::kPlayPause, &playback::Stop, playback::StopButton, &Playing},
    {pc::MediaKey::kPlayPause, &playback::Play, playback::PlayButton, nullptr},
    {pc::MediaKey::kStop, &playback::Stop, playback::StopButton, nullptr},
    {pc::MediaKey::kNext, &playback::FastForward, playback::FFButton, nullptr},
    {pc::MediaKey::kPrevious, &playback::Reverse, playback::RewButton, nullptr},
}};

// A song or key from the desktop is the user at work, as a key press is.
void EndIdle() {
  EndShufflePlay();
  pc::InterruptsOff off(shell::Pc().cpu());
  gui::C_AutoShuffleTime = 0;
}

// The name the file requester would list the song under: its first track's
// name, else its file name, each word capitalised.
std::string ListedName(const std::string& dos_path, const std::string& file_name) {
  std::string name;
  if (!RecognizeSong(dos_path, name) || name.find('\\') != std::string::npos) name = file_name;
  return CapitalizeWords(name);
}

void PublishSongTitle() {
  std::string title;
  if (playback::SongLoaded) {
    title = playback::MusicName;
    while (!title.empty() && (title.back() == '\0' || title.back() == ' ')) title.pop_back();
  }
  if (title == published_title) return;
  published_title = title;
  shell::Pc().mailbox().SetSongTitle(title);
}

void ShowOutsideDrives() {
  Gad_OK.UserData = &CloseMessage;
  OpenInfoReq(&OutsideDrivesPage1, &OutsideDrivesPage2, &Gad_OK, nullptr, &WT_Information);
}

void TakeEvent(const pc::HostEvent& event) {
  switch (event.kind) {
    case pc::HostEvent::Kind::kOpenSong:
      if (DesktopTakesSong()) OpenHostFile(event.host_path);
      break;
    case pc::HostEvent::Kind::kMediaKey:
      MediaKeyPressed(event.key);
      break;
  }
}

// A file that is not there has no DOS name yet; its folder's path and its
// name in capitals still let the song reader say that it does not load.
std::optional<std::string> HostSongDosPath(const std::string& host_path) {
  const pc::DriveTable& drives = shell::Pc().drives();
  if (std::optional<std::string> path = drives.DosPathOf(host_path)) return path;
  const std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos || slash + 1 == host_path.size()) return std::nullopt;
  std::optional<std::string> folder = drives.DosPathOf(slash == 0 ? "/" : host_path.substr(0, slash));
  if (!folder) return std::nullopt;
  std::string name = host_path.substr(slash + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return *folder + (folder->back() == '\\' ? "" : "\\") + name;
}

}  // namespace

void OpenSongFromHost(const std::string& dos_path) {
  EndIdle();
  const std::size_t slash = dos_path.rfind('\\');
  const std::string file_name = dos_path.substr(slash + 1);
  playback::SongPath = dos_path.substr(0, slash == 2 ? 3 : slash);
  // As the requester's list holds it: the DOS name in lower case.
  playback::OpenName = file_name;
  for (char& c : playback::OpenName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  playback::MusicName = ListedName(dos_path, file_name);
  // What the file requester's OK runs for a chosen song.
  playback::ReadIt();
  if (!playback::SongLoaded) return;
  playback::ToTime = 0;
  playback::Play();
}

void OpenHostFile(const std::string& host_path) {
  const std::optional<std::string> dos_path = HostSongDosPath(host_path);
  if (!dos_path || dos_path->find('\\') == std::string::npos) {
    ShowOutsideDrives();
    return;
  }
  OpenSongFromHost(*dos_path);
}

void OpenStartUpSong(const std::string& host_path) { waiting_start_song = host_path; }

bool DesktopTakesSong() { return !gui::DeskTop.FirstRequester && gui::DeskTopFreezed && !gui::MouseHold; }

void MediaKeyPressed(pc::MediaKey key) {
  if (gui::MouseHold || gui::Busy) return;
  EndIdle();
  if (gui::DeskTop.InputChannel || gui::DeskTop.FirstRequester || !gui::DeskTopFreezed) return;
  for (const MediaKeyAction& m : kMediaKeys) {
    if (m.Key != key || (m.When && !m.When())) continue;
    gui::PutSys(m.Action, TransportGadgets[m.Button], gui::DAT_UNDEF);
    return;
  }
}

bool TakeHostEvents() {
  PublishSongTitle();
  // The song asked for is what the user wants to see: start-up's
  // information makes way for it, as if its OK had been pressed.
  if (!waiting_start_song.empty() && InfoReqShown()) CloseInfoReq();
  if (!waiting_start_song.empty() && DesktopTakesSong()) {
    const std::string path = std::move(waiting_start_song);
    waiting_start_song.clear();
    OpenHostFile(path);
    return true;
  }
  const std::optional<pc::HostEvent> event = shell::Pc().mailbox().Take();
  if (!event) return false;
  TakeEvent(*event);
  return true;
}

void ResetHostSongState() {
  waiting_start_song.clear();
  published_title.clear();
}

}  // namespace app
