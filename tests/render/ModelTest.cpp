#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Gltf.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "tests/render/GlFixture.h"

using namespace engine;
using namespace engine::test;
namespace fs = std::filesystem;

namespace {

fs::path Content() {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return fs::path(source ? source : ".") / "content";
}

// Asset paths resolve against the shipped content while it lives.
class ShippedContent {
 public:
  ShippedContent() : saved_(ContentRootPath()) { ContentRootPath() = Content().string(); }
  ~ShippedContent() { ContentRootPath() = saved_; }

 private:
  std::string saved_;
};

// The model generator writes glTF's frame (X mirrored, counter-clockwise fronts); a slip in either half
// of that turns every model inside out, which back-face culling then hides.
TEST(ShippedModels, LoadWithTheirFrontFacesOutwards) {
  ShippedContent content;
  int models = 0;
  for (const auto& entry : fs::directory_iterator(Content() / "models")) {
    if (entry.path().extension() != ".glb") continue;
    ++models;
    std::string name = entry.path().filename().string();
    auto mesh = LoadGltfMesh(entry.path().string());
    ASSERT_NE(mesh, nullptr) << name;
    ASSERT_FALSE(mesh->parts.empty()) << name;
    bool litAsGround =
        std::all_of(mesh->normals.begin(), mesh->normals.end(), [](Vector3 n) { return n == Vector3::up(); });
    if (litAsGround) continue;  // grass cards: each side is a face of its own, both lit from above
    int agree = 0, counted = 0;
    for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
      uint32_t a = mesh->triangles[t], b = mesh->triangles[t + 1], c = mesh->triangles[t + 2];
      Vector3 face =
          Vector3::Cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[c] - mesh->vertices[a]);
      if (face.Magnitude() < 1e-7f) continue;  // a collapsed corner of a bevel
      ++counted;
      agree += Vector3::Dot(face, mesh->normals[a] + mesh->normals[b] + mesh->normals[c]) > 0;
    }
    ASSERT_GT(counted, 0) << name;
    // Smooth normals lean across a sharp rim here and there; a turned-round model agrees nowhere.
    EXPECT_GT(float(agree) / counted, 0.95f) << name << ": " << agree << " of " << counted;
  }
  EXPECT_GT(models, 0);
}

class Models : public GlTest {};

// What fades a view blocker (its own material turned transparent at part opacity) fades a model with
// surfaces of its own too: every part blends by the material's alpha.
TEST_F(Models, ATransparentMaterialFadesEveryPartOfAModel) {
  ShippedContent content;
  RenderSettings::ambientLight = Color::white();
  MakeCamera(Color::white());
  MeshRenderer* r = MakeShape(PrimitiveType::Cube, {0, 0, 3}, Color::white(), ShaderKind::Standard);
  r->GetComponent<MeshFilter>()->meshAsset = {"models/rock_0.glb"};
  Draw();
  Rgba solid = Centre();
  ASSERT_LT(solid.g, 200);  // the rock, not the background
  Material* m = r->material();
  m->shader = ShaderKind::Transparent;
  m->color.a = 0.375f;
  Draw();
  EXPECT_NEAR(Centre().g, 0.375f * solid.g + 0.625f * 255, 6);
}

class Lod : public GlTest {};

// The far mesh stands in past its distance, which the quality level's draw distance shortens.
TEST_F(Lod, FarMeshReplacesTheNearOnePastItsDistance) {
  ShippedContent content;
  MakeCamera();
  MeshRenderer* r = MakeShape(PrimitiveType::Cone, {0, 0, 30}, Color::white(), ShaderKind::Standard);
  MeshFilter* filter = r->GetComponent<MeshFilter>();
  filter->meshAsset = {"models/pine_crown_lower_0.glb"};
  filter->farMeshAsset = {"models/pine_crown_far.glb"};
  const int nearTriangles = int(filter->sharedMesh()->triangles.size() / 3);
  const int farTriangles =
      int(LoadGltfMesh(Content().string() + "/models/pine_crown_far.glb")->triangles.size() / 3);
  ASSERT_GT(nearTriangles, farTriangles);
  struct Case {
    int quality;
    float farDistance, at;
    bool far;
  };
  for (Case c : {Case{3, 50, 30, false}, Case{3, 50, 80, true}, Case{3, 0, 200, false},
                 Case{0, 50, 30, true},  // 50 m × 0.35 at the lowest level
                 Case{0, 50, 15, false}}) {
    QualitySettings::SetQualityLevel(c.quality);
    filter->farDistance = c.farDistance;
    r->transform()->SetPosition({0, 0, c.at});
    Draw();
    EXPECT_EQ(renderer_->stats().triangles, c.far ? farTriangles : nearTriangles)
        << "quality " << c.quality << ", far from " << c.farDistance << " m, at " << c.at << " m";
  }
}

TEST_F(Lod, AFarMeshThatFailsToLoadLeavesTheNearOne) {
  ShippedContent content;
  MakeCamera();
  MeshRenderer* r = MakeShape(PrimitiveType::Cone, {0, 0, 80}, Color::white(), ShaderKind::Standard);
  MeshFilter* filter = r->GetComponent<MeshFilter>();
  filter->meshAsset = {"models/pine_crown_lower_0.glb"};
  filter->farMeshAsset = {"models/no_such_model.glb"};
  filter->farDistance = 20;
  const int nearTriangles = int(filter->sharedMesh()->triangles.size() / 3);
  LogCapture log;
  Draw();
  Draw();
  EXPECT_EQ(renderer_->stats().triangles, nearTriangles);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);  // once, not every frame
}

}  // namespace
