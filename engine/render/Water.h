#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class RenderTarget;

// A flat water surface at its object's height, drawn with its MeshFilter's mesh or a 10 × 10 m plane.
// Simple: tinted and blended. Reflective: also mirrors the layers in reflectLayers (and the sky) in a
// planar reflection. Refractive: shows the layers in refractLayers below the surface through the
// water's tint, with the reflection on top. The targets are sized by the quality level; where it gives
// no reflection resolution the surface draws as simple.
class Water : public Component {
 public:
  enum class WaterMode { Simple = 0, Reflective = 1, Refractive = 2 };
  WaterMode waterMode = WaterMode::Reflective;
  int reflectLayers = -1;  // layer mask of what the surface reflects
  int refractLayers = -1;  // layer mask of what it shows below
  Color color{0.16f, 0.3f, 0.36f, 0.75f};
  float reflectionStrength = 0.6f;  // 0..1 share of the reflection in the colour

  // The mode drawn now: waterMode, unless the quality level affords no reflection target.
  WaterMode effectiveMode() const;
  float height() const { return transform()->position().y; }
  const Material& material();

  Water();
  ~Water() override;
  void OnEnable() override { Registry<Water>::Add(this); }
  void OnDisable() override { Registry<Water>::Remove(this); }
  static void Describe(TypeBuilder<Water>& t) {
    ENGINE_ENUM(t, waterMode,
                {{"Simple", WaterMode::Simple},
                 {"Reflective", WaterMode::Reflective},
                 {"Refractive", WaterMode::Refractive}});
    ENGINE_FIELDS(t, reflectLayers, refractLayers, color, reflectionStrength);
  }

  // Render targets the renderer fills before drawing the surface.
  std::unique_ptr<RenderTarget> reflection, refraction;
  // What this frame's view drew for it: its own targets or those of another surface in its plane.
  RenderTarget *drawnReflection = nullptr, *drawnRefraction = nullptr;

 private:
  Material material_;
};

}  // namespace engine
