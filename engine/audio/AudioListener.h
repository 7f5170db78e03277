#pragma once

namespace engine {

// The one listener of the game; its volume scales every sound.
class AudioListener {
 public:
  static float volume() { return volume_; }
  static void SetVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

 private:
  static inline float volume_ = 1.0f;
};

}  // namespace engine
