/*
 * Reads which ground texture lies under a world point. GetTextureMix converts the point to an
 * alpha-map cell and returns that cell's weights; GetMainTexture picks the heaviest from them. A
 * result of 0 can therefore mean the first layer or no terrain.
 */
#include "game/vehicle/TerrainSurface.h"

#include <algorithm>

#include "engine/render/Terrain.h"

using namespace engine;

std::vector<float> TerrainSurface::GetTextureMix(Vector3 worldPos) {
  Terrain* terrain = Terrain::activeTerrain();
  if (!terrain || !terrain->terrainData || terrain->alphamapWidth() <= 0 || terrain->alphamapHeight() <= 0)
    return {};
  Vector3 origin = terrain->transform()->position();
  const TerrainData& d = *terrain->terrainData;
  // Offset from the terrain's corner, as a share of its size, times the cell count: 250 units into
  // a width of 1000 with 512 cells gives cell 128.
  int x = static_cast<int>((worldPos.x - origin.x) / d.sizeX * terrain->alphamapWidth());
  int z = static_cast<int>((worldPos.z - origin.z) / d.sizeZ * terrain->alphamapHeight());
  // Off the map the edge cell stands in: a wheel past the border reads the ground it left.
  x = std::clamp(x, 0, terrain->alphamapWidth() - 1);
  z = std::clamp(z, 0, terrain->alphamapHeight() - 1);
  return terrain->GetAlphamap(x, z);
}

int TerrainSurface::GetMainTexture(Vector3 worldPos) {
  std::vector<float> mix = GetTextureMix(worldPos);
  int best = 0;
  for (size_t i = 1; i < mix.size(); ++i)
    if (mix[i] > mix[static_cast<size_t>(best)]) best = static_cast<int>(i);
  return best;
}
