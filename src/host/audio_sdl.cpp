/*
 * Hands the rendered mix to an SDL device through a ring of stereo frames. Write adds at the tail
 * on the rendering side and Fill takes from the head on SDL's audio thread; the mutex guards the
 * ring, its two counters and the playing state between them.
 */
#include "host/audio_sdl.h"

#include <SDL.h>

#include <cstring>

namespace host {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(const std::string& device, int rate, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = [](void* self, Uint8* stream, int bytes) { static_cast<SdlAudioOutput*>(self)->Fill(stream, bytes); };
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // With no allowed changes SDL converts to the wanted format itself, so Fill can count on 4 bytes
  // per frame.
  const SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(device == "default" ? nullptr : device.c_str(), 0, &want, &have, 0);
  if (id == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  output->device_ = id;
  // SDL opens devices paused; the callback starts running only from here.
  SDL_PauseAudioDevice(id, 0);
  return output;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ != 0) {
    // Closing stops the callback before the ring and mutex it uses are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioOutput::Write(const std::int16_t* stereo, int frames) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < frames; ++i) {
    if (count_ == kRingFrames) {  // the device fell behind: lose the oldest
      head_ = (head_ + 1) % kRingFrames;
      --count_;
    }
    // The tail wraps: head 16000 with 1000 waiting gives slot 616.
    const std::size_t slot = (head_ + count_) % kRingFrames;
    ring_[2 * slot] = stereo[2 * i];
    ring_[2 * slot + 1] = stereo[2 * i + 1];
    ++count_;
  }
}

void SdlAudioOutput::Fill(std::uint8_t* stream, int bytes) {
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t frames = static_cast<std::size_t>(bytes) / 4;
  std::lock_guard lock(mutex_);
  if (!playing_ && count_ >= static_cast<std::size_t>(kReserveFrames)) playing_ = true;
  std::size_t i = 0;
  if (playing_) {
    for (; i < frames && count_ > 0; ++i) {
      out[2 * i] = ring_[2 * head_];
      out[2 * i + 1] = ring_[2 * head_ + 1];
      head_ = (head_ + 1) % kRingFrames;
      --count_;
    }
    if (i < frames) playing_ = false;  // underrun: wait for the reserve again
  }
  // Of 1024 frames asked with 300 waiting, the last 724 become silence.
  std::memset(out + 2 * i, 0, (frames - i) * 4);
}

}  // namespace host
