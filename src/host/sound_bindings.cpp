#include "host/host_session.h"

namespace host {

// Audio output, WAV recording, MIDI port connections and captures join here.
void AttachSoundAndMidi(pc::Machine& machine, const HostOptions& options) {
  (void)machine;
  (void)options;
}

void DetachSoundAndMidi(pc::Machine& machine) { (void)machine; }

}  // namespace host
