#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Terrain.h"
#include "engine/render/Water.h"
#include "tests/render/GlFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class Scenery : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    RenderSettings::ambientLight = Color::white();  // lit by ambient alone: colours pass unchanged
  }
  // Looking straight down from a height, +Z towards the top of the image.
  Camera* MakeDownCamera(float height) {
    Camera* c = MakeCamera();
    c->transform()->SetPosition({0, height, 0});
    c->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
    return c;
  }
  // The left half of the alpha map of MakeTerrain's terrains.
  static void PaintLeft(Terrain* t, std::vector<float> weights) {
    for (int x = 0; x < 4; ++x) t->SetAlphamap(x, 0, weights);
  }
  // A flat terrain of side `side` centred on the origin, one red and one green layer split down the
  // middle: red on the left (−X), green on the right, four alpha-map cells each.
  Terrain* MakeTerrain(float side) {
    GameObject* o = GameObject::Create("Terrain");
    o->transform()->SetPosition({-side / 2, 0, -side / 2});
    Terrain* t = o->AddComponent<Terrain>();
    auto d = std::make_shared<TerrainData>();
    d->width = d->depth = 33, d->sizeX = d->sizeZ = side;
    d->heights.assign(33 * 33, 0.0f);
    t->terrainData = d;
    t->layerColors = {Color::red(), Color::green()};
    t->SetAlphamapResolution(8, 1);
    PaintLeft(t, {1, 0});
    for (int x = 4; x < 8; ++x) t->SetAlphamap(x, 0, {0, 1});
    return t;
  }
  Light* MakeSun(Vector3 direction, float intensity = 1) {
    Light* light = GameObject::Create("Sun")->AddComponent<Light>();
    light->intensity = intensity;
    light->color = Color::white();
    light->transform()->SetRotation(Quaternion::LookRotation(direction));
    return light;
  }
};

TEST_F(Scenery, TerrainLayerColourShowsWhereItsWeightIsOne) {
  MakeDownCamera(10);
  Terrain* terrain = MakeTerrain(40);
  Draw();
  EXPECT_TRUE(ColorNear(At(kWidth / 4, kHeight / 2), Color::red()));
  EXPECT_TRUE(ColorNear(At(kWidth * 3 / 4, kHeight / 2), Color::green()));
  // Repainting a cell shows at once; equal weights blend.
  PaintLeft(terrain, {0.5f, 0.5f});
  Draw();
  EXPECT_TRUE(ColorNear(At(kWidth / 4, kHeight / 2), Color(0.5f, 0.5f, 0), 4));
}

TEST_F(Scenery, MaterialTypeDecidesTheTerrainsHighlight) {
  MakeDownCamera(10);
  RenderSettings::ambientLight = Color::black();
  Light* sun = MakeSun(Vector3::down());
  sun->transform()->SetRotation(Quaternion::Euler(90, 0, 0));  // straight down: the highlight at the centre
  Terrain* terrain = MakeTerrain(40);
  terrain->layerColors = {Color(0.4f, 0.4f, 0.4f), Color(0.4f, 0.4f, 0.4f)};
  struct Case {
    Terrain::MaterialType type;
    float grey;
  };
  for (Case c : {Case{Terrain::MaterialType::BuiltInLegacyDiffuse, 0.4f},
                 Case{Terrain::MaterialType::BuiltInLegacySpecular, 0.8f},
                 Case{Terrain::MaterialType::BuiltInStandard, 0.55f}}) {
    terrain->materialType = c.type;
    Draw();
    EXPECT_TRUE(ColorNear(Centre(), Color(c.grey, c.grey, c.grey), 6)) << "material type " << int(c.type);
  }
}

