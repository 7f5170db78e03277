/*
 * Holds the camera matrices, the scene-wide light and fog values, and the lookup of meshes and
 * materials for mesh objects. Camera matrices are computed anew on each call, while meshes and
 * materials are kept after their first use. Scene lighting is pushed into static settings that
 * outlast the component that set them.
 */
#include <map>
#include <tuple>

#include "engine/render/Camera.h"
#include "engine/render/Gltf.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

Camera* Camera::main() {
  // The first tagged camera in registry order wins.
  for (Camera* c : Registry<Camera>::items())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
  // A vertical field of view of 60 degrees gives 1 / tan 30°, about 1.73; the horizontal scale
  // follows from the aspect.
  float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  float n = nearClipPlane, fa = farClipPlane;
  Matrix4x4 p;
  p.m[0][0] = f / aspect;
  p.m[1][1] = f;
  // Together with the term in m[3][2] this takes the near plane to -1 and the far plane to +1
  // after the division by w.
  p.m[2][2] = (fa + n) / (fa - n);
  p.m[2][3] = 1.0f;  // w = view-space z: +Z looks into the screen
  p.m[3][2] = -2.0f * fa * n / (fa - n);
  p.m[3][3] = 0.0f;
  return p;
}

Matrix4x4 Camera::ViewMatrix() const {
  const Transform* t = transform();
  // Scale is left out, so scaling the camera's object does not stretch the picture.
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).InverseAffine();
}

void RenderSettings::Reset() {
  fog = false;
  fogMode = FogMode::Exponential;
  fogColor = {0.5f, 0.5f, 0.5f, 1};
  fogDensity = 0.01f;
  fogStartDistance = 0.0f;
  fogEndDistance = 300.0f;
  ambientLight = {0.33f, 0.35f, 0.4f, 1};
  skyTopColor = {0.23f, 0.45f, 0.78f, 1};
  skyHorizonColor = {0.72f, 0.8f, 0.88f, 1};
  groundColor = {0.36f, 0.33f, 0.28f, 1};
}

// Values are copied once, here; a later edit to the component shows after it is enabled again.
void SceneLighting::OnEnable() {
  RenderSettings::fog = fog;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::skyTopColor = skyTopColor;
  RenderSettings::skyHorizonColor = skyHorizonColor;
  RenderSettings::groundColor = groundColor;
}

std::string& ContentRootPath() {
  static std::string root = "content";
  return root;
}

const std::shared_ptr<Mesh>& MeshFilter::sharedMesh() {
  // The path comes before the primitive, which also stands in when loading gives null.
  if (!mesh && !meshAsset.path.empty()) mesh = LoadGltfMesh(ContentRootPath() + "/" + meshAsset.path);
  if (!mesh) mesh = GetPrimitive(primitive);
  return mesh;
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() {
  if (material_) return material_;
  // Equal fields give the same material, so scene files get batching without naming materials.
  using Key = std::tuple<int, float, float, float, float, std::string, float, float, float, float>;
  static std::map<Key, std::weak_ptr<Material>> shared;
  Key key{static_cast<int>(shader), color.r,         color.g,        color.b,       color.a, texture.path,
          textureOffset.x,          textureOffset.y, textureScale.x, textureScale.y};
  // An expired or new entry locks to null and leads to a fresh material.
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
    // Copying through sharedMaterial makes the shared one first if needed and leaves it unchanged
    // for its other users.
    material_ = std::make_shared<Material>(*sharedMaterial());
    material_->name += " (Instance)";
    ownsInstance_ = true;
  }
  return material_.get();
}

}  // namespace engine
