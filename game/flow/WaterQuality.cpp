/*
 * Chooses the water mode and layer masks from the stored quality level, which is read again on
 * each check.
 */
#include "game/flow/WaterQuality.h"

#include "game/common/GameKeys.h"

using namespace engine;

void WaterQuality::QualityCheck() {
  auto* water = GetComponent<Water>();
  if (!water) return;
  int q = keys::Quality.Get();
  if (q < 0 || q > 3) return;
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
    // A mask of -1 has every bit set; it is written for any level 3 surface, and the mode decides
    // whether it refracts.
    water->refractLayers = -1;
  }
}
