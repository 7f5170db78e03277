#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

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
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  std::string error;
  static auto context = OffscreenContext::Create(&error);
  if (!context) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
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
    for (auto _ : state) {
      engine.Frame(1.0 / 60);
      glFinish();
    }
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["objects_drawn"] = renderer.stats().objects;
    state.counters["culled"] = renderer.stats().culled;
    engine.RemoveSystem(&renderer);
  }
}
BENCHMARK(BM_LevelFrame)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
