/*
 * Passes events and the song title between threads under one mutex; Take does not wait, but
 * returns nullopt when the queue is empty.
 */
#include "pc/host_mailbox.h"

namespace pc {

bool HostMailbox::Post(HostEvent event) {
  std::lock_guard lock(mutex_);
  if (events_.size() >= kMaxWaiting) return false;
  events_.push_back(std::move(event));
  return true;
}

std::optional<HostEvent> HostMailbox::Take() {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return std::nullopt;
  HostEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void HostMailbox::SetSongTitle(const std::string& name) {
  std::lock_guard lock(mutex_);
  // Setting the same name again leaves the version alone, so a changed version means a changed
  // title.
  if (name == song_title_) return;
  song_title_ = name;
  ++title_version_;
}

std::string HostMailbox::SongTitle() const {
  std::lock_guard lock(mutex_);
  return song_title_;
}

std::uint64_t HostMailbox::SongTitleVersion() const {
  std::lock_guard lock(mutex_);
  return title_version_;
}

}  // namespace pc
