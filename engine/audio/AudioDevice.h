#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"

namespace engine {

// Where mixed sound goes. Update is called once a frame with the frame's real time.
class AudioDevice {
 public:
  explicit AudioDevice(int rate) : mixer_(rate) {}
  virtual ~AudioDevice() = default;
  virtual void Update(double seconds) = 0;
  AudioMixer& mixer() { return mixer_; }

 protected:
  AudioMixer mixer_;
};

// Headless runs: pulls exactly as many samples as the frame clock has covered, and drops them, so
// playback, ends of clips and one-shots follow game frames as they would with a device.
class SilentAudioDevice : public AudioDevice {
 public:
  explicit SilentAudioDevice(int rate = 48000) : AudioDevice(rate) {}
  void Update(double seconds) override;
  int64_t framesPulled() const { return pulled_; }

 private:
  double clock_ = 0;
  int64_t pulled_ = 0;
  std::vector<float> buffer_;
};

// The platform's output through SDL, kept a little ahead of playback by queueing each frame.
class SdlAudioDevice : public AudioDevice {
 public:
  // Null (with a message) when no device opens.
  static std::unique_ptr<SdlAudioDevice> Open(std::string* error, int rate = 48000);
  ~SdlAudioDevice() override;
  void Update(double seconds) override;

 private:
  explicit SdlAudioDevice(uint32_t id, int rate) : AudioDevice(rate), id_(id) {}
  uint32_t id_;
  std::vector<float> buffer_;
};

// Drives a device from the frame loop: after each frame's destruction, so sources removed that frame
// are gone and sources started that frame begin sounding.
class AudioSystem : public EngineSystem {
 public:
  AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;
  AudioDevice& device() { return *device_; }
  void EndFrame() override;

 private:
  Engine& engine_;
  std::unique_ptr<AudioDevice> device_;
  double clock_;
};

}  // namespace engine
