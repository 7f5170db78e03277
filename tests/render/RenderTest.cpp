#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "tests/render/GlFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class Render : public GlTest {};

TEST_F(Render, RunsOnLlvmpipe) { EXPECT_NE(renderer_->rendererName().find("llvmpipe"), std::string::npos); }

TEST_F(Render, RedBoxInFrontOfTheCameraColoursTheCentre) {
  MakeCamera();
  MakeShape(PrimitiveType::Cube, {0, 0, 5}, Color::red());
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color::red()));
  EXPECT_TRUE(ColorNear(At(2, 2), Color::black()));
  // The checker itself must refuse a wrong expectation.
  EXPECT_FALSE(ColorNear(Centre(), Color(0.9f, 0.1f, 0.0f)));
  EXPECT_FALSE(ColorNear(Centre(), Color::green()));
}

TEST_F(Render, DirectionalLightAndAmbientShadeLitFaces) {
  MakeCamera();
  RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};
  GameObject* sun = GameObject::Create("Sun");
  Light* light = sun->AddComponent<Light>();
  light->color = Color::white();
  light->intensity = 0.5f;
  sun->transform()->SetRotation(Quaternion::LookRotation({0, 0, 1}));  // shines along +Z, onto the front face
  MakeShape(PrimitiveType::Cube, {0, 0, 5}, Color(1, 0.5f, 0), ShaderKind::Standard);
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color(0.7f, 0.35f, 0)));
  // Turned away from the light, the face gets ambient only.
  sun->transform()->SetRotation(Quaternion::LookRotation({0, 0, -1}));
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color(0.2f, 0.1f, 0)));
}

TEST_F(Render, FogPullsFarObjectsTowardsTheFogColour) {
  MakeCamera();
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.2f, 0.6f, 1.0f, 1};
  RenderSettings::fogDensity = 0.04f;
  MeshRenderer* box = MakeShape(PrimitiveType::Cube, {0, 0, 3}, Color::red(), ShaderKind::Unlit, {2, 2, 1});
  struct Case {
    float z;
  };
  float lastRed = 2.0f;
  for (Case c : {Case{3}, Case{20}, Case{60}}) {
    box->transform()->SetPosition({0, 0, c.z});
    box->transform()->SetLocalScale(Vector3::one() * (c.z / 3));  // same size on screen
    Draw();
    float face = c.z - 0.5f * c.z / 3;  // distance to the front face at the centre
    float keep = std::exp(-0.04f * face);
    Color expected = Color::Lerp(RenderSettings::fogColor, Color::red(), keep);
    EXPECT_TRUE(ColorNear(Centre(), expected)) << "at z " << c.z;
    EXPECT_LT(Centre().r / 255.0f, lastRed);
    lastRed = Centre().r / 255.0f;
  }
  // Linear fog reaches the fog colour at its end distance.
  RenderSettings::fogMode = RenderSettings::FogMode::Linear;
  RenderSettings::fogStartDistance = 5;
  RenderSettings::fogEndDistance = 40;
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), RenderSettings::fogColor));
}

TEST_F(Render, TransparentMaterialShowsWhatIsBehind) {
  MakeCamera();
  RenderSettings::ambientLight = Color::white();  // lit by ambient alone: colours pass unchanged
  MakeShape(PrimitiveType::Quad, {0, 0, 10}, Color::blue(), ShaderKind::Standard, {40, 40, 1});
  MakeShape(PrimitiveType::Cube, {0, 0, 5}, Color(1, 0, 0, 0.5f), ShaderKind::Transparent);
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color(0.5f, 0, 0.5f)));
  EXPECT_TRUE(ColorNear(At(4, 4), Color::blue()));
}

TEST_F(Render, FarClipAndFieldOfViewShapeTheView) {
  Camera* camera = MakeCamera();
  MakeShape(PrimitiveType::Cube, {0, 0, 30}, Color::green(), ShaderKind::Unlit, {4, 4, 4});
  auto greenWidth = [&] {
    int n = 0;
    for (int x = 0; x < kWidth; ++x) n += At(x, kHeight / 2).g > 128;
    return n;
  };
  Draw();
  int wide = greenWidth();
  camera->fieldOfView = 30;
  Draw();
  int narrow = greenWidth();
  float expected = std::tan(30 * Mathf::Deg2Rad) / std::tan(15 * Mathf::Deg2Rad);
  EXPECT_NEAR(static_cast<float>(narrow) / wide, expected, 0.15f);
  camera->farClipPlane = 20;
  Draw();
  EXPECT_EQ(greenWidth(), 0);
}

TEST_F(Render, SkyRunsFromGroundToZenith) {
  Camera* camera = MakeCamera();
  camera->clearFlags = Camera::ClearFlags::Skybox;
  camera->transform()->SetRotation(Quaternion::Euler(-60, 0, 0));  // look up
  Draw();
  Rgba up = Centre();
  camera->transform()->SetRotation(Quaternion::Euler(60, 0, 0));  // look down
  Draw();
  Rgba down = Centre();
  EXPECT_GT(up.b, up.r + 40);  // blue above
  EXPECT_GT(down.r, down.b);   // earth below
}

