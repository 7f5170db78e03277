#pragma once
#include "engine/core/Engine.h"
#include "engine/render/Terrain.h"
#include "engine/render/Water.h"

// Terrain detail and lighting follow the stored graphics quality, at start and on "QualityCheck".
class TerrainQuality : public engine::Component {
 public:
  engine::Ref<engine::Terrain> myTerr;

  void Start() override;
  void QualityCheck();
  static void Describe(engine::TypeBuilder<TerrainQuality>& t) {
    ENGINE_FIELDS(t, myTerr);
    t.Message("QualityCheck", &TerrainQuality::QualityCheck);
  }
};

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
