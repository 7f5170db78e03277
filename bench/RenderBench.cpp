#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/StringTable.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Terrain.h"
#include "engine/render/Water.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneParser.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameRegistration.h"

using namespace engine;

namespace {

// One off-screen context for every benchmark of the run, with the rasteriser's vector width fixed.
bool Context(benchmark::State& state) {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  static std::string error;
  static auto context = OffscreenContext::Create(&error);
  if (!context) state.SkipWithError(("no GL context: " + error).c_str());
  return context != nullptr;
}

double ThreadSeconds(const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; }

// Times whole frames, each finished on the GPU, and reports what the last one drew and the share of the
// main thread's CPU time spent in the kernel (page faults, unmapping) over the timed frames.
void TimeFrames(benchmark::State& state, Engine& engine, Renderer& renderer) {
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  for (auto _ : state) {
    engine.Frame(1.0 / 60);
    glFinish();
  }
  getrusage(RUSAGE_THREAD, &after);
  double user = ThreadSeconds(after.ru_utime) - ThreadSeconds(before.ru_utime);
  double system = ThreadSeconds(after.ru_stime) - ThreadSeconds(before.ru_stime);
  state.counters["kernel_share"] = user + system > 0 ? system / (user + system) : 0;
  state.counters["minor_faults"] = benchmark::Counter(static_cast<double>(after.ru_minflt - before.ru_minflt),
                                                      benchmark::Counter::kAvgIterations);
  state.counters["draw_calls"] = renderer.stats().drawCalls;
  state.counters["objects_drawn"] = renderer.stats().objects;
  state.counters["culled"] = renderer.stats().culled;
}

GameObject* Shape(PrimitiveType type, Vector3 position, Vector3 scale, Color color,
                  ShaderKind shader = ShaderKind::Standard) {
  GameObject* o = GameObject::Create("Shape");
  o->transform()->SetPosition(position);
  o->transform()->SetLocalScale(scale);
  o->AddComponent<MeshFilter>()->primitive = type;
  MeshRenderer* r = o->AddComponent<MeshRenderer>();
  r->color = color, r->shader = shader;
  return o;
}

// A level-sized frame: ground, 2,000 trees (trunk and crown each), water, a truck, a full canvas;
// rendered off-screen at 1280 × 720 on the current quality level (the argument).
void BM_LevelFrame(benchmark::State& state) {
  if (!Context(state)) return;
  auto device = std::make_unique<FakeDevice>();
  device->width = 1280, device->height = 720;
  Application::SetDevice(std::move(device));
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  RenderSettings::fog = true;
  {
    Engine engine;
    Renderer renderer(1280, 720);
    engine.AddSystem(&renderer);
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    Camera* camera = cam->AddComponent<Camera>();
    camera->farClipPlane = 600;
    cam->transform()->SetPosition({0, 8, -20});
    cam->transform()->SetEulerAngles({10, 0, 0});
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({40, 30, 0});
    Shape(PrimitiveType::Plane, {0, 0, 200}, {60, 1, 60}, {0.45f, 0.36f, 0.25f});
    Shape(PrimitiveType::Plane, {40, 0.2f, 80}, {5, 1, 5}, {0.2f, 0.35f, 0.45f, 0.7f}, ShaderKind::Water);
    Random::InitState(7);
    for (int i = 0; i < 2000; ++i) {
      Vector3 p{Random::Range(-250.0f, 250.0f), 0, Random::Range(0.0f, 500.0f)};
      Shape(PrimitiveType::Cylinder, p + Vector3(0, 1, 0), {0.4f, 1, 0.4f}, {0.35f, 0.25f, 0.15f});
      Shape(PrimitiveType::Cone, p + Vector3(0, 4, 0), {3, 6, 3}, {0.16f, 0.3f, 0.14f});
    }
    for (int i = 0; i < 8; ++i)
      Shape(PrimitiveType::Cube, {float(i % 2), 1 + float(i / 4), float(i % 4)}, {1, 1, 1},
            {0.85f, 0.42f, 0.08f});
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 30; ++i) {
      GameObject* e = GameObject::Create("Element");
      e->transform()->SetParent(canvas->transform(), false);
      e->transform()->SetLocalPosition({float(i % 6) * 180 - 450, float(i / 6) * 120 - 240, 0});
      e->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
      if (i % 3 == 0) e->AddComponent<Text>()->text = "SPEED 42";
    }
    engine.Frame(1.0 / 60);  // uploads and font atlases
    TimeFrames(state, engine, renderer);
    engine.RemoveSystem(&renderer);
  }
}
BENCHMARK(BM_LevelFrame)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's content on a 1280 × 720 device, a fresh store and the quality level of the benchmark's
// argument, stored as the level set-up reads it. Returns that level.
int UseGameContent(benchmark::State& state) {
  // The levels' templates name engine and game components.
  RegisterEveryType();
  const std::string content = GAME_CONTENT_DIR;
  ContentRootPath() = content;
  StringTable::SetResourcePath(content + "/lang.xml");
  Prefs::Install(nullptr);
  auto device = std::make_unique<FakeDevice>();
  device->width = 1280, device->height = 720;
  Application::SetDevice(std::move(device));
  const int quality = static_cast<int>(state.range(0));
  QualitySettings::SetQualityLevel(quality);
  Prefs::SetInt("Quality", quality);
  return quality;
}

