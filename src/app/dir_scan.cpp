/*
 * Builds sorted lists of the current directory's songs and subdirectories, one entry a call.
 * CreateList makes the lists, SearchDir finds the first entry, and ContSearch is called while Cont
 * holds: it files the entry found before and looks for the next. AttachDriveList then joins the
 * drives, and Dispose_Dir frees the lists. The search record and the counters are shared, so only
 * one scan can run at a time.
 */
#include "app/dir_scan.h"

#include "pc/dos_error.h"
#include "shell/platform.h"
#include "song/song.h"
#include "song/vq_stdm.h"

namespace app {

std::uint16_t Entries = 0;
std::uint16_t AcEntries = 0;
bool Cont = false;
std::uint16_t Num_Files = 0;
std::uint16_t Num_Dirs = 0;
std::uint16_t DosErr = 0;
std::uint8_t FileReqType = 0;

namespace {

constexpr std::size_t kMaxSongName = 38;
pc::SearchRec search;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string LowerName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = Lower(c);
  return out;
}

void TakeEntry(ScanLists& lists) {
  if (search.attributes & pc::kAttrDirectory) {
    // The entry for the directory itself is left out, while ".." is kept as the way up.
    if (search.name == ".") return;
    shell::Select_List* entry = shell::Insert_Sorted(lists.dirs, LowerName(search.name), "");
    // An entry that finds no memory is not counted; the scan goes on and SMF_MemError carries the
    // failure to the caller.
    if (!entry) {
      song::SMF_MemError = true;
      return;
    }
    entry->PType = shell::PTYPE_DIR;
    ++Num_Dirs;
    return;
  }
  std::string display;
  if (!RecognizeSong(search.name, display)) return;
  const std::string dos_name = LowerName(search.name);
  const std::string shown = CapitalizeWords(display);
  shell::Select_List* entry = FileReqType == 1 ? shell::Insert_SortedByDosName(lists.files, shown, dos_name)
                                               : shell::Insert_Sorted(lists.files, shown, dos_name);
  if (!entry) {
    song::SMF_MemError = true;
    return;
  }
  entry->PType = shell::PTYPE_FILE;
  entry->Activ = false;
  ++Num_Files;
}

}  // namespace

// "MOON river.mid" becomes "Moon River.Mid"; characters other than the letters a to z are left as
// they are.
std::string CapitalizeWords(std::string_view text) {
  std::string out(text);
  bool word_start = true;
  for (char& c : out) {
    c = word_start ? Upper(c) : Lower(c);
    word_start = c == ' ' || c == '.';
  }
  return out;
}

bool RecognizeSong(std::string_view dos_name, std::string& display_name) {
  if (dos_name.find(".MID") == std::string_view::npos && dos_name.find(".mid") == std::string_view::npos) {
    return false;
  }
  if (!song::STDM_OpenSong(dos_name)) return false;
  song::HeaderType header;
  song::TrackType track;
  bool ok = song::STDM_GetHeader(header) && header.Format < 2 && song::STDM_GetTrack(track);
  std::string name;
  if (ok) {
    song::EventType event;
    while (song::STDM_GetEvent(event)) {
      if (event.Status != song::METAEVENT) continue;
      if (event.Data[1] == song::METATNAME) {
        // DataLength also counts the type byte in Data[1], so the text is one shorter: 12 means 11
        // characters from Data[2] on.
        const std::size_t length = event.DataLength > 0 ? event.DataLength - 1u : 0u;
        name.assign(reinterpret_cast<const char*>(&event.Data[2]), std::min(length, kMaxSongName));
        break;
      }
      if (event.Data[1] == song::METAEOT) break;
    }
  }
  // Reached on each path after a successful open, so that no song is still open when the next
  // entry is tried.
  song::STDM_Close();
  if (!ok) return false;
  // Names padded with blanks or ending early count as what they show.
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  // Cut before the test for an empty name, so a name that starts with a zero byte falls back to
  // the DOS name.
  if (const auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  display_name = name.empty() ? LowerName(dos_name) : name;
  return true;
}

// Its own search record leaves a scan in progress intact, though DosErr is overwritten.
std::uint16_t Get_Num_Entries(std::string_view pattern) {
  pc::SearchRec counting;
  std::uint16_t count = 0;
  int error = shell::Pc().dos().FindFirst(pattern, pc::kAttrAny, counting);
  while (error == pc::kDosOk) {
    ++count;
    error = shell::Pc().dos().FindNext(counting);
  }
  DosErr = static_cast<std::uint16_t>(error);
  return count;
}

void CreateList(ScanLists& lists) {
  shell::CreateSortedList(lists.files);
  shell::CreateSortedList(lists.dirs);
  // In a new list the node after the head is the tail, so this must be read before the first
  // directory is inserted.
  lists.last_dir = lists.dirs ? lists.dirs->Next : nullptr;
}

void SearchDir(ScanLists& lists) {
  (void)lists;
  Num_Files = 0;
  Num_Dirs = 0;
  AcEntries = 1;
  const int error = shell::Pc().dos().FindFirst("*.*", pc::kAttrAny, search);
  DosErr = static_cast<std::uint16_t>(error);
  Cont = error == pc::kDosOk;
}

void ContSearch(ScanLists& lists) {
  if (!Cont) return;
  ++AcEntries;
  // FindNext overwrites the search record, so the entry in it is taken first.
  TakeEntry(lists);
  const int error = shell::Pc().dos().FindNext(search);
  DosErr = static_cast<std::uint16_t>(error);
  Cont = error == pc::kDosOk;
}

void AttachDriveList(ScanLists& lists, shell::Select_List* drives) {
  shell::Select_List* tail = lists.last_dir;
  if (!tail || tail->Sentinel <= 0 || !tail->Prev) return;
  shell::Select_List* last = tail->Prev;
  // Only the forward link is made; the shared drive list itself is not changed.
  last->Next = drives;
  shell::HeapDispose(tail);
  lists.last_dir = last;
  for (const shell::Select_List* d = drives; d; d = d->Next) ++Num_Dirs;
}

void Dispose_Dir(ScanLists& lists) {
  shell::DisposeSelectList(lists.files);
  // The drive list may hang after the last directory, or after the head
  // when there is none; it is not ours to free.
  if (lists.last_dir && lists.last_dir->Next && lists.last_dir->Next->PType == shell::PTYPE_SPLIT) {
    // The drive list is recognised by its first node being PTYPE_SPLIT, so a list passed to
    // AttachDriveList must begin with one to be spared here.
    lists.last_dir->Next = nullptr;
  }
  shell::DisposeSelectList(lists.dirs);
  lists = ScanLists{};
}


void ResetDirScanState() {
  Entries = 0;
  AcEntries = 0;
  Cont = false;
  Num_Files = 0;
  Num_Dirs = 0;
  DosErr = 0;
  FileReqType = 0;
}

}  // namespace app
