/*
 * Builds and searches doubly linked lists whose entries live on the program's heap.
 * CreateSortedList makes the head and tail sentinels; the two insert functions fill a new entry,
 * walk from the head to the first entry that sorts above it and link it there. Because the
 * sentinels compare below and above every name, an insertion lands between them, and
 * DisposeSelectList frees them along with the entries.
 */
#include "shell/select_list.h"

#include <algorithm>

#include "shell/platform.h"

namespace shell {
namespace {

std::uint8_t Fold(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

Select_List* NewSentinel(std::uint8_t fill, std::int8_t kind) {
  Select_List* entry = HeapNew<Select_List>();
  if (!entry) return nullptr;
  // The comparisons return on Sentinel before they read a name, so these fill bytes do not affect
  // the order.
  std::fill(entry->LongName.begin() + 1, entry->LongName.begin() + 29, fill);
  entry->Sentinel = kind;
  return entry;
}

Sort CompareDosName(std::string_view name, const Select_List& entry) {
  if (entry.Sentinel < 0) return Greater;
  if (entry.Sentinel > 0) return Lesser;
  // The end of the shorter name counts as 0, so AB sorts before ABC, and ab equals AB through
  // Fold.
  for (std::size_t pos = 0; pos < name.size() || pos < entry.DosName.size(); ++pos) {
    const std::uint8_t a = pos < name.size() ? Fold(static_cast<std::uint8_t>(name[pos])) : 0;
    const std::uint8_t b = pos < entry.DosName.size() ? Fold(static_cast<std::uint8_t>(entry.DosName[pos])) : 0;
    if (a < b) return Lesser;
    if (a > b) return Greater;
  }
  return Equal;
}

Select_List* NewEntry(std::string_view LongName, std::string_view DosName) {
  Select_List* entry = HeapNew<Select_List>();
  if (!entry) return nullptr;
  entry->PType = PTYPE_NORMAL;
  entry->SetLongName(LongName);
  entry->DosName = std::string(DosName.substr(0, 13));
  return entry;
}

// `above` must be an entry of the list; the searches step past the head sentinel, so the caller's
// list pointer stays valid.
void LinkBefore(Select_List* entry, Select_List* above) {
  entry->Next = above;
  entry->Prev = above->Prev;
  if (above->Prev) above->Prev->Next = entry;
  above->Prev = entry;
}

}  // namespace

std::string Select_List::LongNameText() const {
  std::string text;
  for (int i = 1; i <= MAX_DIR_NAME && LongName[static_cast<std::size_t>(i)] != 0; ++i) {
    text += static_cast<char>(LongName[static_cast<std::size_t>(i)]);
  }
  return text;
}

void Select_List::SetLongName(std::string_view text, int max_chars) {
  LongName.fill(0);
  const std::size_t n = std::min<std::size_t>({text.size(), static_cast<std::size_t>(max_chars),
                                              static_cast<std::size_t>(MAX_DIR_NAME)});
  // Text starts at position 1, and a NUL in it ends the copy early; the fill above supplies the
  // closing zero byte.
  for (std::size_t i = 0; i < n && text[i] != '\0'; ++i) LongName[i + 1] = static_cast<std::uint8_t>(text[i]);
}

Sort CompareName(std::string_view name, const Select_List& entry) {
  if (entry.Sentinel < 0) return Greater;
  if (entry.Sentinel > 0) return Lesser;
  for (std::size_t pos = 1; pos <= MAX_DIR_NAME; ++pos) {
    const std::uint8_t a = pos <= name.size() ? Fold(static_cast<std::uint8_t>(name[pos - 1])) : 0;
    const std::uint8_t b = Fold(entry.LongName[pos]);
    if (a < b) return Lesser;
    if (a > b) return Greater;
  }
  return Equal;
}

void CreateSortedList(Select_List*& List) {
  Select_List* head = NewSentinel(' ', -1);
  Select_List* tail = head ? NewSentinel(157, +1) : nullptr;
  if (!tail) {
    // When only the tail failed, the head is freed again, so that no half list reaches the caller.
    HeapDispose(head);
    List = nullptr;
    return;
  }
  head->Next = tail;
  tail->Prev = head;
  List = head;
}

void FindElement(std::string_view Name, Select_List* List, Select_List*& Entry, bool& Found) {
  Select_List* entry = List;
  while (entry && entry->Next && CompareName(Name, *entry) != Lesser) entry = entry->Next;
  Entry = entry;
  Found = entry && CompareName(Name, *entry) == Equal;
}

Select_List* Insert_Sorted(Select_List* List, std::string_view LongName, std::string_view DosName) {
  if (!List) return nullptr;
  Select_List* entry = NewEntry(LongName, DosName);
  if (!entry) return nullptr;
  // Sort by the name as stored, so that a long name cut to 38 characters
  // lands where later searches for it will look.
  const std::string stored = entry->LongNameText();
  Select_List* above = nullptr;
  bool found = false;
  FindElement(stored, List, above, found);
  LinkBefore(entry, above);
  return entry;
}

Select_List* Insert_SortedByDosName(Select_List* List, std::string_view LongName, std::string_view DosName) {
  if (!List) return nullptr;
  Select_List* entry = NewEntry(LongName, DosName);
  if (!entry) return nullptr;
  // With A, B, C listed, another B passes the old one, stops at C and is linked before it.
  Select_List* above = List;
  while (above->Next && CompareDosName(entry->DosName, *above) != Lesser) above = above->Next;
  LinkBefore(entry, above);
  return entry;
}

void DisposeSelectList(Select_List* List) {
  while (List) {
    // Next must be read first, because HeapDispose destroys the entry.
    Select_List* next = List->Next;
    HeapDispose(List);
    List = next;
  }
}

// Leaves out the first and last entries, so head and tail alone give 0, and a chain without
// sentinels would be counted short.
int CountEntries(const Select_List* List) {
  int n = 0;
  for (const Select_List* e = List ? List->Next : nullptr; e && e->Next; e = e->Next) ++n;
  return n;
}

}  // namespace shell
