#pragma once
#include "engine/core/Component.h"

// The scene-change hook: "Show" asks the ad façade for an interstitial, then leaves the scene for the
// loading scene, which loads "LoadLevel"; the scene change never waits for the ad. When its scene
// starts it counts the start and now and then asks for the rating prompt.
class ReklamInterstitial : public engine::Component {
 public:
  void Start() override;
  void Show();
  static void Describe(engine::TypeBuilder<ReklamInterstitial>& t) {
    t.Message("Show", &ReklamInterstitial::Show);
  }
};
