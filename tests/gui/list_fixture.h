// Entry chains for the list and choice gadgets, built in place: a head and
// a tail sentinel around the entries, linked both ways as the sorted lists
// are.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "shell/select_list.h"

namespace gui {

class EntryChain {
 public:
  explicit EntryChain(const std::vector<std::string>& names, std::uint8_t ptype = shell::PTYPE_NORMAL) {
    nodes_.emplace_back().Sentinel = -1;
    for (const std::string& n : names) {
      shell::Select_List& e = nodes_.emplace_back();
      e.SetLongName(n);
      e.PType = ptype;
    }
    nodes_.emplace_back().Sentinel = 1;
    for (std::size_t i = 0; i + 1 < nodes_.size(); ++i) {
      nodes_[i].Next = &nodes_[i + 1];
      nodes_[i + 1].Prev = &nodes_[i];
    }
  }
  EntryChain(EntryChain&&) = default;
  EntryChain(const EntryChain&) = delete;
  EntryChain& operator=(const EntryChain&) = delete;

  // `n` entries named "Entry 0" ...
  static EntryChain Numbered(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("Entry " + std::to_string(i));
    return EntryChain(names);
  }
  shell::Select_List* First() { return &nodes_[1]; }
  shell::Select_List& operator[](int i) { return nodes_[static_cast<std::size_t>(i) + 1]; }
  int Size() const { return static_cast<int>(nodes_.size()) - 2; }
  int ActiveCount() const {
    int n = 0;
    for (std::size_t i = 1; i + 1 < nodes_.size(); ++i) n += nodes_[i].Activ ? 1 : 0;
    return n;
  }

 private:
  std::deque<shell::Select_List> nodes_;
};

}  // namespace gui
