// The text table: language files (*.TXL) in the program directory, loaded
// into one heap block and used in place. Text number k is entry k of
// LanPtrAdr, addressed from position 1 and ended by its first zero byte.
//
// File layout (big-endian numbers): magic "SMFL" at 0; display name at 5
// (zero-terminated, at most 30 characters); N at 38; scramble flag at 40;
// from 64 on N records of (number, text bytes, zero). With the flag set
// every text byte and terminator is stored exclusive-ored with the mask.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/select_list.h"
#include "shell/vq_cfg.h"

namespace shell {

constexpr int MaxStrings = 1000;
constexpr std::uint16_t kHeaderSize = 64;
constexpr std::array<std::uint8_t, 4> kLanguageMagic{0x53, 0x4D, 0x46, 0x4C};
// Four constants applied in turn; together they amount to one 8-bit mask,
// the one the language compiler uses for masked files.
constexpr std::array<std::uint8_t, 4> kScrambleBytes{0x12, 0x34, 0x56, 0x2A};
constexpr std::uint8_t kLanguageMask = 0x12 ^ 0x34 ^ 0x56 ^ 0x2A;
static_assert(kLanguageMask == 0x5A);
constexpr std::string_view VersionString = "V 1.25";

using ShortNameType = std::array<char, 17>;  // at most 16 characters and a zero

extern std::uint8_t* LanguageAdr;
extern std::uint16_t LanguageSize;
extern const std::uint8_t** LanPtrAdr;
extern std::uint16_t OffsetNum;
extern Select_List* LanguageList;
extern std::uint8_t LanguageNum;
extern std::uint8_t LanguageSel;
extern Select_List* LanguageSelAdr;
// The file of the loaded texts (lower case), whether or not the language
// list holds it; empty while none is loaded.
extern std::string LanguageFile;

// Where every load copies texts 372, 373, 299 and 302: the two export
// formats, the name for no instrument (entry 128) and for no drum set
// (entry 6). The screens that show these read them here.
extern Select_List LFormat0;
extern Select_List LFormat1;
extern std::array<ShortNameType, 129> Instruments;
extern std::array<ShortNameType, 7> DrumSets;

// No language loaded and no list: the table and the list are forgotten, not
// freed (tests, ResetProgramState).
void ResetLanguageState();

void ReadLanguageDir();
CFGError ReadLanguage(std::string_view Name);
void DisposeLanguage();
bool LanguageLoaded();

// Text k addressed from position 1 (the returned pointer is the byte in
// front of the first character); an empty text for a number outside the
// table or while no language is loaded.
const std::uint8_t* LanText(int k);
// The bytes of text k up to its zero byte.
std::string TextOf(int k);

}  // namespace shell
