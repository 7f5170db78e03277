/*
 * Sets the terrain's detail density and lighting model from the stored quality level, and does
 * nothing without a terrain.
 */
#include "game/flow/TerrainQuality.h"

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
  // Level 1 gives 0.33 with diffuse lighting, level 2 gives 0.66 with specular.
  myTerr->detailObjectDensity = kDensity[q];
  myTerr->materialType =
      q >= 2 ? Terrain::MaterialType::BuiltInLegacySpecular : Terrain::MaterialType::BuiltInLegacyDiffuse;
}
