// Feeds arbitrary bytes to SMF_Open as a file on drive C:, exports what
// loads, and checks that the song's memory stays within a bound of the
// input size and is all given back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "song/channel_state.h"
#include "song/song.h"
#include "song/vq_load.h"
#include "song/vq_save.h"
#include "song/vq_stdm.h"

namespace {

struct Harness {
  std::string dir;
  std::unique_ptr<pc::Machine> machine;

  Harness() {
    std::string pattern = (std::filesystem::temp_directory_path() / "smf-fuzz-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    pc::MachineConfig config = pc::MachineConfig::Defaults();
    config.drives[2] = dir;
    config.heap_bytes = 32u << 20;  // small enough that shortages are reached too
    machine = std::make_unique<pc::Machine>(config, pc::ClockMode::kSimulated);
    song::SongAttach(*machine);
  }
  ~Harness() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

Harness& Get() {
  static Harness harness;
  return harness;
}

// Every input byte can become at most one stored event or part of one
// set-up message; the only growth not paid for by input is the VQ_DUMMY
// chain of a long gap, which the importer caps per track.
std::size_t MemoryBound(std::size_t size) {
  return 64 * size + song::MaxTracks * (4096 / song::MaxBlockEvents + 2) * sizeof(song::VQBlock) * 2 + 65536;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness& h = Get();
  std::ofstream(h.dir + "/IN.MID", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                            static_cast<std::streamsize>(size));
  song::DisposeIT();
  song::CreateSong(song::Song);
  song::ResetChannelState();
  song::AllowChanges();
  song::SMF_MemError = false;
  song::DriverMode = size > 0 && (data[0] & 1) ? song::MIDI_VQ : song::MIDI_GM;
  const std::uint8_t code = song::SMF_Open("C:\\IN.MID", song::SFEvent);
  if (code < song::NO_FILE || code > song::IS_OK) __builtin_trap();
  if (h.machine->heap().Used() > MemoryBound(size)) {
    std::fprintf(stderr, "song memory %zu for %zu input bytes\n", h.machine->heap().Used(), size);
    __builtin_trap();
  }
  if (code == song::IS_OK) {
    song::OMS[0] = song::OMS_ON;
    song::SMF_Save("C:\\OUT.MID", *song::Song, size > 1 && (data[1] & 1) ? 1 : 0);
    if (song::STDM_Error != 0) __builtin_trap();
  }
  song::DisposeIT();
  if (h.machine->heap().Used() != 0) __builtin_trap();
  return 0;
}
