#pragma once
#include <vector>

namespace engine {

// A height map: width × depth samples spread evenly over sizeX × sizeZ metres, heights in metres,
// row by row (x fastest, rows along +Z), the first sample at the owning object's origin.
struct TerrainData {
  int width = 0;
  int depth = 0;
  float sizeX = 0;
  float sizeZ = 0;
  std::vector<float> heights;

  float Sample(int x, int z) const { return heights[static_cast<size_t>(z) * width + x]; }
  // Bilinear height at a local position; clamped at the border.
  float HeightAt(float x, float z) const;
  bool Valid() const {
    return width >= 2 && depth >= 2 && sizeX > 0 && sizeZ > 0 &&
           heights.size() == static_cast<size_t>(width) * depth;
  }
};

}  // namespace engine
