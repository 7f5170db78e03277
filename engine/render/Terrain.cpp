/*
 * Turns a grey image into a height field and derives what is drawn from it: chunk meshes, a weight
 * texture and scattered details. Preload may start the read on a worker; Awake takes that result
 * or reads the map itself, passes the heights to the reader component on the same object, then
 * fills the alpha map. Edits to heights or weights only raise dirty flags, and the chunks, details
 * and splat texture are rebuilt when next asked for. Heights edited in place therefore need
 * HeightsChanged before anything follows them.
 */
#include "engine/render/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LoadWork.h"
#include "engine/core/Log.h"
#include "engine/render/Gltf.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQuality.h"

namespace engine {

namespace {
constexpr int kChunkCells = 64;  // cells per chunk side: few draw calls, still culled by the frustum

// A small, fixed generator so detail placement never draws from (and shifts) the game's random sequence.
uint32_t Hash(uint32_t x) {
  // Unsigned overflow wraps by definition, so results agree on every platform. Zero maps to zero,
  // which is why Unit adds a constant before hashing.
  x ^= x >> 16, x *= 0x7feb352dU, x ^= x >> 15, x *= 0x846ca68bU, x ^= x >> 16;
  return x;
}
// Advances the state and returns a value from 0 up to but excluding 1. The top 24 bits fit a float
// exactly, so the largest result is 16777215/16777216 and never rounds up to 1.
float Unit(uint32_t& state) {
  state = Hash(state + 0x9e3779b9U);
  return (state >> 8) * (1.0f / 16777216.0f);
}
}  // namespace

void Terrain::Describe(TypeBuilder<Terrain>& t) {
  ENGINE_FIELDS(t, heightmap, size, layerTextures, layerColors, layerTileSizes, splatmap, detailColors,
                detailMeshes, detailScales, detailLayers, detailsPerSquareMetre, detailObjectDensity,
                detailObjectDistance);
  ENGINE_ENUM(t, materialType,
              {{"BuiltInStandard", MaterialType::BuiltInStandard},
               {"BuiltInLegacyDiffuse", MaterialType::BuiltInLegacyDiffuse},
               {"BuiltInLegacySpecular", MaterialType::BuiltInLegacySpecular},
               {"Custom", MaterialType::Custom}});
  ENGINE_ENUM(t, detailPrimitives,
              {{"Cube", PrimitiveType::Cube},
               {"Sphere", PrimitiveType::Sphere},
               {"Cylinder", PrimitiveType::Cylinder},
               {"Capsule", PrimitiveType::Capsule},
               {"Cone", PrimitiveType::Cone},
               {"Quad", PrimitiveType::Quad}});
}

std::shared_ptr<TerrainData> Terrain::LoadHeights(const std::string& file, Vector3 size) {
  auto d = std::make_shared<TerrainData>();
  d->heights = Texture2D::LoadGrey(file, &d->width, &d->depth, kHeightmapLimit);
  d->sizeX = size.x, d->sizeZ = size.z;
  // Samples arrive as 0..1 and become metres here: 0.5 with size.y = 20 is a height of 10.
  for (float& h : d->heights) h *= size.y;
  return d->Valid() ? d : nullptr;
}

void Terrain::Preload() {
  if (terrainData || heightmap.path.empty()) return;
  // Reading the map and what the collider makes of it take a large level's loading screen, not its
  // first frame.
  const TerrainDataReader* reader = gameObject()->GetComponent<TerrainDataReader>();
  // Prepare runs here on the calling thread; only the function it returns runs on the worker. The
  // lambda holds copies and not this, so the worker reads no field that may change meanwhile.
  TerrainDataReader::Preparation prepare = reader ? reader->Prepare() : nullptr;
  // Remembers what the load was started for, so Awake can tell whether its result still applies.
  loadingMap_ = heightmap, loadingSize_ = size, loadingReader_ = reader;
  loading_ = LoadWork::Start<Loaded>([file = ContentRootPath() + "/" + heightmap.path, size = size, prepare] {
    Loaded out;
    out.data = LoadHeights(file, size);
    if (out.data && prepare) out.derived = prepare(*out.data);
    return out;
  });
}

void Terrain::Awake() {
  std::shared_ptr<TerrainDerived> derived;
  if (loading_.valid()) {
    // Waits here if the worker has not finished. Clearing the future afterwards lets go of its
    // share of the data.
    Loaded loaded = loading_.get();
    loading_ = {};
    // Fields changed since the load began read the map again.
    if (!terrainData && heightmap == loadingMap_ && size == loadingSize_) {
      terrainData = loaded.data;
      // The derived data was made by one particular reader, so a different one gets the heights
      // without it.
      if (gameObject()->GetComponent<TerrainDataReader>() == loadingReader_) derived = loaded.derived;
    }
  }
  // Reached without a Preload, after a change of fields, or when the preloaded read gave no data.
  if (!terrainData && !heightmap.path.empty())
    terrainData = LoadHeights(ContentRootPath() + "/" + heightmap.path, size);
  ShareWithReader(std::move(derived));
  if (!splatmap.path.empty()) {
    if (auto image = Texture2D::Load(ContentRootPath() + "/" + splatmap.path)) {
      // The alpha map takes the image's resolution. Both hold four values per cell with the bottom
      // row first, so one flat index serves for both and z = 0 is the image's bottom row.
      SetAlphamapResolution(image->width(), image->height());
      for (size_t i = 0; i < alpha_.size(); ++i) alpha_[i] = image->pixels()[i] / 255.0f;
    }
  }
  // Weights that were set before Awake are kept when no splat map replaces them.
  if (alpha_.empty()) SetAlphamapResolution(16, 16);
}

void Terrain::ShareWithReader(std::shared_ptr<TerrainDerived> prepared) {
  // The collider on the same object drives on exactly these heights.
  if (auto* reader = gameObject()->GetComponent<TerrainDataReader>(); reader && terrainData) {
    // Both fields are set before the call, so the reader finds them in place when it is notified.
    reader->terrainData = terrainData;
    reader->prepared = std::move(prepared);
    reader->TerrainDataChanged();
  }
}

// Comparing pointers keeps a reader already served in Awake from being notified twice.
void Terrain::Start() {
  // A collider added after this terrain woke up.
  if (auto* reader = gameObject()->GetComponent<TerrainDataReader>();
      reader && reader->terrainData != terrainData)
    ShareWithReader();
}

// Details are rebuilt too because their positions store the ground height. No preparation is
// passed on, as an earlier one was derived from the old heights.
void Terrain::HeightsChanged() {
  meshesDirty_ = detailsDirty_ = true;
  ShareWithReader();
}

// Discards all existing weights, even when the size stays the same.
void Terrain::SetAlphamapResolution(int width, int height) {
  alphaWidth_ = std::max(1, width), alphaHeight_ = std::max(1, height);
  alpha_.assign(size_t(alphaWidth_) * alphaHeight_ * kMaxLayers, 0.0f);
  for (size_t i = 0; i < alpha_.size(); i += kMaxLayers) alpha_[i] = 1.0f;  // all first layer
  splatDirty_ = detailsDirty_ = true;
}

// Coordinates outside the map are clamped to the border cell. Four weights are stored per cell but
// only alphamapLayers() are returned. In a map 16 wide, cell (3, 2) starts at (2 * 16 + 3) * 4 =
// 140.
std::vector<float> Terrain::GetAlphamap(int x, int z) const {
  if (alpha_.empty()) return std::vector<float>(alphamapLayers(), 0.0f);
  x = Mathf::Clamp(x, 0, alphaWidth_ - 1), z = Mathf::Clamp(z, 0, alphaHeight_ - 1);
  const float* w = &alpha_[(size_t(z) * alphaWidth_ + x) * kMaxLayers];
  return std::vector<float>(w, w + alphamapLayers());
}

// Unlike GetAlphamap, ignores cells outside the map. Missing weights become 0, extra ones are
// dropped, and nothing is normalised.
void Terrain::SetAlphamap(int x, int z, const std::vector<float>& weights) {
  if (alpha_.empty()) SetAlphamapResolution(16, 16);
  if (x < 0 || z < 0 || x >= alphaWidth_ || z >= alphaHeight_) return;
  float* w = &alpha_[(size_t(z) * alphaWidth_ + x) * kMaxLayers];
  for (int i = 0; i < kMaxLayers; ++i) w[i] = i < int(weights.size()) ? weights[i] : 0.0f;
  splatDirty_ = detailsDirty_ = true;
}

std::vector<float> Terrain::SampleWeights(Vector3 worldPoint) const {
  Vector3 origin = transform()->position();
  float sx = terrainData ? terrainData->sizeX : size.x, sz = terrainData ? terrainData->sizeZ : size.z;
  // Truncation, as game code computes the cell: a point belongs to the cell it lies in.
  int x = static_cast<int>((worldPoint.x - origin.x) / sx * alphaWidth_);
  int z = static_cast<int>((worldPoint.z - origin.z) / sz * alphaHeight_);
  return GetAlphamap(x, z);
}

float Terrain::SampleHeight(Vector3 worldPoint) const {
  Vector3 origin = transform()->position();
  if (!terrainData || !terrainData->Valid()) return origin.y;
  return origin.y + terrainData->HeightAt(worldPoint.x - origin.x, worldPoint.z - origin.z);
}

float Terrain::effectiveDetailDensity() const {
  return std::min(Mathf::Clamp01(detailObjectDensity), RenderQuality::detailDensity());
}

// Refilled on each call, so a new materialType shows without a dirty flag.
const Material& Terrain::material() {
  material_.shader = ShaderKind::Terrain;
  static const float specular[4] = {0.15f, 0.0f, 0.4f, 0.15f};
  // The mask keeps the index inside the four-entry table whatever number was stored.
  material_.SetFloat("_Specular", specular[static_cast<int>(materialType) & 3]);
  return material_;
}

const Texture2D& Terrain::splatTexture() {
  if (!splat_ || splat_->width() != alphaWidth_ || splat_->height() != alphaHeight_) {
    splat_ = std::make_shared<Texture2D>(std::max(1, alphaWidth_), std::max(1, alphaHeight_));
    // Clamping stops filtering at one border from blending in weights of the opposite one.
    splat_->repeat = false;
    splatDirty_ = true;
  }
  if (splatDirty_) {
    auto& px = splat_->pixels();
    // The four weights of a cell become the RGBA bytes of one pixel; 0.5 is stored as 128. Apply
    // only marks the texture, and the upload happens at its next Bind.
    for (size_t i = 0; i < alpha_.size() && i < px.size(); ++i)
      px[i] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(alpha_[i]) * 255));
    splat_->Apply();
    splatDirty_ = false;
  }
  return *splat_;
}

