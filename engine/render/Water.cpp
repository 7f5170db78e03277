/*
 * Refills the water's material from its public fields and falls back to simple drawing without
 * reflections.
 */
#include "engine/render/Water.h"

#include "engine/render/RenderQuality.h"
#include "engine/render/RenderTarget.h"

namespace engine {

// Defined here because destroying the target pointers needs the complete RenderTarget.
Water::Water() = default;
Water::~Water() = default;

Water::WaterMode Water::effectiveMode() const {
  return RenderQuality::reflectionResolution() > 0 ? waterMode : WaterMode::Simple;
}

const Material& Water::material() {
  material_.shader = ShaderKind::Water;
  material_.color = color;
  material_.SetFloat("_ReflectionStrength", reflectionStrength);
  return material_;
}

}  // namespace engine