TEST_F(Scenery, WeightsAtAWorldPointComeFromTheCellUnderIt) {
  GameObject::Create("Camera")->AddComponent<Camera>();
  EXPECT_EQ(Terrain::activeTerrain(), nullptr);
  Terrain* terrain = MakeTerrain(40);  // spans −20..20 on both axes
  EXPECT_EQ(Terrain::activeTerrain(), terrain);
  struct Case {
    Vector3 point;
    float red, green;
  };
  const Case cases[] = {
      {{-10, 0, 0}, 1, 0},    // in the left cell
      {{10, 5, 0}, 0, 1},     // the right one; height does not matter
      {{0.01f, 0, 0}, 0, 1},  // just past the border between them
      {{-50, 0, 90}, 1, 0},   // outside: the nearest border cell
      {{50, 0, -90}, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<float> w = terrain->SampleWeights(c.point);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_FLOAT_EQ(w[0], c.red) << c.point.x << ", " << c.point.z;
    EXPECT_FLOAT_EQ(w[1], c.green) << c.point.x << ", " << c.point.z;
  }
}

TEST_F(Scenery, TerrainDrawsTheSharedHeightsInCulledChunks) {
  Camera* camera = MakeDownCamera(30);
  Terrain* terrain = MakeTerrain(40);
  auto d = std::make_shared<TerrainData>(*terrain->terrainData);
  d->width = d->depth = 257, d->sizeX = d->sizeZ = 400;
  d->heights.assign(257 * 257, 0.0f);
  terrain->terrainData = d;
  terrain->transform()->SetPosition({-300, 0, -200});  // the camera over the green side
  terrain->HeightsChanged();
  Draw();
  int seen = renderer_->stats().objects;
  EXPECT_GT(seen, 0);
  EXPECT_GT(renderer_->stats().culled, 0);  // most of the 16 chunks are out of a narrow view
  EXPECT_LT(seen, 16);
  // A raised height field is drawn raised: at the camera's height it fills the view, at the near
  // plane, with nothing left of the clear colour.
  std::fill(d->heights.begin(), d->heights.end(), 29.0f);
  terrain->HeightsChanged();
  EXPECT_FLOAT_EQ(terrain->SampleHeight({0, 0, 0}), 29.0f);
  camera->nearClipPlane = 0.5f;
  Draw();
  EXPECT_TRUE(ColorNear(At(2, 2), Color::green()));
}

TEST_F(Scenery, HeightMapFilesKeepTheirSixteenBits) {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
  std::string savedRoot = ContentRootPath();
  ContentRootPath() = std::string(source) + "/content";
  GameObject* o = GameObject::Create("Terrain");
  o->SetActive(false);  // wakes once its fields are in place, as a scene load does
  Terrain* t = o->AddComponent<Terrain>();
  t->heightmap = {"textures/terrain/River_height.png"};
  t->size = {500, 40, 500};
  o->SetActive(true);
  ContentRootPath() = savedRoot;
  ASSERT_TRUE(t->terrainData && t->terrainData->Valid());
  EXPECT_EQ(t->terrainData->width, 257);
  std::vector<float> h = t->terrainData->heights;
  auto [lo, hi] = std::minmax_element(h.begin(), h.end());
  EXPECT_GE(*lo, 0.0f);
  EXPECT_LE(*hi, 40.0f);
  std::sort(h.begin(), h.end());
  // Far more distinct heights than an 8-bit grey image could give: no terraces on the slopes.
  EXPECT_GT(std::unique(h.begin(), h.end()) - h.begin(), 2000);
}

TEST_F(Scenery, TheColliderOnTheTerrainDrivesOnTheDrawnHeights) {
  PhysicsWorld physics;
  Terrain* terrain = MakeTerrain(40);
  terrain->gameObject()->AddComponent<TerrainCollider>();
  for (size_t i = 0; i < terrain->terrainData->heights.size(); ++i)
    terrain->terrainData->heights[i] = float(i % 33) * 0.25f;  // a slope rising along +X
  terrain->HeightsChanged();
  engine_->Frame(1.0 / 60.0);
  for (Vector3 p : {Vector3(-15, 0, 3), Vector3(7.5f, 0, -12)}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({p.x, 50, p.z}, Vector3::down(), &hit));
    EXPECT_NEAR(hit.point.y, terrain->SampleHeight(p), 0.02f) << p;
  }
}

