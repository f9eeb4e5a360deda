/*
 * Finds the language files in the program directory and loads one as a table of numbered texts.
 * ReadLanguageDir builds the sorted list of display names; ReadLanguage reads a whole file into
 * one heap block, unmasks it in place and fills a second block with pointers to its texts. LanText
 * and TextOf look texts up there until DisposeLanguage frees both blocks. ReadLanguage searches
 * the list as it stands, so ReadLanguageDir must run first if LanguageSelAdr is to find the loaded
 * file.
 */
#include "shell/language.h"

#include <algorithm>
#include <cstring>

#include "pc/dos_drives.h"
#include "pc/dos_error.h"
#include "playback/tm_server.h"
#include "shell/platform.h"

namespace shell {

std::uint8_t* LanguageAdr = nullptr;
std::uint16_t LanguageSize = 0;
const std::uint8_t** LanPtrAdr = nullptr;
std::uint16_t OffsetNum = 0;
Select_List* LanguageList = nullptr;
std::uint8_t LanguageNum = 0;
std::uint8_t LanguageSel = 0;
Select_List* LanguageSelAdr = nullptr;
std::string LanguageFile;
Select_List LFormat0;
Select_List LFormat1;
std::array<ShortNameType, 129> Instruments{};
std::array<ShortNameType, 7> DrumSets{};

namespace {

// Position 0 and the terminator of the empty text that missing numbers get.
constexpr std::uint8_t kEmptyText[2] = {0, 0};
// Text 135 when the file's own is too short to take the version at 19..24.
std::array<std::uint8_t, 26> text135_buffer{};

// Changes only A to Z. The list and ReadLanguage both pass file names through here, so that they
// can be compared byte for byte.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Counting starts at position 1, since the pointer stands one byte in front of the text. The byte
// at position 0 is never tested.
std::size_t TextLength(const std::uint8_t* text) {
  std::size_t n = 0;
  while (text[n + 1] != 0) ++n;
  return n;
}

int ReadBlock(int handle, void* buffer, std::size_t count, std::size_t& got) {
  playback::TimerStopped stopped;
  return Pc().dos().Read(handle, buffer, count, got);
}

void CopyShort(int k, ShortNameType& target) {
  // Clearing all 17 bytes first keeps the last one zero even when 16 characters are copied.
  target.fill(0);
  const std::string text = TextOf(k);
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 16), target.begin());
}

void PutVersionIntoTitle() {
  constexpr int kTitle = 135;
  if (kTitle >= OffsetNum) return;
  const std::uint8_t* title = LanPtrAdr[kTitle];
  // The version takes positions 19 to 24, so a shorter title moves into the buffer, padded with
  // spaces. This also covers a missing title: its length is 0, so the constant kEmptyText is
  // replaced here and never written to.
  if (TextLength(title) < 24) {
    text135_buffer.fill(' ');
    text135_buffer[0] = 0;
    std::copy_n(title + 1, TextLength(title), text135_buffer.begin() + 1);
    text135_buffer[25] = 0;
    LanPtrAdr[kTitle] = text135_buffer.data();
    title = text135_buffer.data();
  }
  // The table's entries point into our own writable image or buffer.
  auto* writable = const_cast<std::uint8_t*>(title);
  std::copy(VersionString.begin(), VersionString.end(), writable + 19);
}

}  // namespace

bool LanguageLoaded() { return LanPtrAdr != nullptr; }

const std::uint8_t* LanText(int k) {
  if (!LanPtrAdr || k < 0 || k >= OffsetNum) return kEmptyText;
  return LanPtrAdr[k];
}

std::string TextOf(int k) {
  const std::uint8_t* text = LanText(k);
  return std::string(reinterpret_cast<const char*>(text + 1), TextLength(text));
}

void ReadLanguageDir() {
  LanguageNum = 0;
  LanguageSel = 0;
  DisposeSelectList(LanguageList);
  CreateSortedList(LanguageList);
  pc::Dos& dos = Pc().dos();
  pc::SearchRec search;
  int found = dos.FindFirst(OurDir + "\\*.TXL", pc::kAttrAny, search);
  while (found == pc::kDosOk) {
    int handle = -1;
    // A file that cannot be opened or read ends the scan; the names found so far stay in the list.
    if (dos.Open(OurDir + "\\" + search.name, pc::OpenMode::kRead, handle) != pc::kDosOk) return;
    std::array<std::uint8_t, 36> header{};
    std::size_t got = 0;
    if (ReadBlock(handle, header.data(), 4, got) != pc::kDosOk || got != 4) {
      dos.Close(handle);
      return;
    }
    // Files without the magic are passed over and the scan goes on.
    if (std::equal(kLanguageMagic.begin(), kLanguageMagic.end(), header.begin())) {
      if (ReadBlock(handle, header.data() + 4, 32, got) != pc::kDosOk || got != 32) {
        dos.Close(handle);
        return;
      }
      std::string name;
      for (std::size_t i = 5; i < header.size() && header[i] != 0; ++i) name += static_cast<char>(header[i]);
      if (Insert_Sorted(LanguageList, name, Lower(search.name))) ++LanguageNum;
    }
    dos.Close(handle);
    found = dos.FindNext(search);
  }
}

