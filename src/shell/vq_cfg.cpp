/*
 * Turns the settings file's text values into program state and back, and builds the drive and
 * palette lists. SectionNumber maps a header to a number, ApplyConfigValue lowers the value's case
 * and stores it in CfgData and the variables that depend on it, and WriteConfig writes the same
 * six header and value pairs from that state. The two lists are plain chains on the program's
 * heap, without the sentinels of a sorted list, so they end at a null Next.
 */
#include "shell/vq_cfg.h"

#include <cstdlib>
#include <limits>

#include "pc/dos_drives.h"
#include "pc/dos_error.h"
#include "pc/text_file.h"
#include "playback/tm_server.h"
#include "shell/code_page.h"
#include "shell/language.h"
#include "shell/platform.h"

namespace shell {

CFGRec CfgData;
CFGError ConfigError = Ok;
std::string OurDir;
std::string PathString;
Select_List* DriveList = nullptr;
std::uint8_t Num_Drives = 0;
// 255 means no floppy drive; otherwise the number is one less than the count.
std::uint8_t NumberOfDiskDrives = 255;
Select_List* PaletteList = nullptr;
std::int32_t AutoShuffleTime = 5 * 4800;
AutoShuffleBoxState AutoShuffleBox = AutoShuffleBoxState::On;
// Shows the same minutes as AutoShuffleTime, here 24000 ticks, so the two must be changed
// together.
std::string AutoStringInfo = std::string("5") + '\0';
std::uint16_t FileShowText = 382;

namespace {

constexpr int kTicksPerMinute = 60 * 80;

struct SectionRule {
  const char* header;
  int number;
};
// Each number also counts toward the sum that ReadCFG compares with ActualConfigNum, so a new
// section changes that constant too.
constexpr SectionRule kSections[] = {
    {"[MIDI DRIVER]", 1}, {"[PALETTE]", 4},   {"[LANGUAGE]", 5},
    {"[AUTOSHUFFLE]", 6}, {"[SONG SHOW]", 7}, {"[SONG LIBRARY]", 8},
};

// A whole number as the run time's Val reads one: leading blanks, an
// optional sign, digits, nothing after them.
bool ReadWholeNumber(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  std::int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
    // Checked after each digit, so n cannot overflow its 64 bits; the accepted range is
    // -2147483647 to 2147483647, and value is left alone on failure.
    if (n > std::numeric_limits<std::int32_t>::max()) return false;
  }
  value = static_cast<std::int32_t>(negative ? -n : n);
  return true;
}

void ApplyAutoShuffle(std::string value) {
  AutoShuffleBox = AutoShuffleBoxState::Undecided;
  std::int32_t minutes = 0;
  if (value.find("on") != std::string::npos) {
    // Drops the word and its separator: "on,10" leaves "10", which becomes 48000 ticks.
    value.erase(0, 3);
    if (!ReadWholeNumber(value, minutes)) {
      minutes = 0;
      ConfigError = Syntax_Error;
    } else {
      CfgData.AutoShuffle = true;
      AutoShuffleBox = AutoShuffleBoxState::On;
    }
  }
  if (value.find("off") != std::string::npos) {
    value.erase(0, 4);
    if (!ReadWholeNumber(value, minutes)) {
      minutes = 0;
      ConfigError = Syntax_Error;
    } else {
      CfgData.AutoShuffle = false;
      AutoShuffleBox = AutoShuffleBoxState::Off;
    }
  }
  // A number outside 1 to 20 becomes 5 without an error, so "off,30" still switches auto-shuffle
  // off.
  if (minutes < 1 || minutes > 20) minutes = 5;
  AutoStringInfo = std::to_string(minutes) + '\0';
  AutoShuffleTime = minutes * kTicksPerMinute;
  if (AutoShuffleBox == AutoShuffleBoxState::Undecided) ConfigError = Syntax_Error;
}

Select_List* AppendDrive(Select_List* last, char letter) {
  Select_List* entry = HeapNew<Select_List>();
  // Returning the old end keeps the chain whole when the heap is full; the drive is just left out.
  if (!entry) return last;
  entry->PType = PTYPE_DRIVE;
  entry->SetLongName(std::string("[ ") + letter + ": ]");
  entry->DosName = std::string(1, letter) + ":";
  entry->Prev = last;
  last->Next = entry;
  ++Num_Drives;
  return entry;
}

}  // namespace

std::string Cut(const std::string& s, std::size_t n) { return s.substr(0, n); }

std::string CurrentDirectory() {
  std::string dir;
  Pc().dos().GetCurrentDir(0, dir);
  return dir;
}

// The match is exact, including case and blanks: [palette] gives 0.
int SectionNumber(std::string_view header) {
  for (const auto& s : kSections) {
    if (header == s.header) return s.number;
  }
  return 0;
}

