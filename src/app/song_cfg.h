// Unit Song_Cfg: up to 15 named mixer configurations per song, stored in a
// database file beside the song (same base name, extension CFG). All 16-bit
// numbers in the file are big-endian.
//
// Header (32 bytes): "VSC1", the song's DOS name (12, zero-padded), the
// number of records N, the record in use (0 = the song's own setting), 14
// zero bytes. Then records 1..N: length L of what follows (2), name (32),
// flags (2), TempoAllow (1), BPM (2), 0 (1), Tune (2, signed),
// MasterVolume.Allow (1), MasterVolume.Value (2), then the parts the flags
// select: pan, chorus, reverb, volume (32 each: Allow, Value per channel),
// instruments (48: Allow, Value, bank per channel), on/off/solo (16).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/select_list.h"

namespace app {

constexpr std::uint16_t IN_PANPOT = 1;
constexpr std::uint16_t IN_CHORUS = 2;
constexpr std::uint16_t IN_REVERB = 4;
constexpr std::uint16_t IN_VOLUME = 8;
constexpr std::uint16_t IN_INSTR = 16;
constexpr std::uint16_t IN_CRT = 32;
constexpr std::uint16_t IN_OMS = 64;
constexpr std::uint16_t IN_ALL = 127;
constexpr int MaxSongConfigNum = 15;
constexpr int kMaxRecordLength = 235;
constexpr int kOwnSettingText = 205;

extern shell::Select_List* SongCfgList;
extern std::uint8_t SongCfgNum;
extern std::uint8_t LastCfgLoaded;
extern shell::Select_List* LastCfgAdress;
extern std::uint8_t OverWrite;
extern std::uint16_t SC_IOError;

// The database path for a song: directory, "\" unless the directory is a
// drive root such as "C:\", the base name, ".CFG".
std::string SongCfgPath(std::string_view dir, std::string_view file_name);

int ReadSongCfgFile(std::string_view dir, std::string_view file_name);
// By list position (0 = the own setting) from the load requester.
void GetSongCfg(int position, std::string_view dir, std::string_view file_name);
// By record number, as the song reader asks for the one used last.
void GetSongCfgByRecord(int record, std::string_view dir, std::string_view file_name);
void AddSongCfg(std::uint16_t flags, std::string_view name, std::string_view dir, std::string_view file_name);
void DelSongCfg(int position, std::string_view dir, std::string_view file_name);
void DisposeSongCfgList();

// Forgets the list (it lives on the heap of a machine that may be gone, as
// ResetProgramState forgets the shell's lists) and puts the counters back
// at their start values (tests).
void ResetSongCfgState();

// The entry at a list position (0 = the own setting), or nullptr.
shell::Select_List* SongCfgEntry(int position);

// Step 5 of loading a song: read the database and apply the configuration
// used last (the own setting while shuffling).
void LoadSongConfiguration(bool shuffling);

// Byte routines for file images; words and longs big-endian.
std::uint8_t GetMemByte(const std::uint8_t* block, std::size_t offset);
std::uint16_t GetMemWord(const std::uint8_t* block, std::size_t offset);
std::uint32_t GetMemLong(const std::uint8_t* block, std::size_t offset);
std::uint8_t GetByte(const std::uint8_t* block, std::size_t& cursor);
std::uint16_t GetWord(const std::uint8_t* block, std::size_t& cursor);
void PutMembyte(std::uint8_t* block, std::size_t offset, std::uint8_t value);

}  // namespace app
