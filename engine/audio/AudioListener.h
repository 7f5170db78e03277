#pragma once
#include "engine/core/Component.h"

namespace engine {

// The ears of the game, usually on the camera. 3D sounds are heard from the first enabled listener
// in an active object; without one the mixer outputs silence (playback still advances).
// The volume scales every sound; pause stops playback of every source that does not ignore it.
class AudioListener : public Component {
 public:
  static float volume() { return volume_; }
  static void SetVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
  static bool pause() { return pause_; }
  static void SetPause(bool p) { pause_ = p; }

  void OnEnable() override;
  void OnDisable() override;
  // The listener the mixer uses, or null.
  static AudioListener* active();

 private:
  static inline float volume_ = 1.0f;
  static inline bool pause_ = false;
};

}  // namespace engine
