#include "game/level/SandboxTerrain.h"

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
  uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return 0.92f + 0.16f * static_cast<float>(h & 0xffff) / 65535.0f;
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

void SandboxTerrain::Awake() {
  size_t count = static_cast<size_t>(samples) * static_cast<size_t>(samples);
  if (samples < 2 || size <= 0 || heights.size() != count ||
      (!mudWeights.empty() && mudWeights.size() != count)) {
    Log::Error("SandboxTerrain: \"", gameObject()->name, "\" needs ", count,
               " heights (and as many mud weights, or none)");
    return;
  }
  auto data = std::make_shared<TerrainData>();
  data->width = data->depth = samples;
  data->sizeX = data->sizeZ = size;
  data->heights = heights;

  const float step = size / static_cast<float>(samples - 1);
  const float rockTan = std::tan(rockSlope * Mathf::Deg2Rad);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "SandboxTerrain";
  mesh->vertices.reserve(count);
  mesh->uv.reserve(count);
  mesh->colors.reserve(count);
  auto h = [&](int i, int j) {
    i = std::clamp(i, 0, samples - 1), j = std::clamp(j, 0, samples - 1);
    return heights[static_cast<size_t>(j) * samples + i];
  };
  for (int j = 0; j < samples; ++j)
    for (int i = 0; i < samples; ++i) {
      float y = h(i, j);
      mesh->vertices.push_back({i * step, y, j * step});
      mesh->uv.push_back({i * step / 4, j * step / 4});
      float gx = (h(i + 1, j) - h(i - 1, j)) / (2 * step), gz = (h(i, j + 1) - h(i, j - 1)) / (2 * step);
      float steep = std::sqrt(gx * gx + gz * gz);
      Color c = Mix(grassColor, rockColor, Mathf::Clamp01((steep - rockTan * 0.7f) / (rockTan * 0.3f)));
      c = Mix(c, bedColor, Mathf::Clamp01((bedLevel - y) / 0.2f));
      if (!mudWeights.empty())
        c = Mix(c, mudColor, Mathf::Clamp01(mudWeights[static_cast<size_t>(j) * samples + i]));
      float k = Jitter(i, j);
      mesh->colors.push_back({c.r * k, c.g * k, c.b * k, 1});
    }
  for (int j = 0; j + 1 < samples; ++j)
    for (int i = 0; i + 1 < samples; ++i) {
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
  collider->ShapeChanged();
}

REGISTER_COMPONENT(SandboxTerrain);