TEST_F(Scenery, DetailObjectsFollowTheDensity) {
  MakeDownCamera(15);
  Terrain* terrain = MakeTerrain(40);
  terrain->layerColors = {Color::black(), Color::black()};
  terrain->detailPrimitives = {PrimitiveType::Cube};
  terrain->detailColors = {Color::white()};
  terrain->detailScales = {{0.4f, 0.4f, 0.4f}};
  terrain->detailsPerSquareMetre = {1.0f};
  auto whiteShare = [&] {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += At(x, y).r > 128;
    return float(n) / (kWidth * kHeight);
  };
  struct Case {
    int quality;
    float density;
  };
  std::vector<float> shares;
  for (Case c : {Case{3, 1.0f}, Case{3, 0.33f}, Case{3, 0.0f}, Case{0, 1.0f}}) {
    QualitySettings::SetQualityLevel(c.quality);
    terrain->detailObjectDensity = c.density;
    Draw();
    shares.push_back(whiteShare());
  }
  EXPECT_GT(shares[0], 0.05f);
  EXPECT_NEAR(shares[1] / shares[0], 0.33f, 0.12f);
  EXPECT_EQ(shares[2], 0.0f);
  EXPECT_EQ(shares[3], 0.0f);  // the lowest quality level draws no detail
}

// A detail kind with a mesh file draws the file's triangles in place of its primitive's; a file that
// cannot be read leaves the primitive, with one error.
TEST_F(Scenery, DetailMeshFilesReplaceTheirPrimitive) {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  std::string saved = ContentRootPath();
  ContentRootPath() = std::string(source ? source : ".") + "/content";
  MakeDownCamera(60);  // sees every detail object, so culling takes none of either kind
  struct Case {
    const char* file;
    bool loads;
  };
  std::vector<int> detailTriangles;
  for (Case c : {Case{"", true}, Case{"models/grass_tuft.glb", true}, Case{"models/missing.glb", false}}) {
    Terrain* terrain = MakeTerrain(40);
    terrain->detailPrimitives = {PrimitiveType::Quad};
    terrain->detailScales = {{0.4f, 0.4f, 0.4f}};
    terrain->detailsPerSquareMetre = {0.5f};
    terrain->detailMeshes = {AssetRef{c.file}};
    terrain->detailObjectDensity = 0;
    LogCapture log;
    Draw();
    int ground = renderer_->stats().triangles;
    terrain->detailObjectDensity = 1;
    Draw();
    detailTriangles.push_back(renderer_->stats().triangles - ground);
    EXPECT_EQ(log.Count(LogLevel::Error), c.loads ? 0 : 1) << c.file;
    terrain->gameObject()->SetActive(false);
  }
  ContentRootPath() = saved;
  ASSERT_GT(detailTriangles[0], 0);
  EXPECT_EQ(detailTriangles[1], detailTriangles[0] * 4);  // two crossed cards, each side its own face
  EXPECT_EQ(detailTriangles[2], detailTriangles[0]);
}

class WaterTest : public Scenery {
 protected:
  void SetUp() override {
    Scenery::SetUp();
    RenderSettings::skyTopColor = RenderSettings::skyHorizonColor = RenderSettings::groundColor =
        Color::black();
    Camera* c = MakeCamera();
    c->transform()->SetPosition({0, 1, 0});
    c->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
    // Bright, above the view; its mirror image lies near the centre of the view.
    box_ = MakeShape(PrimitiveType::Cube, {0, 3, 10}, Color::white(), ShaderKind::Unlit, {3, 2, 3});
    GameObject* o = GameObject::Create("Water");
    o->transform()->SetLocalScale({10, 1, 10});
    water_ = o->AddComponent<Water>();
    water_->color = {0, 0, 0.4f, 1};
    water_->reflectionStrength = 1;
  }
  int MirrorBrightness() { return Centre().g; }
  MeshRenderer* box_;
  Water* water_;
};

