#pragma once
#include "engine/core/Component.h"

// The scene-change hook: "Show" leaves the scene for the loading scene, which loads "LoadLevel".
class ReklamInterstitial : public engine::Component {
 public:
  void Show();
  static void Describe(engine::TypeBuilder<ReklamInterstitial>& t) {
    t.Message("Show", &ReklamInterstitial::Show);
  }
};