void ApplyConfigValue(int section, std::string value) {
  LowerCasePString(value);
  switch (section) {
    case 1:
      CfgData.Driver = value.empty() ? "none" : Cut(value, 12);
      break;
    case 4: {
      // Only the eighth character counts; a shorter value has none.
      const int digit = value.size() >= 8 ? value[7] - '0' : -1;
      // "palette3" gives 3; 8 and 9 exceed MaxPalette and, like a missing digit, leave the old
      // palette in place.
      if (digit >= 0 && digit <= MaxPalette) {
        CfgData.Palette = static_cast<std::uint8_t>(digit);
      } else {
        ConfigError = Syntax_Error;
      }
      break;
    }
    case 5:
      CfgData.Language = Cut(value, 12);
      break;
    case 6:
      ApplyAutoShuffle(value);
      break;
    case 7:
      if (value == "dos") {
        CfgData.FileShowType = s_DOS;
        // The button label follows FileShowType, so both are set together.
        FileShowText = 381;
      } else if (value == "stdm") {
        CfgData.FileShowType = s_STDM;
        FileShowText = 382;
      } else {
        ConfigError = Syntax_Error;
      }
      break;
    case 8:
      CfgData.MusicDir = Cut(value, 120);
      PathString = Cut(value, 120);
      break;
    default:
      ConfigError = Syntax_Error;
      break;
  }
}

void WriteConfig() {
  pc::TextFile file(Pc().dos());
  // The full path is needed because the current directory may have moved since start-up.
  if (file.Create(OurDir + "\\SEQDECK.CFG") != pc::kDosOk) return;
  playback::TimerStopped stopped;
  // The directory in use now becomes the song library at the next start.
  PathString = CurrentDirectory();
  LowerCasePString(PathString);
  const std::string lines[] = {
      "[MIDI DRIVER]",
      CfgData.Driver,
      "[PALETTE]",
      "palette" + std::to_string(CfgData.Palette),
      "[LANGUAGE]",
      CfgData.Language,
      "[AUTOSHUFFLE]",
      (CfgData.AutoShuffle ? "on," : "off,") + std::to_string(AutoShuffleTime / 4800),
      "[SONG SHOW]",
      CfgData.FileShowType == s_DOS ? "dos" : "stdm",
      "[SONG LIBRARY]",
      PathString,
  };
  // A failed write is as silent as a failed create.
  for (const auto& line : lines) {
    if (file.WriteLine(line) != pc::kDosOk) break;
  }
  file.Close();
}

void InitDriveList() { DriveList = nullptr; }

void FindDrives() {
  Num_Drives = 0;
  DriveList = HeapNew<Select_List>();
  if (!DriveList) return;
  DriveList->PType = PTYPE_SPLIT;
  Select_List* last = DriveList;
  const std::uint16_t equipment = Pc().bios().EquipmentWord();
  if (equipment & 1) {
    // Equipment word 0x41 has bit 0 set and 1 in bits 6 and 7, giving A: and B: with
    // NumberOfDiskDrives 1.
    const int floppies_minus_one = (equipment >> 6) & 3;
    NumberOfDiskDrives = static_cast<std::uint8_t>(floppies_minus_one);
    for (int i = 0; i <= floppies_minus_one; ++i) last = AppendDrive(last, static_cast<char>('A' + i));
  } else {
    NumberOfDiskDrives = 255;
  }
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    if (Pc().dos().ChangeDir(std::string(1, letter) + ":") == pc::kDosOk) last = AppendDrive(last, letter);
  }
}

Select_List* MakePaletteList(Select_List* PaletteNames) {
  (void)PaletteNames;
  Select_List* first = nullptr;
  Select_List* last = nullptr;
  // Texts 316 to 323 name palettes 0 to 7; if the heap runs out, the shorter list is returned, or
  // nullptr when not even one entry fits.
  for (int k = 0; k < 8; ++k) {
    Select_List* entry = HeapNew<Select_List>();
    if (!entry) break;
    entry->SetLongName(TextOf(316 + k), 37);
    entry->Prev = last;
    if (last) {
      last->Next = entry;
    } else {
      first = entry;
    }
    last = entry;
  }
  return first;
}

// Changes A to Z only; accented letters and other bytes stay as they are.
void LowerCasePString(std::string& S) {
  for (char& c : S) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string Convert_ANSI_ASCII(int TextNumber) {
  std::string out;
  for (unsigned char c : TextOf(TextNumber)) {
    if (out.size() >= 255) break;
    // A character without a console counterpart is shown as a question mark.
    out += static_cast<char>(AnsiToAscii(c, '?'));
  }
  return out;
}


// Repeats the start values of the definitions above; a default changed in one place must be
// changed in the other.
void ResetConfigState() {
  CfgData = CFGRec{};
  ConfigError = Ok;
  OurDir.clear();
  PathString.clear();
  DriveList = nullptr;
  Num_Drives = 0;
  NumberOfDiskDrives = 255;
  PaletteList = nullptr;
  AutoShuffleTime = 5 * 4800;
  AutoShuffleBox = AutoShuffleBoxState::On;
  AutoStringInfo = std::string("5") + '\0';
  FileShowText = 382;
}

}  // namespace shell
