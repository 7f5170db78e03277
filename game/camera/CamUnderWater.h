#pragma once
#include <vector>

#include "engine/audio/AudioLowPassFilter.h"
#include "engine/core/Engine.h"

// The main camera under water: underwater fog, muffled sounds and an overlay (its first child), from
// quality 2 up. Water volumes set `UnderWater`.
class CamUnderWater : public engine::Component {
 public:
  bool UnderWater = false;
  engine::Color FogUnderWater{0.1f, 0.25f, 0.3f, 1};
  engine::Color FogStandart;
  float UnderWaterFogDist = 0.15f;
  float NormalFogDist = 0;
  float UnderCutOff = 600;
  float OverCutOff = 5000;
  float UnderWaterResonence = 1;
  float OverWaterResonance = 1;
  std::vector<engine::Ref<engine::AudioLowPassFilter>> mySounds;

  void Start() override;
  void Update() override;
  // The camera hears exactly when sound is on in the settings.
  void AudioSet();

  static void Describe(engine::TypeBuilder<CamUnderWater>& t) {
    ENGINE_FIELDS(t, UnderWater, FogUnderWater, FogStandart, UnderWaterFogDist, NormalFogDist, UnderCutOff,
                  OverCutOff, UnderWaterResonence, OverWaterResonance, mySounds);
    t.Message("AudioSet", &CamUnderWater::AudioSet);
    t.LooksUpChild(0);
  }

 private:
  void CollectFilters();
  bool lastUnderWater_ = false;
};
