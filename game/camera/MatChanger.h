#pragma once
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"

// Fades an object that blocks the outside view to 37.5 % opacity for 20 s. Meanwhile the object sits on
// the layer ray casts skip by default, so the view ray and the winch search pass through it.
class MatChanger : public engine::Component {
 public:
  static constexpr float kSeconds = 20.0f;

  void Awake() override;
  void Update() override;

 private:
  engine::Routine Restore();

  // Both name the renderer's own material instance.
  std::shared_ptr<engine::Material> StabilMaterial, TempMaterial;
  float TS = 1;
};
