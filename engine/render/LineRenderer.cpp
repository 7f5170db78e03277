/*
 * Returns line points in world space; an index out of range throws.
 */
#include "engine/render/LineRenderer.h"

namespace engine {

Vector3 LineRenderer::WorldPoint(int index) const {
  Vector3 p = positions.at(index);
  return useWorldSpace ? p : transform()->TransformPoint(p);
}

}  // namespace engine
