#pragma once
#include <limits>

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

// Queries and settings of the current physics world.
struct Physics {
  static constexpr int kIgnoreRaycastLayer = LayerMask::kIgnoreRaycast;
  static constexpr int kAllLayers = -1;
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Nearest hit along the ray within maxDistance (unlimited by default) on the layers of the mask.
  // Triggers are hit when `queriesHitTriggers` is set.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr,
                      float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                      int layerMask = kDefaultRaycastLayers) {
    return Raycast(origin, direction, nullptr, maxDistance, layerMask);
  }
  // Nearest hit of a sphere swept along the ray.
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit,
                         float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);

  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static inline bool queriesHitTriggers = true;
};

}  // namespace engine