TEST_F(WaterTest, ReflectiveWaterMirrorsABrightObjectSimpleWaterDoesNot) {
  struct Case {
    Water::WaterMode mode;
    int quality;
    int reflectLayers;
    bool mirrored;
  };
  const Case cases[] = {
      {Water::WaterMode::Reflective, 3, -1, true},
      {Water::WaterMode::Reflective, 1, -1, true},
      {Water::WaterMode::Simple, 3, -1, false},
      {Water::WaterMode::Reflective, 0, -1, false},  // the lowest level has no reflection target
      {Water::WaterMode::Reflective, 3, ~(1 << 4), false},
  };
  box_->gameObject()->layer = 4;
  for (const Case& c : cases) {
    water_->waterMode = c.mode, water_->reflectLayers = c.reflectLayers;
    QualitySettings::SetQualityLevel(c.quality);
    Draw();
    if (c.mirrored)
      EXPECT_GT(MirrorBrightness(), 150) << "mode " << int(c.mode) << " quality " << c.quality;
    else
      EXPECT_LT(MirrorBrightness(), 40) << "mode " << int(c.mode) << " quality " << c.quality;
  }
}

TEST_F(WaterTest, ReflectionsAreDrawnForSeenSurfacesOncePerPlane) {
  water_->waterMode = Water::WaterMode::Reflective;
  Draw();
  const int one = renderer_->stats().drawCalls;
  QualitySettings::SetQualityLevel(0);
  Draw();
  const int none = renderer_->stats().drawCalls;  // the same surface, simple
  QualitySettings::SetQualityLevel(3);
  auto surface = [&](Vector3 at) {
    GameObject* o = GameObject::Create("More water");
    o->transform()->SetPosition(at);
    o->AddComponent<Water>();
    return o;
  };
  struct Case {
    Vector3 at;
    int extraPasses;  // reflection passes beyond the first surface's
  };
  for (Case c : {Case{{0, 0, -200}, 0},  // behind the camera
                 Case{{30, 0, 40}, 0},   // in view, in the same plane
                 Case{{0, -0.5f, 30}, 1}}) {
    GameObject* more = surface(c.at);
    Draw();
    int seen = renderer_->stats().drawCalls - one - (c.at.z > 0 ? 1 : 0);  // its own draw when in view
    EXPECT_EQ(seen, c.extraPasses * (one - none)) << c.at;
    EXPECT_GT(MirrorBrightness(), 150) << c.at;
    Destroy(more);
    engine_->Frame(0);
  }
}

TEST_F(WaterTest, RefractiveWaterShowsTheRefractedLayersBelow) {
  water_->waterMode = Water::WaterMode::Refractive;
  water_->reflectLayers = 0;
  water_->color = {1, 1, 1, 1};
  // A red floor under the surface, on a layer of its own.
  MeshRenderer* floor =
      MakeShape(PrimitiveType::Cube, {0, -2, 10}, Color::red(), ShaderKind::Unlit, {40, 1, 40});
  floor->gameObject()->layer = 5;
  for (int mask : {-1, 0}) {
    water_->refractLayers = mask;
    Draw();
    if (mask)
      EXPECT_GT(Centre().r, 150);
    else
      EXPECT_LT(Centre().r, 40);
  }
}

TEST_F(Scenery, ParticlesEmitVisiblePixelsInOneDrawAndStop) {
  MakeCamera();
  GameObject* o = GameObject::Create("Sparks");
  o->transform()->SetPosition({0, 0, 5});
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->startSpeed = 0;
  ps->startSize = 1;
  ps->startColor = Color::green();
  ps->startLifetime = 0.5f;
  ps->emissionRate = 600;
  for (int i = 0; i < 3; ++i) Draw();
  EXPECT_GT(ps->particleCount(), 20);
  EXPECT_GT(Centre().g, 200);
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  ps->Stop();
  for (int i = 0; i < 40; ++i) Draw();  // past the lifetime
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ColorNear(Centre(), Color::black()));
  ps->Play();
  Draw();
  EXPECT_GT(ps->particleCount(), 0);
}

