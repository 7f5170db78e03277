#pragma once
#include <vector>

namespace engine {

class AudioSource;

// Mixes every playing source into interleaved stereo at a fixed rate, advancing their playback.
// Runs on the game thread; devices pull from it.
class AudioMixer {
 public:
  explicit AudioMixer(int rate = 48000) : rate_(rate) {}
  int rate() const { return rate_; }
  // Writes `frames` stereo frames (2 × frames floats), replacing what `out` held.
  void Render(float* out, int frames);

 private:
  // One source's voices, filtered, into scratch_; advances their playback.
  void RenderSource(AudioSource& source, int frames);
  int rate_;
  std::vector<float> scratch_;
};

}  // namespace engine
