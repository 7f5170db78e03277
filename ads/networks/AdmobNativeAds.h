#pragma once
#include "engine/core/Engine.h"

// Reveals a native-ad object of its scene 0.1 s of game time after the scene starts.
namespace ads {

class AdmobNativeAds : public engine::Component {
 public:
  engine::Ref<engine::GameObject> NativeAds;

  void Start() override;
  static void Describe(engine::TypeBuilder<AdmobNativeAds>& t) { ENGINE_FIELDS(t, NativeAds); }

 private:
  engine::Routine Reveal();
};

}  // namespace ads