TEST_F(Scenery, ParticlesStayWhereEmittedOnlyInWorldSpace) {
  struct Case {
    ParticleSystem::SimulationSpace space;
    float expectedX;
  };
  for (Case c :
       {Case{ParticleSystem::SimulationSpace::World, 0}, Case{ParticleSystem::SimulationSpace::Local, 5}}) {
    GameObject* o = GameObject::Create("Smoke");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->simulationSpace = c.space;
    ps->startSpeed = 0;
    ps->Emit(1);
    o->transform()->SetPosition({5, 0, 0});
    EXPECT_FLOAT_EQ(ps->WorldPosition(ps->particles()[0]).x, c.expectedX);
    Destroy(o);
  }
}

TEST_F(Scenery, LineDrawsItsColourAlongItsPoints) {
  MakeCamera();
  auto* line = GameObject::Create("Rope")->AddComponent<LineRenderer>();
  line->positions = {{-3, 0, 5}, {0, 0, 5}, {3, 0, 5}};
  line->SetWidth(0.5f, 0.5f);
  line->SetColors(Color::red(), Color::red());
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color::red()));
  EXPECT_TRUE(ColorNear(At(kWidth / 4, kHeight / 2), Color::red()));
  EXPECT_TRUE(ColorNear(At(kWidth / 2, kHeight / 4), Color::black()));  // only as wide as set
  line->SetPositionCount(1);                                            // a single point draws nothing
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color::black()));
}

TEST_F(Scenery, ShadowDarkensTheGroundUnderABoxOnlyWhereQualityAffordsIt) {
  MakeDownCamera(10);
  RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};
  MakeSun(Vector3(0, -1, 1).Normalized());  // the shadow falls towards +Z, up the image
  MakeShape(PrimitiveType::Cube, {0, -0.5f, 0}, Color::white(), ShaderKind::Standard, {40, 1, 40});
  MakeShape(PrimitiveType::Cube, {0, 1, 0}, Color::white(), ShaderKind::Standard);
  const int shadowY = kHeight / 2 - 14, litY = kHeight / 2 + 30;
  struct Case {
    int quality;
    bool shadowed;
  };
  for (Case c : {Case{3, true}, Case{2, true}, Case{0, false}}) {
    QualitySettings::SetQualityLevel(c.quality);
    Draw();
    Rgba shade = At(kWidth / 2, shadowY), lit = At(kWidth / 2, litY);
    if (c.shadowed)
      EXPECT_TRUE(ColorNear(shade, Color(0.2f, 0.2f, 0.2f), 6)) << "quality " << c.quality;
    else
      EXPECT_TRUE(ColorNear(shade, Color(lit.r / 255.0f, lit.g / 255.0f, lit.b / 255.0f)))
          << "quality " << c.quality;
    EXPECT_GT(lit.r, 140);
  }
}

}  // namespace

namespace {

// Warming up makes every draw of a frame a piece of its own, those of the shadow and water passes too,
// so slices with no budget take at least as many pieces as a frame makes draws; and it ends.
TEST_F(WaterTest, WarmUpReachesTheDrawsOfTheShadowAndWaterPasses) {
  water_->waterMode = Water::WaterMode::Refractive;
  GameObject* sun = GameObject::Create("Sun");
  Light* light = sun->AddComponent<Light>();
  light->shadows = true;
  sun->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
  MakeShape(PrimitiveType::Sphere, {2, 1, 8}, Color::red(), ShaderKind::Standard);
  Draw();
  const int draws = renderer_->stats().drawCalls;
  int slices = 1;
  while (!renderer_->WarmUp(0) && slices < 1000) ++slices;
  EXPECT_GE(slices, draws);
  EXPECT_LT(slices, 1000);
}

}  // namespace
