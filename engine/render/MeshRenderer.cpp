/*
 * Turns asset paths and plain scene fields into meshes and materials on first use. A mesh filter
 * keeps what it loaded, and a renderer looks its field values up in a table so that equal values
 * lead to one material. Once a result is kept, later edits to the fields it came from have no
 * effect on it.
 */
#include "engine/render/MeshRenderer.h"

#include <map>
#include <tuple>

#include "engine/render/Gltf.h"

namespace engine {

std::string& ContentRootPath() {
  static std::string root = "content";
  return root;
}

const std::shared_ptr<Mesh>& MeshFilter::sharedMesh() {
  // A load that gives null falls through to the primitive, which is then kept, so the file is not
  // tried again.
  if (!mesh && !meshAsset.path.empty()) mesh = LoadGltfMesh(ContentRootPath() + "/" + meshAsset.path);
  if (!mesh) mesh = GetPrimitive(primitive);
  return mesh;
}

const Mesh* MeshFilter::MeshAt(float distance, float scale) {
  const Mesh* near = sharedMesh().get();
  // With farDistance 50 and scale 0.8 the switch comes beyond 40 metres.
  if (farDistance <= 0 || farMeshAsset.path.empty() || distance <= farDistance * scale) return near;
  if (!farLoaded_) {
    farLoaded_ = true;  // a far mesh that fails to load is logged once and the near one drawn
    farMesh_ = LoadGltfMesh(ContentRootPath() + "/" + farMeshAsset.path);
  }
  return farMesh_ ? farMesh_.get() : near;
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() {
  if (material_) return material_;
  // Equal fields give the same material, so scene files get batching without naming materials.
  using Key = std::tuple<int, float, float, float, float, std::string, float, float, float, float>;
  // Weak pointers let a material die with its last renderer; an expired entry is built again
  // below.
  static std::map<Key, std::weak_ptr<Material>> shared;
  Key key{static_cast<int>(shader), color.r,         color.g,        color.b,       color.a, texture.path,
          textureOffset.x,          textureOffset.y, textureScale.x, textureScale.y};
  material_ = shared[key].lock();
  if (!material_) {
    material_ = std::make_shared<Material>();
    material_->shader = shader;
    material_->color = color;
    if (!texture.path.empty())
      material_->mainTexture = Texture2D::Load(ContentRootPath() + "/" + texture.path);
    material_->mainTextureOffset = textureOffset;
    material_->mainTextureScale = textureScale;
    shared[key] = material_;
  }
  return material_;
}

Material* MeshRenderer::material() {
  if (!ownsInstance_) {
    material_ = std::make_shared<Material>(*sharedMaterial());
    material_->name += " (Instance)";
    ownsInstance_ = true;
  }
  return material_.get();
}

}  // namespace engine
