#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// The mesh of an object: a primitive by name, or a glTF file under content/.
class MeshFilter : public Component {
 public:
  PrimitiveType primitive = PrimitiveType::Cube;
  AssetRef meshAsset;  // .gltf or .glb; replaces the primitive
  std::shared_ptr<Mesh> mesh;
  // Level of detail: a lighter mesh drawn instead once the object is farther than farDistance metres
  // from the view (scaled by the quality level's draw distance, so lower levels switch sooner). Its
  // bounds should lie within the near mesh's, which culling uses.
  AssetRef farMeshAsset;
  float farDistance = 0;  // 0: always the near mesh

  // The mesh to draw: set directly, else loaded from meshAsset, else the primitive.
  const std::shared_ptr<Mesh>& sharedMesh();
  // The mesh for a view `distance` metres away: the far one past farDistance × `scale`, where there is one.
  const Mesh* MeshAt(float distance, float scale);

  static void Describe(TypeBuilder<MeshFilter>& t) {
    ENGINE_ENUM(t, primitive,
                {{"Cube", PrimitiveType::Cube},
                 {"Sphere", PrimitiveType::Sphere},
                 {"Cylinder", PrimitiveType::Cylinder},
                 {"Capsule", PrimitiveType::Capsule},
                 {"Cone", PrimitiveType::Cone},
                 {"Plane", PrimitiveType::Plane},
                 {"Quad", PrimitiveType::Quad}});
    ENGINE_FIELDS(t, meshAsset, farMeshAsset, farDistance);
  }

 private:
  std::shared_ptr<Mesh> farMesh_;
  bool farLoaded_ = false;
};

// Draws its object's MeshFilter with a material. Scene files describe the material by its fields;
// renderers built from equal fields share one material, so repeated objects draw as one instanced batch.
class MeshRenderer : public Component {
 public:
  ShaderKind shader = ShaderKind::Standard;
  Color color = Color::white();
  AssetRef texture;
  Vector2 textureOffset;
  Vector2 textureScale{1, 1};
  bool castShadows = true;

  // The shared material (made from the fields on first use).
  const std::shared_ptr<Material>& sharedMaterial();
  void SetSharedMaterial(std::shared_ptr<Material> m) { material_ = std::move(m), ownsInstance_ = false; }
  // This renderer's own copy, made on first call; changes to it touch no other renderer.
  Material* material();

  void OnEnable() override { Registry<MeshRenderer>::Add(this); }
  void OnDisable() override { Registry<MeshRenderer>::Remove(this); }
  static void Describe(TypeBuilder<MeshRenderer>& t) {
    ENGINE_ENUM(t, shader,
                {{"Standard", ShaderKind::Standard},
                 {"Transparent/Diffuse", ShaderKind::Transparent},
                 {"Transparent", ShaderKind::Transparent},
                 {"Unlit", ShaderKind::Unlit},
                 {"Terrain", ShaderKind::Terrain},
                 {"Water", ShaderKind::Water},
                 {"Particles", ShaderKind::Particles}});
    ENGINE_FIELDS(t, color, texture, textureOffset, textureScale, castShadows);
  }

 private:
  std::shared_ptr<Material> material_;
  bool ownsInstance_ = false;
};

// The content folder asset paths resolve against (set by the game at start-up).
std::string& ContentRootPath();

}  // namespace engine
