/*
 * Builds the ground once, in Awake, from the height grid in its fields. The input sizes are
 * checked first, and a mismatch logs an error and builds nothing. One pass makes the vertices with
 * blended, jittered colours, a second joins them into triangles, and the same heights then go to
 * the terrain collider. Missing filter, renderer and collider components are added to the object.
 */
#include "game/level/SandboxTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TerrainData.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

// A fixed per-sample brightness jitter, so large flat areas do not read as one flat colour.
float Jitter(int i, int j) {
  // Unsigned arithmetic wraps on overflow, so the hash is well defined and gives a sample the same
  // value on each load.
  uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // The low 16 bits map to a factor from 0.92 to 1.08.
  return 0.92f + 0.16f * static_cast<float>(h & 0xffff) / 65535.0f;
}

}  // namespace

void SandboxTerrain::Awake() {
  // Negative counts become 0 before the cast, which would otherwise turn them into huge sizes.
  size_t count = static_cast<size_t>(std::max(samples, 0)) * static_cast<size_t>(std::max(samples, 0));
  size_t layers = layerColors.size();
  if (samples < 2 || size <= 0 || heights.size() != count ||
      (!weights.empty() && weights.size() != count * layers)) {
    Log::Error("SandboxTerrain: \"", gameObject()->name, "\" needs ", count, " heights and ", count, " × ",
               layers, " layer weights (or none)");
    return;
  }
  auto data = std::make_shared<TerrainData>();
  data->width = data->depth = samples;
  data->sizeX = data->sizeZ = size;
  data->heights = heights;

  // There is one gap fewer than samples: 126 samples over 250 m lie 2 m apart.
  const float step = size / static_cast<float>(samples - 1);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "SandboxTerrain";
  mesh->vertices.reserve(count);
  mesh->uv.reserve(count);
  mesh->colors.reserve(count);
  for (int j = 0; j < samples; ++j)
    for (int i = 0; i < samples; ++i) {
      size_t k = static_cast<size_t>(j) * samples + i;
      mesh->vertices.push_back({i * step, heights[k], j * step});
      // One texture unit covers 4 m of ground.
      mesh->uv.push_back({i * step / 4, j * step / 4});
      Color c = layers ? layerColors[0] : Color::white();
      if (!weights.empty()) {
        float r = 0, g = 0, b = 0, total = 0;
        for (size_t l = 0; l < layers; ++l) {
          float w = std::max(weights[k * layers + l], 0.0f);
          r += layerColors[l].r * w, g += layerColors[l].g * w, b += layerColors[l].b * w, total += w;
        }
        // Dividing by the total means weights need not add up to 1: 3 and 1 blend as 75% and 25%.
        // If all are zero, the first layer's colour stays.
        if (total > 0) c = {r / total, g / total, b / total, 1};
      }
      float jitter = Jitter(i, j);
      mesh->colors.push_back({c.r * jitter, c.g * jitter, c.b * jitter, 1});
    }
  for (int j = 0; j + 1 < samples; ++j)
    for (int i = 0; i + 1 < samples; ++i) {
      // With 126 samples the first cell has a = 0, b = 126, c = 1 and d = 127. Both triangles must
      // keep the same winding, or half of the ground would face down.
      auto a = static_cast<uint32_t>(j * samples + i), b = a + static_cast<uint32_t>(samples), c = a + 1,
           d = b + 1;
      mesh->triangles.insert(mesh->triangles.end(), {a, b, c, c, b, d});
    }
  mesh->RecalculateNormals();
  mesh->MarkChanged();

  auto* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
  filter->mesh = mesh;
  if (!GetComponent<MeshRenderer>()) gameObject()->AddComponent<MeshRenderer>();
  auto* collider = GetComponent<TerrainCollider>();
  if (!collider) collider = gameObject()->AddComponent<TerrainCollider>();
  collider->terrainData = data;
  // Called after the new data is in place, so the collider takes up these heights.
  collider->ShapeChanged();
}

REGISTER_COMPONENT(SandboxTerrain);
