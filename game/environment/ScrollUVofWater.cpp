/*
 * Sets the offset from total time, so no per-frame error builds up: 4 s at 0.5 gives 2.
 */
#include "game/environment/ScrollUVofWater.h"

#include "engine/render/MeshRenderer.h"

using namespace engine;

void ScrollUVofWater::Update() {
  auto* r = GetComponent<MeshRenderer>();
  if (!r) return;
  float t = static_cast<float>(Time::time());
  r->material()->mainTextureOffset = {t * scrollSpeed_X, t * scrollSpeed_Y};
}
