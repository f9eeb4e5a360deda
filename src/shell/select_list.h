// The entry of every selectable list (drives, palettes, languages, drivers,
// directories, files, song configurations) and the sorted lists with head
// and tail sentinels that the language, driver and directory lists share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

constexpr std::uint8_t PTYPE_FILE = 0;
constexpr std::uint8_t PTYPE_DRIVE = 1;
constexpr std::uint8_t PTYPE_SPLIT = 2;
constexpr std::uint8_t PTYPE_DIR = 3;
constexpr std::uint8_t PTYPE_NORMAL = 4;
constexpr int MAX_DIR_NAME = 38;

enum Sort { Greater, Equal, Lesser };

struct Select_List {
  bool Activ = false;
  std::uint8_t PType = 0;
  std::uint16_t Data = 0;
  // Positions 1..38 hold the text up to its zero byte; position 0 carries no
  // length and the last byte stays zero, so a full name still ends.
  std::array<std::uint8_t, MAX_DIR_NAME + 2> LongName{};
  std::string DosName;  // at most 13 characters
  Select_List* Prev = nullptr;
  Select_List* Next = nullptr;
  // Set on the two sentinels of a sorted list: they compare below and above
  // every name, whatever bytes the name begins with.
  std::int8_t Sentinel = 0;  // -1 head, +1 tail, 0 a real entry

  std::string LongNameText() const;
  void SetLongName(std::string_view text, int max_chars = MAX_DIR_NAME);
};

// Compares `name` with an entry's LongName over positions 1..38, letters
// a..z folded to upper case; Lesser when `name` sorts before the entry.
Sort CompareName(std::string_view name, const Select_List& entry);

// An empty sorted list: the head sentinel, linked to the tail sentinel.
// nullptr when the heap cannot hold them.
void CreateSortedList(Select_List*& List);
// A new entry (PType 4, Activ false) at its sorted place; equal names keep
// their insertion order. nullptr when the heap cannot hold it.
Select_List* Insert_Sorted(Select_List* List, std::string_view LongName, std::string_view DosName);
// The same, placed among the other entries by DosName instead (the file
// list while DOS names are shown).
Select_List* Insert_SortedByDosName(Select_List* List, std::string_view LongName, std::string_view DosName);
// The first entry from `List` whose LongName sorts above `Name`; `Found`
// tells whether that entry's LongName equals `Name`.
void FindElement(std::string_view Name, Select_List* List, Select_List*& Entry, bool& Found);
// Frees the chain from `List` on along Next; nullptr is allowed.
void DisposeSelectList(Select_List* List);

// The real entries of a sorted list (between the sentinels), for callers
// that only walk them.
int CountEntries(const Select_List* List);

}  // namespace shell
