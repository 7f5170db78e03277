#pragma once
#include "engine/core/Engine.h"
#include "engine/render/Terrain.h"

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
