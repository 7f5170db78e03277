#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A height map: width × depth samples spread evenly over sizeX × sizeZ metres, heights in metres,
// row by row (x fastest, rows along +Z), the first sample at the owning object's origin. One asset
// serves the terrain that draws it and the collider that drives on it.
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

// What a reader derives from heights away from the main thread (the collider's shape).
struct TerrainDerived {
  virtual ~TerrainDerived() = default;
};

// A component that works on the heights of the terrain on its object (the terrain collider). The
// terrain hands over its data whenever it loads or edits them, so neither needs the other's code.
class TerrainDataReader {
 public:
  std::shared_ptr<const TerrainData> terrainData;
  // Handed over with terrainData when the reader's Preparation ran on exactly these heights; null
  // otherwise. The reader takes it in TerrainDataChanged.
  std::shared_ptr<TerrainDerived> prepared;

  virtual ~TerrainDataReader() = default;
  // Called after terrainData was replaced or its heights edited.
  virtual void TerrainDataChanged() = 0;
  // Work on heights that may run on any thread, bound to the reader's settings as they are now. A
  // terrain that loads with its scene runs it on a worker beside the loading scene; empty when none.
  using Preparation = std::function<std::shared_ptr<TerrainDerived>(const TerrainData&)>;
  virtual Preparation Prepare() const { return {}; }
};

}  // namespace engine
