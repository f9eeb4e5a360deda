/*
 * Runs one song for the host: StartBatchPlay fills the song reader's globals from a host path,
 * loads and plays, and the queries derive the outcome from active and the transport's state.
 */
#include "playback/batch_play.h"

#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/platform.h"

namespace playback {
namespace {
bool active = false;
}

bool StartBatchPlay(const std::string& host_path) {
  // Set before the failure returns, so BatchPlayDone can report a failed start too.
  active = true;
  const auto dos_path = shell::Pc().drives().DosPathOf(host_path);
  if (!dos_path) return false;
  const auto slash = dos_path->rfind('\\');
  // A root folder keeps its backslash: C:\A gives C:\, but C:\X\A gives C:\X.
  SongPath = dos_path->substr(0, slash == 2 ? 3 : slash);
  OpenName = dos_path->substr(slash + 1);
  MusicName = OpenName;
  ReadIt();
  if (!SongLoaded) return false;
  ToTime = 0;
  Play();
  return PLAYING;
}

bool BatchPlayActive() { return active; }

void ResetBatchPlay() { active = false; }

bool BatchPlayDone() { return active && !PLAYING; }

// The sequencer does not move past the end-of-track event it stopped on.
bool BatchPlayedToEnd() {
  return BatchPlayDone() && SongLoaded && Evt && Evt->Event[EvtNum].Status == song::VQ_EOT;
}

}  // namespace playback