const Texture2D& Terrain::layerTexture(int layer) {
  // All layers load together on first use, and again when their number changes. layerTex_ owns
  // them, which keeps the returned reference valid.
  if (layerTex_.size() != layerTextures.size()) {
    layerTex_.clear();
    for (auto& ref : layerTextures)
      layerTex_.push_back(ref.path.empty() ? nullptr : Texture2D::Load(ContentRootPath() + "/" + ref.path));
  }
  const auto& t = layer < int(layerTex_.size()) ? layerTex_[layer] : nullptr;
  return t ? *t : *Texture2D::White();
}

const std::vector<std::shared_ptr<Mesh>>& Terrain::chunks() {
  if (meshesDirty_) BuildMeshes();
  return chunks_;
}

void Terrain::BuildMeshes() {
  // Cleared before the validity check, so a terrain without data is not retried until
  // HeightsChanged.
  meshesDirty_ = false;
  chunks_.clear();
  if (!terrainData || !terrainData->Valid()) return;
  const TerrainData& d = *terrainData;
  // There is one cell fewer than samples: 101 samples over 100 m lie 1 m apart.
  float dx = d.sizeX / (d.width - 1), dz = d.sizeZ / (d.depth - 1);
  // Slope from the neighbours on either side: heights 1 and 3 at 1 m spacing give (3 - 1) / 2 = 1.
  // At the border one neighbour is the sample itself and the divisor shrinks to match. Sampling
  // the whole map gives adjoining chunks equal normals along their shared edge, so no lighting
  // seam shows.
  auto normalAt = [&](int x, int z) {
    float l = d.Sample(std::max(x - 1, 0), z), r = d.Sample(std::min(x + 1, d.width - 1), z);
    float b = d.Sample(x, std::max(z - 1, 0)), f = d.Sample(x, std::min(z + 1, d.depth - 1));
    float sx = (std::min(x + 1, d.width - 1) - std::max(x - 1, 0)) * dx;
    float sz = (std::min(z + 1, d.depth - 1) - std::max(z - 1, 0)) * dz;
    return Vector3(-(r - l) / sx, 1, -(f - b) / sz).Normalized();
  };
  // Neighbouring chunks repeat the samples on their common edge, which leaves no gap. A map of 100
  // samples has 99 cells, giving chunks of 64 and 35 cells per side.
  for (int z0 = 0; z0 < d.depth - 1; z0 += kChunkCells)
    for (int x0 = 0; x0 < d.width - 1; x0 += kChunkCells) {
      int x1 = std::min(x0 + kChunkCells, d.width - 1), z1 = std::min(z0 + kChunkCells, d.depth - 1);
      auto mesh = std::make_shared<Mesh>();
      mesh->name = "Terrain chunk";
      int cols = x1 - x0 + 1;
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          mesh->vertices.push_back({x * dx, d.Sample(x, z), z * dz});
          mesh->normals.push_back(normalAt(x, z));
          mesh->uv.push_back({float(x) / (d.width - 1), float(z) / (d.depth - 1)});
        }
      for (int z = 0; z < z1 - z0; ++z)
        for (int x = 0; x < x1 - x0; ++x) {
          // Corners of one cell: b is one step along x from a, c one along z, e the opposite one.
          // With 65 columns, cell (2, 1) gives 67, 68, 132 and 133.
          uint32_t a = z * cols + x, b = a + 1, c = a + cols, e = c + 1;
          // Clockwise seen from above (+Y), the front faces of this engine.
          mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, e});
        }
      mesh->MarkChanged();
      chunks_.push_back(mesh);
    }
}

