/*
 * Applies the stored graphics quality level to the terrain or the water surface on the component's
 * own object. Each check reads the level from the store again, so a changed setting shows once the
 * check runs. Terrain is looked up at start and kept, water on each check.
 */
#include "game/flow/SceneryQuality.h"

#include "game/common/GameKeys.h"

using namespace engine;

void TerrainQuality::Start() {
  myTerr = GetComponent<Terrain>();
  QualityCheck();
}

void TerrainQuality::QualityCheck() {
  if (!myTerr) return;
  static constexpr float kDensity[4] = {0.0f, 0.33f, 0.66f, 1.0f};
  int q = keys::Quality.Get();
  if (q < 0 || q > 3) return;  // an unknown level leaves the terrain as it is
  myTerr->detailObjectDensity = kDensity[q];
  myTerr->materialType =
      q >= 2 ? Terrain::MaterialType::BuiltInLegacySpecular : Terrain::MaterialType::BuiltInLegacyDiffuse;
}

void WaterQuality::QualityCheck() {
  auto* water = GetComponent<Water>();
  if (!water) return;
  int q = keys::Quality.Get();
  if (q < 0 || q > 3) return;
  // Cleared before the mode is chosen, so a drop from level 3 also takes back the refraction
  // layers set there.
  water->reflectLayers = 0;
  water->refractLayers = 0;
  if (q == 0) {
    water->waterMode = Water::WaterMode::Simple;
  } else if (q < 3) {
    water->waterMode = Water::WaterMode::Reflective;
  } else {
    Transform* parent = transform()->parent();
    bool onCamera = parent && parent->gameObject()->CompareTag("MainCamera");
    water->waterMode = onCamera ? Water::WaterMode::Refractive : Water::WaterMode::Reflective;
    water->refractLayers = -1;
  }
}
