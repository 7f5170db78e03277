#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear };

// Plays clips at its object's position. Playback runs in the mixer, which the audio system pulls
// each frame (by the frame clock when no sound device is open).
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  AssetRef clipAsset;  // loaded on Awake when `clip` is empty, under contentRoot
  float volume = 1.0f;
  float pitch = 1.0f;  // playback speed; 2 plays twice as fast, an octave up
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  bool ignoreListenerPause = false;
  float panStereo = 0.0f;      // -1 left .. 1 right, for the 2D part
  float spatialBlend = 0.0f;   // 0 plain 2D .. 1 fully 3D
  float minDistance = 1.0f;    // full volume within
  float maxDistance = 500.0f;  // attenuation stops (logarithmic) or reaches silence (linear) here
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

  static void Describe(TypeBuilder<AudioSource>& t);
  static inline std::string contentRoot = "content";

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays a clip over whatever plays, once, with this source's settings; Stop ends these too.
  void PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale = 1.0f);
  bool isPlaying() const;
  // Playback position of the main clip in seconds of the clip.
  float time() const;
  void SetTime(float seconds);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Every enabled source in an active object, in enabling order.
  static const std::vector<AudioSource*>& all();

 private:
  friend class AudioMixer;
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    double position = 0;  // in clip frames
    float volumeScale = 1;
  };
  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0;
  std::vector<Voice> shots_;
};

}  // namespace engine
