#pragma once
#include "engine/core/Component.h"

namespace engine {

// A resonant low-pass on the sound of the AudioSource of the same object (a two-pole biquad:
// 12 dB per octave above the cut-off; a resonance above 0.707 lifts the band at the cut-off).
class AudioLowPassFilter : public Component {
 public:
  float cutoffFrequency = 5000.0f;  // Hz, 10..22000
  float lowpassResonanceQ = 1.0f;   // 1..10

  static void Describe(TypeBuilder<AudioLowPassFilter>& t) {
    ENGINE_FIELDS(t, cutoffFrequency, lowpassResonanceQ);
  }

  // Filters interleaved stereo in place at `rate` Hz.
  void Process(float* stereo, int frames, int rate);

 private:
  float coeffFor_[3] = {-1, -1, -1};  // cut-off, Q and rate the coefficients were made for
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_[2] = {}, z2_[2] = {};
};

}  // namespace engine