CFGError ReadLanguage(std::string_view Name) {
  const std::string name = Lower(Name.substr(0, 120));
  pc::Dos& dos = Pc().dos();
  pc::Heap& heap = Pc().heap();
  int handle = -1;
  if (dos.Open(OurDir + "\\" + name, pc::OpenMode::kRead, handle) != pc::kDosOk) return Language_Not_Found;
  std::uint32_t size32 = 0;
  // LanguageSize and the read length are 16-bit, so files above 65535 bytes are refused.
  if (dos.Size(handle, size32) != pc::kDosOk || size32 > 0xFFFF) {
    dos.Close(handle);
    return Read_Error;
  }
  const auto size = static_cast<std::uint16_t>(size32);
  if (heap.LargestFree() < std::max<std::size_t>(size, 1)) {
    dos.Close(handle);
    return Out_Off_Memory;
  }
  // An empty file still gets a block of one byte; the header size check below then rejects it.
  auto* image = static_cast<std::uint8_t*>(heap.Allocate(std::max<std::size_t>(size, 1)));
  std::size_t got = 0;
  const int error = ReadBlock(handle, image, size, got);
  dos.Close(handle);
  if (error != pc::kDosOk || got != size || size < kHeaderSize) {
    heap.Free(image);
    return Read_Error;
  }

  // Big-endian: bytes 01h 90h mean 400 texts.
  const std::uint16_t n = static_cast<std::uint16_t>((image[38] << 8) | image[39]);
  const bool scrambled = image[40] != 0;
  const std::size_t table_bytes = std::max<std::size_t>(n, 1) * sizeof(const std::uint8_t*);
  if (heap.LargestFree() < table_bytes) {
    heap.Free(image);
    return Out_Off_Memory;
  }
  auto** table = static_cast<const std::uint8_t**>(heap.Allocate(table_bytes));
  std::fill_n(table, n, nullptr);

  // One pass over the records, unmasking in place. A record that runs past
  // the end of the file means the file is cut short.
  std::size_t pos = kHeaderSize;
  for (std::uint16_t i = 0; i < n; ++i) {
    if (pos + 2 > size) {
      heap.Free(table);
      heap.Free(image);
      return Read_Error;
    }
    const std::uint16_t k = static_cast<std::uint16_t>((image[pos] << 8) | image[pos + 1]);
    // The entry points at the number's second byte, so that position 1 is the first character. For
    // a record at 64, the number is at 64 and 65, the entry is 65 and the text starts at 66.
    const std::size_t front = pos + 1;
    pos += 2;
    for (;;) {
      if (pos >= size) {
        heap.Free(table);
        heap.Free(image);
        return Read_Error;
      }
      if (scrambled) {
        for (std::uint8_t c : kScrambleBytes) image[pos] ^= c;
      }
      // The zero is looked for after unmasking: in a masked file the terminator is stored as 5Ah
      // and becomes 0 only now. Record numbers are read as they stand, without the mask.
      if (image[pos++] == 0) break;
    }
    // Numbers outside the table and repeated numbers have no place in it;
    // the first record of a number wins.
    if (k < n && table[k] == nullptr) table[k] = image + front;
  }
  for (std::uint16_t k = 0; k < n; ++k) {
    // No entry stays null, so LanText can return any number below OffsetNum without a further
    // test.
    if (!table[k]) table[k] = kEmptyText;
  }

  // A caller that forgot DisposeLanguage must not leak the previous table.
  DisposeLanguage();
  LanguageAdr = image;
  LanguageSize = size;
  LanPtrAdr = table;
  OffsetNum = n;
  LanguageFile = name;

  LanguageSel = 0;
  LanguageSelAdr = nullptr;
  std::uint8_t index = 0;
  // The list's first and last elements carry no language and are skipped, so index 0 is the first
  // real entry. If the file is not listed, LanguageSel stays 0 and a null LanguageSelAdr tells the
  // difference.
  for (Select_List* e = LanguageList ? LanguageList->Next : nullptr; e && e->Next; e = e->Next, ++index) {
    if (e->DosName == name) {
      LanguageSel = index;
      LanguageSelAdr = e;
      break;
    }
  }

  // These steps look texts up through LanPtrAdr and OffsetNum, so they must follow the switch to
  // the new table.
  PutVersionIntoTitle();
  LFormat0.SetLongName(TextOf(372), 16);
  LFormat1.SetLongName(TextOf(373), 16);
  CopyShort(299, Instruments[128]);
  CopyShort(302, DrumSets[6]);
  return Ok;
}

// May be called with nothing loaded. Pointers obtained from LanText into the image are invalid
// afterwards, while strings from TextOf are copies and stay good.
void DisposeLanguage() {
  if (LanPtrAdr) Pc().heap().Free(LanPtrAdr);
  if (LanguageAdr) Pc().heap().Free(LanguageAdr);
  LanPtrAdr = nullptr;
  LanguageAdr = nullptr;
  LanguageSize = 0;
  OffsetNum = 0;
  LanguageFile.clear();
}


// LFormat0, LFormat1, Instruments and DrumSets are not touched and keep the texts of the last
// load.
void ResetLanguageState() {
  LanguageAdr = nullptr;
  LanPtrAdr = nullptr;
  LanguageSize = 0;
  OffsetNum = 0;
  LanguageList = nullptr;
  LanguageNum = 0;
  LanguageSel = 0;
  LanguageSelAdr = nullptr;
  LanguageFile.clear();
}

}  // namespace shell
