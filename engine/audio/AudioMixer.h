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
  // Sources the last Render mixed sample by sample; silent ones (out of range, zero volume, muted, no
  // listener) only advance their playback and are not counted.
  int mixedSources() const { return mixed_; }

 private:
  // One source's voices, filtered, into scratch_; advances their playback.
  void RenderSource(AudioSource& source, int frames);
  // Moves a silent source's voices on by `frames` as rendering would, touching no samples.
  void SkipSource(AudioSource& source, int frames);
  int rate_;
  int mixed_ = 0;
  std::vector<float> scratch_;
};

}  // namespace engine
