// The directory scan of the file requester and shuffle play: the order of
// the file list in both name modes, memory shortage, and the drive list
// that hangs after the directory list.
#include "app/dir_scan.h"

#include <filesystem>

#include "playback/playback_fixture.h"

namespace playback_test {
namespace {

// A song file whose first track is named `name` (no name event when empty).
Bytes NamedSong(const std::string& name) {
  Bytes events;
  if (!name.empty()) {
    events = {0x00, 0xFF, 0x03, static_cast<std::uint8_t>(name.size())};
    events.insert(events.end(), name.begin(), name.end());
  }
  for (std::uint8_t b : {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40}) events.push_back(b);
  return MidiFile(events);
}

class DirScan : public PlaybackTest {
 protected:
  ~DirScan() override {
    app::Dispose_Dir(lists_);
    app::FileReqType = 0;
    song::SMF_MemError = false;
  }

  void PutSong(const std::string& file_name, const std::string& song_name) {
    const Bytes file = NamedSong(song_name);
    root_.WriteFile(file_name, std::string(file.begin(), file.end()));
  }

  void Scan() {
    app::CreateList(lists_);
    app::SearchDir(lists_);
    while (app::Cont) app::ContSearch(lists_);
  }

  static std::vector<std::string> LongNames(const shell::Select_List* list) {
    std::vector<std::string> names;
    for (const shell::Select_List* e = list->Next; e->Sentinel == 0; e = e->Next) names.push_back(e->LongNameText());
    return names;
  }

  // A separator and two drives, as the start-up builds the shared list.
  static shell::Select_List* MakeDriveList() {
    shell::Select_List* split = shell::HeapNew<shell::Select_List>();
    split->PType = shell::PTYPE_SPLIT;
    shell::Select_List* last = split;
    for (const char* drive : {"A:", "C:"}) {
      shell::Select_List* entry = shell::HeapNew<shell::Select_List>();
      entry->PType = shell::PTYPE_DRIVE;
      entry->DosName = drive;
      entry->Prev = last;
      last->Next = entry;
      last = entry;
    }
    return split;
  }

  app::ScanLists lists_;
};

// Song names sort the other way round from the file names, so only a list
// placed by DOS name comes out in DOS-name order.
TEST_F(DirScan, TheFileListIsSortedByTheNamesOfTheModeInUse) {
  PutSong("a.mid", "Zulu");
  PutSong("b.mid", "Mike");
  PutSong("c.mid", "");
  PutSong("d.mid", "Alpha");
  struct Case {
    std::uint8_t mode;
    std::vector<std::string> order;
  } cases[] = {{1, {"Zulu", "Mike", "C.Mid", "Alpha"}}, {0, {"Alpha", "C.Mid", "Mike", "Zulu"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    app::FileReqType = c.mode;
    Scan();
    EXPECT_EQ(app::Num_Files, 4);
    EXPECT_EQ(LongNames(lists_.files), c.order);
    app::Dispose_Dir(lists_);
  }
}

TEST(DosNameOrder, EntriesInsertedOutOfOrderSortByDosNameIgnoringCase) {
  pc::Machine machine(pc::MachineConfig::Defaults(), pc::ClockMode::kSimulated);
  shell::MachineBinding binding(machine);
  shell::Select_List* list = nullptr;
  shell::CreateSortedList(list);
  ASSERT_NE(list, nullptr);
  for (const char* dos : {"d.mid", "B.MID", "c.mid", "a1.mid", "a.mid"}) {
    ASSERT_NE(shell::Insert_SortedByDosName(list, "Same Song", dos), nullptr);
  }
  std::vector<std::string> order;
  for (const shell::Select_List* e = list->Next; e->Sentinel == 0; e = e->Next) order.push_back(e->DosName);
  EXPECT_EQ(order, (std::vector<std::string>{"a.mid", "a1.mid", "B.MID", "c.mid", "d.mid"}));
  shell::DisposeSelectList(list);
}

TEST_F(DirScan, AnEntryThatFindsNoMemorySetsTheMemoryFlag) {
  struct Case {
    const char* what;
    const char* file;  // the one entry of the directory
  } cases[] = {{"a song", "a.mid"}, {"a directory", "sub/x.txt"}};
  pc::Heap& heap = shell::Pc().heap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(root_.path())) std::filesystem::remove_all(entry);
    PutSong(c.file, "Song");
    song::SMF_MemError = false;
    app::CreateList(lists_);
    app::SearchDir(lists_);
    void* hog = heap.Allocate(heap.LargestFree());
    while (app::Cont) app::ContSearch(lists_);
    heap.Free(hog);
    EXPECT_TRUE(song::SMF_MemError);
    EXPECT_EQ(app::Num_Files + app::Num_Dirs, 0);
    app::Dispose_Dir(lists_);
  }
}

// The drive list is shared and built once; freeing a directory's lists must
// leave it whole, also when it hangs straight after the head.
TEST_F(DirScan, FreeingTheListsTwiceLeavesTheDriveList) {
  struct Case {
    const char* what;
    bool subdirectory;
    bool scan;
    std::uint16_t dirs;  // Num_Dirs with the separator and the drives
  } cases[] = {{"a directory without subdirectories", false, true, 3},
               {"only the separator and the drives", false, false, 3},
               {"a directory with a subdirectory", true, true, 4}};
  PutSong("a.mid", "Song");
  shell::Select_List* drives = MakeDriveList();
  pc::Heap& heap = shell::Pc().heap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.subdirectory) root_.WriteFile("sub/x.txt", "x");
    for (int round = 0; round < 2; ++round) {
      const std::size_t used = heap.Used();
      if (c.scan) {
        Scan();
      } else {
        app::CreateList(lists_);
        app::Num_Dirs = 0;
      }
      app::AttachDriveList(lists_, drives);
      EXPECT_EQ(app::Num_Dirs, c.dirs);
      EXPECT_EQ(lists_.last_dir->Next, drives);
      EXPECT_EQ(lists_.last_dir == lists_.dirs, !c.subdirectory);
      app::Dispose_Dir(lists_);
      ASSERT_EQ(heap.Used(), used) << "the drive list went with the lists";
      ASSERT_EQ(drives->PType, shell::PTYPE_SPLIT);
      ASSERT_EQ(drives->Next->Next->DosName, "C:");
    }
  }
  shell::DisposeSelectList(drives);
}

}  // namespace
}  // namespace playback_test
