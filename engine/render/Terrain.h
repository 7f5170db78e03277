#pragma once
#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/TerrainData.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// A height field drawn with up to four texture layers blended by per-cell weights (the alpha map),
// and scattered detail objects. It hands its TerrainData to the reader on its object (the terrain
// collider), so the ground seen is the ground driven on; the first sample sits at the object's origin.
class Terrain : public Component {
 public:
  static constexpr int kMaxLayers = 4;
  // Lighting models the quality levels switch between (numbered as game code stores them).
  enum class MaterialType {
    BuiltInStandard = 0,
    BuiltInLegacyDiffuse = 1,
    BuiltInLegacySpecular = 2,
    Custom = 3
  };

  std::shared_ptr<TerrainData> terrainData;
  // Scene files give the height field as a grey image (black 0, white size.y metres) over size.x × size.z.
  AssetRef heightmap;
  // The largest height map read, 2049² samples (2^11 + 1, eight times the shipped ones): the collider's
  // set-up grows with the samples, to seconds at this size and minutes at 16000². A larger one counts
  // as missing.
  static constexpr Texture2D::SizeLimit kHeightmapLimit{2049, int64_t(2049) * 2049};
  Vector3 size{100, 20, 100};

  std::vector<AssetRef> layerTextures;  // missing entries draw white
  std::vector<Color> layerColors;       // tint per layer; white where missing
  std::vector<float> layerTileSizes;    // metres one texture repeat covers; 10 where missing
  AssetRef splatmap;                    // RGBA image: the weights of layers 0..3 per cell
  MaterialType materialType = MaterialType::BuiltInStandard;

  // Detail objects: each kind grows where its terrain layer carries at least half the weight.
  std::vector<PrimitiveType> detailPrimitives;
  // Per kind, a mesh file drawn in place of the primitive (an empty path keeps the primitive): each
  // instance stands at its own turn about Y, and the file's surfaces (an alpha-tested grass card) apply.
  std::vector<AssetRef> detailMeshes;
  std::vector<Color> detailColors;
  std::vector<Vector3> detailScales;
  std::vector<int> detailLayers;
  std::vector<float> detailsPerSquareMetre;  // at density 1
  float detailObjectDensity = 1.0f;          // 0..1, what the game's quality logic sets
  float detailObjectDistance = 80.0f;        // metres, before the quality level's draw distance

  // The alpha map: alphamapWidth × alphamapHeight cells over the terrain, one weight per layer.
  int alphamapWidth() const { return alphaWidth_; }
  int alphamapHeight() const { return alphaHeight_; }
  int alphamapLayers() const { return std::clamp(layerCount(), 1, kMaxLayers); }
  void SetAlphamapResolution(int width, int height);
  std::vector<float> GetAlphamap(int x, int z) const;
  void SetAlphamap(int x, int z, const std::vector<float>& weights);
  // One weight per layer at a world point: the alpha-map cell under it (clamped to the border).
  std::vector<float> SampleWeights(Vector3 worldPoint) const;
  // Ground height in world space at a world point (bilinear, clamped to the border).
  float SampleHeight(Vector3 worldPoint) const;

  int layerCount() const { return static_cast<int>(std::max(layerTextures.size(), layerColors.size())); }
  // Call after editing terrainData's heights (or replacing it); the collider on the object follows.
  void HeightsChanged();

  // The first enabled terrain of the scene; null when there is none.
  static Terrain* activeTerrain() {
    const auto& all = Registry<Terrain>::items();
    return all.empty() ? nullptr : all.front();
  }

  void Preload() override;
  void Awake() override;
  void Start() override;
  void OnEnable() override { Registry<Terrain>::Add(this); }
  void OnDisable() override { Registry<Terrain>::Remove(this); }
  static void Describe(TypeBuilder<Terrain>& t);

  // What the renderer draws.
  struct DetailKind {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::vector<Vector3> positions;  // terrain-local
    std::vector<float> ranks;        // 0..1; drawn while below the density
    Vector3 scale;
    bool facesCamera = false;  // quads (grass) turn about Y to face the view
    bool randomTurn = false;   // meshes from files turn about Y by their rank
  };
  const std::vector<std::shared_ptr<Mesh>>& chunks();
  const std::vector<DetailKind>& details();
  const Material& material();
  const Texture2D& splatTexture();
  const Texture2D& layerTexture(int layer);
  Color layerColor(int layer) const {
    return layer < int(layerColors.size()) ? layerColors[layer] : Color::white();
  }
  float layerTileSize(int layer) const {
    return layer < int(layerTileSizes.size()) && layerTileSizes[layer] > 0 ? layerTileSizes[layer] : 10.0f;
  }
  // The density drawn: the terrain's own, capped by the quality level.
  float effectiveDetailDensity() const;

 private:
  struct Loaded {
    std::shared_ptr<TerrainData> data;
    std::shared_ptr<TerrainDerived> derived;  // the reader's preparation, run on data
  };
  static std::shared_ptr<TerrainData> LoadHeights(const std::string& file, Vector3 size);
  void ShareWithReader(std::shared_ptr<TerrainDerived> prepared = nullptr);
  // The height map read by a worker since Preload, and the fields and reader it was read for.
  std::shared_future<Loaded> loading_;
  AssetRef loadingMap_;
  Vector3 loadingSize_;
  const TerrainDataReader* loadingReader_ = nullptr;
  void BuildMeshes();
  void BuildDetails();
  std::vector<float> alpha_;  // (z * width + x) * kMaxLayers + layer
  int alphaWidth_ = 0, alphaHeight_ = 0;
  std::shared_ptr<Texture2D> splat_;
  bool splatDirty_ = true, meshesDirty_ = true, detailsDirty_ = true;
  std::vector<std::shared_ptr<Mesh>> chunks_;
  std::vector<DetailKind> details_;
  Material material_;
  std::vector<std::shared_ptr<Texture2D>> layerTex_;
};

}  // namespace engine
