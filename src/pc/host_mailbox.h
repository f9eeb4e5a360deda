// What the real machine's desktop asks of the program while it runs, and
// what the program tells it back: songs dropped on the window, the media
// keys, and the name the window's title shows. Host threads post, the
// program's main loop takes; neither calls the other.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace pc {

enum class MediaKey : std::uint8_t { kPlayPause, kStop, kNext, kPrevious };

struct HostEvent {
  enum class Kind : std::uint8_t { kOpenSong, kMediaKey };
  Kind kind = Kind::kOpenSong;
  std::string host_path;  // kOpenSong
  MediaKey key = MediaKey::kPlayPause;
};

class HostMailbox {
 public:
  // A burst of input cannot grow without bound while the program is busy.
  static constexpr std::size_t kMaxWaiting = 32;

  // False when the mailbox is full and the event was dropped.
  bool Post(HostEvent event);
  std::optional<HostEvent> Take();

  // The window title's song name (empty: none); the version moves with
  // every change, so the host only sets the title when it changed.
  void SetSongTitle(const std::string& name);
  std::string SongTitle() const;
  std::uint64_t SongTitleVersion() const;

 private:
  mutable std::mutex mutex_;
  std::deque<HostEvent> events_;
  std::string song_title_;
  std::uint64_t title_version_ = 0;
};

}  // namespace pc