const std::vector<Terrain::DetailKind>& Terrain::details() {
  if (detailsDirty_) BuildDetails();
  return details_;
}

void Terrain::BuildDetails() {
  detailsDirty_ = false;
  details_.clear();
  if (!terrainData || !terrainData->Valid()) return;
  const TerrainData& d = *terrainData;
  Vector3 origin = transform()->position();
  // The number of primitives sets the number of kinds; the other per-kind lists may be shorter and
  // fall back to defaults.
  for (size_t k = 0; k < detailPrimitives.size(); ++k) {
    DetailKind kind;
    kind.mesh = GetPrimitive(detailPrimitives[k]);
    kind.facesCamera = detailPrimitives[k] == PrimitiveType::Quad;
    std::shared_ptr<Mesh> file;
    if (k < detailMeshes.size() && !detailMeshes[k].path.empty())
      file = LoadGltfMesh(ContentRootPath() + "/" + detailMeshes[k].path);  // null: logged, primitive kept
    if (file) {
      kind.mesh = file;
      kind.facesCamera = false;
      kind.randomTurn = true;
    } else if (kind.facesCamera) {
      // Grass cards are lit (and shadowed) as the ground they stand on, whichever way they turn.
      auto card = std::make_shared<Mesh>();
      card->name = "Grass card";
      // Built as a copy so the primitive's own normals stay untouched.
      card->vertices = kind.mesh->vertices, card->uv = kind.mesh->uv, card->triangles = kind.mesh->triangles;
      card->normals.assign(card->vertices.size(), Vector3::up());
      card->MarkChanged();
      kind.mesh = card;
    }
    kind.material = std::make_shared<Material>();
    kind.material->shader = ShaderKind::Standard;
    kind.material->color = k < detailColors.size() ? detailColors[k] : Color(0.3f, 0.5f, 0.2f);
    kind.scale = k < detailScales.size() ? detailScales[k] : Vector3(0.2f, 0.6f, 0.2f);
    int layer = k < detailLayers.size() ? detailLayers[k] : 0;
    float perM2 = k < detailsPerSquareMetre.size() ? detailsPerSquareMetre[k] : 0.05f;
    // Counts attempts, not plants: 100 × 100 m at 0.05 gives 500, less those the weight test
    // rejects. Negative values are raised to 0 first, since converting them to size_t is
    // undefined.
    size_t count = static_cast<size_t>(std::max(0.0f, perM2 * d.sizeX * d.sizeZ));
    count = std::min<size_t>(count, 200000);
    // A fixed seed per kind repeats the same layout at each rebuild.
    uint32_t seed = static_cast<uint32_t>(k * 7919 + 1);
    for (size_t i = 0; i < count; ++i) {
      // All three numbers are drawn before the weight test, so a rejected spot uses as many as an
      // accepted one and repainting one area does not move plants elsewhere.
      float x = Unit(seed) * d.sizeX, z = Unit(seed) * d.sizeZ, rank = Unit(seed);
      std::vector<float> w = SampleWeights(origin + Vector3(x, 0, z));
      // A layer index beyond the returned weights skips this test, so that kind grows everywhere.
      if (layer < int(w.size()) && w[layer] < 0.5f) continue;
      kind.positions.push_back({x, d.HeightAt(x, z) + kind.scale.y * 0.5f, z});
      // Density is not applied here, so changing it needs no rebuild.
      kind.ranks.push_back(rank);
    }
    details_.push_back(std::move(kind));
  }
}

}  // namespace engine