TEST_F(Render, RepeatedMeshesShareOneInstancedDraw) {
  MakeCamera();
  for (int i = 0; i < 200; ++i)
    MakeShape(PrimitiveType::Cube, {float(i % 20) - 10, float(i / 20) - 5, 30}, Color::white(),
              ShaderKind::Standard, {0.5f, 0.5f, 0.5f});
  Draw();
  EXPECT_EQ(renderer_->stats().objects, 200);
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  MakeShape(PrimitiveType::Sphere, {0, 0, 30}, Color::white(), ShaderKind::Standard);
  MakeShape(PrimitiveType::Cube, {0, 1, 30}, Color::red(), ShaderKind::Standard);
  Draw();
  EXPECT_EQ(renderer_->stats().drawCalls, 3);
}

TEST_F(Render, ObjectsOutsideTheViewOrDrawDistanceAreCulled) {
  Camera* camera = MakeCamera();
  camera->farClipPlane = 100;
  MakeShape(PrimitiveType::Cube, {0, 0, -10}, Color::white());  // behind
  MakeShape(PrimitiveType::Cube, {0, 0, 30}, Color::white());   // in view at every quality
  MakeShape(PrimitiveType::Cube, {0, 0, 90}, Color::white());   // beyond the low draw distance
  struct Case {
    int level, drawn;
  };
  for (Case c : {Case{3, 2}, Case{0, 1}}) {
    QualitySettings::SetQualityLevel(c.level);
    Draw();
    EXPECT_EQ(renderer_->stats().objects, c.drawn) << "quality " << c.level;
    EXPECT_EQ(renderer_->stats().culled, 3 - c.drawn);
  }
}

TEST_F(Render, MaterialInstanceChangesOnlyItsRenderer) {
  MakeCamera();
  MeshRenderer* left = MakeShape(PrimitiveType::Cube, {-1.5f, 0, 5}, Color::white());
  MeshRenderer* right = MakeShape(PrimitiveType::Cube, {1.5f, 0, 5}, Color::white());
  Draw();
  ASSERT_EQ(left->sharedMaterial(), right->sharedMaterial());
  left->material()->color = Color::red();
  right->material()->SetFloat("_Blend", 1.0f);  // fully mud
  Draw();
  Rgba l = At(kWidth / 2 - 28, kHeight / 2), r = At(kWidth / 2 + 28, kHeight / 2);
  EXPECT_TRUE(ColorNear(l, Color::red()));
  EXPECT_TRUE(ColorNear(r, Color(0.24f, 0.17f, 0.1f)));
}

}  // namespace

namespace {

// Warming up draws the scene unseen one piece a slice (with no budget), ends, and leaves the next frame
// as it would have been.
TEST_F(Render, WarmUpEndsAndLeavesTheFrameAsWithout) {
  MakeCamera();
  MakeShape(PrimitiveType::Cube, {-1.5f, 0, 6}, Color::red());
  MakeShape(PrimitiveType::Sphere, {1.5f, 0, 6}, Color::green(), ShaderKind::Standard);
  MakeShape(PrimitiveType::Cube, {0, 1.5f, 6}, {0, 0, 1, 0.5f}, ShaderKind::Transparent);
  Draw();
  std::vector<uint8_t> before = pixels_;
  engine_->DestroySceneObjects();
  MakeCamera();
  MakeShape(PrimitiveType::Cube, {-1.5f, 0, 6}, Color::red());
  MakeShape(PrimitiveType::Sphere, {1.5f, 0, 6}, Color::green(), ShaderKind::Standard);
  MakeShape(PrimitiveType::Cube, {0, 1.5f, 6}, {0, 0, 1, 0.5f}, ShaderKind::Transparent);
  int slices = 1;
  while (!renderer_->WarmUp(0) && slices < 100) ++slices;
  EXPECT_GE(slices, 3);  // a piece a slice: at least the three batches
  EXPECT_LT(slices, 100);
  Draw();
  EXPECT_EQ(pixels_, before);
}

std::vector<uint8_t> ReadInstances(size_t at, size_t bytes) {
  std::vector<uint8_t> out(bytes);
  glBindBuffer(GL_ARRAY_BUFFER, gpu::InstanceBuffer());
  glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), out.data());
  return out;
}

// Batches follow one another in the instance store without overlapping, and one that no longer fits
// starts fresh storage, whatever its size.
TEST_F(Render, InstanceBatchesLandWhereTheirOffsetsSay) {
  renderer_->Render();  // a frame first, so the store is the renderer's own
  std::vector<std::vector<uint8_t>> batches;
  for (size_t bytes : {size_t(80), size_t(160), size_t(3) << 20, size_t(3) << 20, size_t(9) << 20}) {
    std::vector<uint8_t> b(bytes);
    for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(i * 7 + batches.size());
    batches.push_back(std::move(b));
  }
  std::vector<size_t> at;
  for (auto& b : batches) {
    at.push_back(gpu::StreamInstances(b.data(), b.size()));
    EXPECT_EQ(at.back() % 16, 0u);
    EXPECT_EQ(ReadInstances(at.back(), b.size()), b) << "batch " << at.size() - 1;
  }
  EXPECT_GE(at[1], at[0] + batches[0].size());  // the second follows the first
  EXPECT_EQ(at[3], 0u);                         // 6 MiB do not fit the first store: fresh storage
  EXPECT_EQ(at[4], 0u);                         // nor a batch larger than the store
}

}  // namespace
