// Unit VQ_CFG, the settings-file half: SEQDECK.CFG's values and their rules,
// writing the file back, and the small shared routines for the drive and
// palette lists and the console code page. Reading the file at start-up,
// with everything that depends on it, is ReadCFG (shell/read_cfg.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/select_list.h"

namespace shell {

enum CFGError : std::uint8_t {
  Ok = 0,
  Config_Not_Found = 1,
  Language_Not_Found = 2,
  Configure = 3,
  SMF_Install = 4,
  Syntax_Error = 5,
  Read_Error = 6,
  Out_Off_Memory = 7,
  Driver_Not_Found = 8,
  Driver_Err = 9,
};

enum FileShowTypeType : std::uint8_t { s_STDM = 0, s_DOS = 1 };

constexpr int MaxPalette = 7;
constexpr std::uint8_t ActualConfigNum = 31;

struct CFGRec {
  std::string Driver;                   // at most 12 characters; "none" for no driver
  std::uint8_t Palette = 1;             // 0..MaxPalette
  std::string Language = "english.txl";  // at most 12 characters
  bool AutoShuffle = true;
  FileShowTypeType FileShowType = s_STDM;
  std::string MusicDir = "C:\\";  // at most 120 characters
};

// The shuffle requester's auto-shuffle check box as the file left it.
enum class AutoShuffleBoxState : std::uint8_t { Undecided, On, Off };

extern CFGRec CfgData;
extern CFGError ConfigError;
extern std::string OurDir;      // start directory without a trailing backslash
extern std::string PathString;  // the file requester's current path
extern Select_List* DriveList;
extern std::uint8_t Num_Drives;
extern std::uint8_t NumberOfDiskDrives;
extern Select_List* PaletteList;
// Ticks of 1/80 second (minutes x 4800) until auto-shuffle starts.
extern std::int32_t AutoShuffleTime;
extern AutoShuffleBoxState AutoShuffleBox;
// The minutes field of the shuffle requester: the digits and a NUL.
extern std::string AutoStringInfo;
// Label text of the file requester's list-mode button (381 or 382).
extern std::uint16_t FileShowText;

void WriteConfig();
void InitDriveList();
void FindDrives();
Select_List* MakePaletteList(Select_List* PaletteNames);
void LowerCasePString(std::string& S);
std::string Convert_ANSI_ASCII(int TextNumber);

// The value rules of one SEQDECK.CFG section, applied to CfgData; sets
// ConfigError to Syntax_Error for a bad value. Exposed for ReadCFG's tests.
void ApplyConfigValue(int section, std::string value);
// The section number of a header line, 0 when it is none of the six.
int SectionNumber(std::string_view header);

// The settings and the lists built from them back at their start values;
// the lists are forgotten, not freed (tests, ResetProgramState).
void ResetConfigState();

// The current directory of the current drive, as DOS reports it.
std::string CurrentDirectory();
// At most n characters of s: the settings' strings have fixed lengths.
std::string Cut(const std::string& s, std::size_t n);

}  // namespace shell
