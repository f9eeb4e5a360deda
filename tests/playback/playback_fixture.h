// A simulated-clock PC with the program's modules bound to it, songs written
// as real Standard MIDI Files into a scratch drive, and every byte the host
// puts to the driver captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/song_cfg.h"
#include "drivers/host/vq_drv.h"
#include "gui/msg_queue.h"
#include "pc/machine.h"
#include "pc/temp_dir.h"
#include "playback/channel_messages.h"
#include "playback/shuffle.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "song/channel_state.h"
#include "song/song.h"
#include "song/vq_load.h"
#include "song/vq_stdm.h"

namespace playback_test {

using Bytes = std::vector<std::uint8_t>;

// Bytes of a format-0 SMF at 96 ticks per quarter note; `events` are
// complete track events with their delta times, end of track added.
inline Bytes MidiFile(const Bytes& events, std::uint16_t division = 96) {
  Bytes track = events;
  for (std::uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) track.push_back(b);
  Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<std::uint8_t>(division >> 8),
             static_cast<std::uint8_t>(division & 0xFF), 'M', 'T', 'r', 'k'};
  const auto size = static_cast<std::uint32_t>(track.size());
  for (int shift : {24, 16, 8, 0}) file.push_back(static_cast<std::uint8_t>(size >> shift));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// Tempo meta event of 500000 us per quarter (120 BPM) at delta 0.
inline Bytes Tempo120() { return {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}; }

class PlaybackTest : public ::testing::Test {
 protected:
  PlaybackTest() {
    pc::MachineConfig config = pc::MachineConfig::Defaults();
    config.drives[2] = root_.str();
    machine_ = std::make_unique<pc::Machine>(config, pc::ClockMode::kSimulated);
    binding_ = std::make_unique<shell::MachineBinding>(*machine_);
    song::ResetSongState();
    song::ResetSongReaderState();
    song::ResetStreamState();
    song::SongAttach(*machine_);
    playback::TmServerAttach(*machine_);
    drivers::VqDrvAttach(*machine_, "C:\\");
    capture_ = this;
    drivers::MIDI_Put = &Capture;
    drivers::MIDI_GetDevCaps = &Caps;
    caps_.Mode = MIDI_GM;
    gui::CreateGFXQueue();
    gui::CreateSysQueue(gui::SysQueue);
    // The GUI's 80 Hz time base, which timed messages (winding steps) need.
    playback::Add_Timer(&gui::AdvanceSliceTime, gui::SMF_SliceFreq);
    song::CreateSong(song::Song);
    playback::SMFReset();
    song::AllowChanges();
    ResetTransport();
    // Step 5 of loading a song, the stored configuration, and its release
    // with the song, as the application wires them.
    playback::SetSongLoadHooks({.load_configuration = &app::LoadSongConfiguration});
    song::SetSongHooks({.dispose_song_cfg_list = &app::DisposeSongCfgList});
    sent_.clear();
  }

  ~PlaybackTest() override {
    if (playback::PLAYING) playback::StopMusic();
    playback::EndShuffle();
    playback::ResetTransportState();
    app::ResetSongCfgState();
    song::DisposeIT();
    song::DisposeSong(song::Song);
    gui::DestroySysQueue(gui::SysQueue);
    gui::DestroyGFXQueue();
    drivers::VqDrvDetach();
    playback::TmServerDetach();
    capture_ = nullptr;
  }

  static void ResetTransport() {
    playback::ResetTransportState();
    playback::ResetSequencerState();
    playback::ResetChannelMessagesState();
    playback::ResetShuffleState();
  }

  // Writes a song file and loads it through the song reader.
  void LoadSong(const std::string& name, const Bytes& file) {
    root_.WriteFile(name, std::string(file.begin(), file.end()));
    playback::SongPath = "C:\\";
    playback::OpenName = name;
    playback::MusicName = name;
    playback::ReadIt();
    ASSERT_TRUE(playback::SongLoaded) << "SMF_Open gave " << int{playback::SError};
  }

  // Runs main-loop passes on the simulated clock for `ms` of PC time.
  void RunMainLoop(std::int64_t ms) {
    const pc::PcTime end = machine_->Now() + pc::MsToNs(ms);
    while (machine_->Now() < end) {
      if (!gui::PeekMsg()) machine_->Wait();
    }
  }

  // The bytes sent since the last call.
  Bytes Take() {
    Bytes out;
    out.swap(sent_);
    return out;
  }

  static void Capture(std::uint8_t byte) { capture_->sent_.push_back(byte); }
  static CapsType* Caps() { return &capture_->caps_; }

  static inline PlaybackTest* capture_ = nullptr;
  TempDir root_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<shell::MachineBinding> binding_;
  Bytes sent_;
  CapsType caps_{};
};

// Whether `needle` occurs in `haystack` as a contiguous run.
inline bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

inline int CountOf(const Bytes& haystack, const Bytes& needle) {
  int count = 0;
  for (auto it = haystack.begin(); (it = std::search(it, haystack.end(), needle.begin(), needle.end())) != haystack.end();
       ++it) {
    ++count;
  }
  return count;
}

}  // namespace playback_test
