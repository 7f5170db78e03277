#pragma once
#include "engine/core/Engine.h"
#include "engine/render/Water.h"

// The mode and layer masks of the water surface on its object follow the stored graphics quality, at
// start and on "QualityCheck". Only a surface carried by the main camera refracts.
class WaterQuality : public engine::Component {
 public:
  void Start() override { QualityCheck(); }
  void QualityCheck();
  static void Describe(engine::TypeBuilder<WaterQuality>& t) {
    t.Message("QualityCheck", &WaterQuality::QualityCheck);
  }
};