// A level as the game draws it: the river terrain (257 × 257 samples, four layers, grass), 2,000
// instanced trees, reflective water, the truck template on the ground, the in-level canvas template,
// a sun with shadows where the level affords them. One engine frame (physics included) at 1280 × 720
// on the quality level given. With RENDER_BENCH_SCREENSHOT=path.png the last frame is written there.
void BM_RiverLevelFrame(benchmark::State& state) {
  if (!Context(state)) return;
  const int quality = UseGameContent(state);
  const std::string content = GAME_CONTENT_DIR;
  RenderSettings::Reset();
  RenderSettings::fog = true, RenderSettings::fogDensity = 0.004f;
  RenderSettings::fogColor = {0.72f, 0.75f, 0.78f, 1};
  RenderSettings::ambientLight = {0.42f, 0.42f, 0.46f, 1};
  {
    Engine engine;
    PhysicsWorld physics;
    Renderer renderer(1280, 720);
    engine.AddSystem(&renderer);
    GameObject* ground = GameObject::Create("Terrain");
    ground->transform()->SetPosition({-250, 0, -250});
    Terrain* terrain = ground->AddComponent<Terrain>();
    const std::string maps = "textures/terrain/";
    terrain->heightmap = {maps + "River_height.png"};
    terrain->splatmap = {maps + "River_splat.png"};
    terrain->size = {500, 40, 500};
    for (const char* layer : {"grass", "dirt", "rock", "mud"})
      terrain->layerTextures.push_back({maps + layer + ".png"});
    terrain->layerTileSizes = {6, 4, 8, 3};
    terrain->materialType = Terrain::MaterialType::BuiltInLegacySpecular;
    terrain->detailPrimitives = {PrimitiveType::Quad, PrimitiveType::Sphere};
    terrain->detailColors = {{0.36f, 0.55f, 0.2f}, {0.45f, 0.44f, 0.4f}};
    terrain->detailScales = {{0.5f, 0.6f, 0.5f}, {0.35f, 0.25f, 0.35f}};
    terrain->detailLayers = {0, 2};
    terrain->detailsPerSquareMetre = {0.08f, 0.01f};
    terrain->detailObjectDensity = RenderQuality::detailDensity();
    ground->AddComponent<TerrainCollider>();
    terrain->Awake();  // the asset fields were set after it woke
    if (!terrain->terrainData) {
      state.SkipWithError("the river height map did not load");
      return;
    }
    const float waterLevel = 4.8f;
    GameObject* river = GameObject::Create("RiverWater");
    river->tag = "Water";
    river->transform()->SetPosition({0, waterLevel, 0});
    river->transform()->SetLocalScale({50, 1, 50});
    Water* water = river->AddComponent<Water>();
    water->color = {0.14f, 0.28f, 0.3f, 0.8f};
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({42, 130, 0});

    Random::InitState(7);
    for (int planted = 0; planted < 2000;) {
      Vector3 p{Random::Range(-240.0f, 240.0f), 0, Random::Range(-240.0f, 240.0f)};
      p.y = terrain->SampleHeight(p);
      if (p.y < waterLevel + 1) continue;  // not in the river
      Shape(PrimitiveType::Cylinder, p + Vector3(0, 1, 0), {0.4f, 1, 0.4f}, {0.35f, 0.25f, 0.15f});
      Shape(PrimitiveType::Cone, p + Vector3(0, 4, 0), {3, 6, 3}, {0.16f, 0.3f, 0.14f});
      ++planted;
    }
    // The truck on the bank, the camera behind it looking along the valley.
    Vector3 at{-40, 0, -150};
    at.y = terrain->SampleHeight(at) + 0.6f;
    GameObject* truck = Instantiate(TemplateRef{"Truck", content}, at, Quaternion::Euler(0, 20, 0));
    GameObject* canvas =
        Instantiate(TemplateRef{"GameCanvas", content}, Vector3::zero(), Quaternion::identity());
    if (!truck || !canvas) {
      state.SkipWithError("a template did not load");
      return;
    }
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    Camera* camera = cam->AddComponent<Camera>();
    camera->farClipPlane = 500;
    camera->fieldOfView = 55;
    cam->transform()->SetPosition(at + Vector3(-4, 4, -9));
    cam->transform()->SetRotation(Quaternion::Euler(12, 20, 0));

    auto first = std::chrono::steady_clock::now();
    engine.Frame(1.0 / 60);  // uploads, font atlases, the terrain's meshes and details
    glFinish();
    state.counters["first_frame_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
    TimeFrames(state, engine, renderer);
    if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT"); shot && *shot) {
      std::string path = shot;
      path.insert(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'),
                  "_q" + std::to_string(quality));
      renderer.WritePng(path);
    }
    engine.RemoveSystem(&renderer);
  }
  Prefs::Install(nullptr);
}
BENCHMARK(BM_RiverLevelFrame)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond);

