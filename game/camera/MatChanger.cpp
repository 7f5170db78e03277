/*
 * Awake gives the renderer a material of its own and starts the timer, Update eases that
 * material's opacity down, and Restore brings back opacity and layer before removing the
 * component.
 */
#include "game/camera/MatChanger.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

void MatChanger::Awake() {
  gameObject()->layer = LayerMask::kIgnoreRaycast;
  if (auto* renderer = GetComponent<MeshRenderer>()) {
    // On a shared material the fade would show on other objects too.
    renderer->material();  // makes the renderer's own instance
    StabilMaterial = TempMaterial = renderer->sharedMaterial();
  }
  TS = 1;
  StartCoroutine(Restore());
}

void MatChanger::Update() {
  if (!TempMaterial) return;
  TempMaterial->shader = ShaderKind::Transparent;
  // The clamp prevents overshoot in a long frame; at 0.02 s the step is a tenth of the gap, so 1
  // becomes 0.9375.
  TS = TS + (0.375f - TS) * std::min(1.0f, std::max(0.0f, 5 * Time::deltaTime()));
  TempMaterial->color.a = TS;
}

Routine MatChanger::Restore() {
  co_await WaitForSeconds(kSeconds);
  // The transparent shader stays: only the opacity comes back.
  if (auto* renderer = GetComponent<MeshRenderer>(); renderer && StabilMaterial) {
    if (renderer->sharedMaterial() != StabilMaterial) renderer->SetSharedMaterial(StabilMaterial);
    StabilMaterial->color.a = 1;
  }
  gameObject()->layer = LayerMask::kDefault;
  Destroy(this);
}
