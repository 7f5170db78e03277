#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <cmath>

namespace engine {

void SilentAudioDevice::Update(double seconds) {
  clock_ += seconds;
  int64_t target = std::llround(clock_ * mixer_.rate());
  for (int64_t n = target - pulled_; n > 0;) {
    int chunk = static_cast<int>(std::min<int64_t>(n, 4096));
    buffer_.resize(2 * static_cast<size_t>(chunk));
    mixer_.Render(buffer_.data(), chunk);
    n -= chunk;
  }
  pulled_ = std::max(pulled_, target);  // a clock that never runs backwards
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string* error, int rate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec have{};
  // No callback: the game thread queues mixed sound each frame, so sources need no locking.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    if (error) *error = std::string("no sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(id, 0);
  return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(id, rate));
}

SdlAudioDevice::~SdlAudioDevice() {
  SDL_CloseAudioDevice(id_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Update(double seconds) {
  // Keep this frame and 50 ms more queued: enough to ride out a slow frame without a gap.
  int64_t queued = SDL_GetQueuedAudioSize(id_) / (2 * sizeof(float));
  int64_t want = std::llround((std::min(seconds, 0.1) + 0.05) * mixer_.rate()) - queued;
  if (want <= 0) return;
  buffer_.resize(2 * static_cast<size_t>(want));
  mixer_.Render(buffer_.data(), static_cast<int>(want));
  SDL_QueueAudio(id_, buffer_.data(), static_cast<uint32_t>(buffer_.size() * sizeof(float)));
}

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device)
    : engine_(engine),
      device_(device ? std::move(device) : std::make_unique<SilentAudioDevice>()),
      clock_(Time::realtimeSinceStartup()) {
  engine_.AddSystem(this);
}

AudioSystem::~AudioSystem() { engine_.RemoveSystem(this); }

void AudioSystem::EndFrame() {
  // From the double clock, so a long headless run pulls exactly its length of sound.
  double now = Time::realtimeSinceStartup();
  device_->Update(now - clock_);
  clock_ = now;
}

}  // namespace engine