// The sandbox level as a player sees it in free mode: the Forest scene from content/ with its
// scenery, grass and water, the truck at the start point and the chase camera behind it, after two
// seconds of play. One engine frame at 1280 × 720 on the quality level given.
void BM_SandboxFrame(benchmark::State& state) {
  if (!Context(state)) return;
  const int quality = UseGameContent(state);
  const std::string content = GAME_CONTENT_DIR;
  Prefs::SetInt("GameMode", 1);
  Prefs::SetInt("FreeCarNo", 0);
  RenderSettings::Reset();
  {
    Engine engine;
    PhysicsWorld physics;
    Renderer renderer(1280, 720);
    engine.AddSystem(&renderer);
    ParseResult parsed = ParseScene(content + "/scenes/Forest.scene.json", content);
    if (!parsed) {
      state.SkipWithError(parsed.error.c_str());
      return;
    }
    SceneBuilder builder(parsed.description);
    while (!builder.Step(1 << 20)) {
    }
    renderer.enabled = false;  // the vehicle settles on its wheels unseen, then one frame uploads
    for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60);
    renderer.enabled = true;
    engine.Frame(1.0 / 60);
    TimeFrames(state, engine, renderer);
    if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT"); shot && *shot) {
      std::string path = shot;
      path.insert(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'),
                  "_sandbox_q" + std::to_string(quality));
      renderer.WritePng(path);
    }
    engine.RemoveSystem(&renderer);
  }
  Prefs::Install(nullptr);
}
BENCHMARK(BM_SandboxFrame)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
