/*
 * Switches fog, the first child object and the low-pass filters between surface and underwater
 * settings, following the UnderWater flag. Start records the surface fog before Update first
 * overwrites it.
 */
#include "game/camera/CamUnderWater.h"

#include "engine/audio/AudioListener.h"
#include "engine/render/RenderSettings.h"
#include "game/common/GameKeys.h"

using namespace engine;

namespace {
void ShowFirstChild(Transform* t, bool show) {
  if (t->childCount() > 0) t->GetChild(0)->gameObject()->SetActive(show);
}
}  // namespace

void CamUnderWater::Start() {
  ShowFirstChild(transform(), false);
  FogStandart = RenderSettings::fogColor;
  NormalFogDist = RenderSettings::fogDensity;
  OverCutOff = 5000;
  OverWaterResonance = 1;
  CollectFilters();
  // Keeps the first Update from collecting the filters a second time.
  lastUnderWater_ = UnderWater;
}

void CamUnderWater::CollectFilters() {
  mySounds.clear();
  for (GameObject* root : Engine::current().roots())
    for (AudioLowPassFilter* f : root->GetComponentsInChildren<AudioLowPassFilter>())
      mySounds.emplace_back(f);
}

void CamUnderWater::Update() {
  // Below quality 2 nothing here is touched, neither fog nor sound.
  if (keys::Quality.Get() < 2) return;
  // Sounds made after the camera started (the vehicle's, among them) join at the next dive or surfacing.
  if (UnderWater != lastUnderWater_) CollectFilters();
  lastUnderWater_ = UnderWater;
  ShowFirstChild(transform(), UnderWater);
  // Written every frame, so a fog change made elsewhere lasts only until the next Update; change
  // NormalFogDist or FogStandart instead.
  RenderSettings::fogDensity = UnderWater ? UnderWaterFogDist : NormalFogDist;
  RenderSettings::fogColor = UnderWater ? FogUnderWater : FogStandart;
  float cutoff = UnderWater ? UnderCutOff : OverCutOff;
  float resonance = UnderWater ? UnderWaterResonence : OverWaterResonance;
  for (auto& ref : mySounds)
    if (AudioLowPassFilter* f = ref.get()) {
      f->cutoffFrequency = cutoff;
      f->lowpassResonanceQ = resonance;
    }
}

void CamUnderWater::AudioSet() {
  // Any stored value other than 1 mutes the listener.
  if (auto* listener = GetComponent<AudioListener>()) listener->SetEnabled(keys::Audio.Get() == 1);
}
