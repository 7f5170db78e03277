/*
 * Looks up terrain heights between samples, giving 0 for a map that is not valid.
 */
#include "engine/core/TerrainData.h"

#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

float TerrainData::HeightAt(float x, float z) const {
  if (!Valid()) return 0;
  float fx = Mathf::Clamp(x / sizeX * (width - 1), 0.0f, static_cast<float>(width - 1));
  float fz = Mathf::Clamp(z / sizeZ * (depth - 1), 0.0f, static_cast<float>(depth - 1));
  // The cell index stops at width - 2 so x0 + 1 exists: at the far edge, with width 5 and fx 4, x0
  // is 3 and tx is 1.
  int x0 = std::min(static_cast<int>(fx), width - 2), z0 = std::min(static_cast<int>(fz), depth - 2);
  float tx = fx - x0, tz = fz - z0;
  float a = Sample(x0, z0) + (Sample(x0 + 1, z0) - Sample(x0, z0)) * tx;
  float b = Sample(x0, z0 + 1) + (Sample(x0 + 1, z0 + 1) - Sample(x0, z0 + 1)) * tx;
  return a + (b - a) * tz;
}

}  // namespace engine
