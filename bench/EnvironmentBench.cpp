// The sandbox level's frame with the world answering the vehicle, headless and without rendering, in
// thread CPU time: quiet (the truck idling in the yard), with every effect at once (the truck at full
// throttle crossing the river among floating logs with the current on them, the breakable pines
// falling, the grove's leaves shaking, the rock blown up), the truck throwing mud in the mud patch, and
// after the one-shot effects have finished (the logs still drifting). Finished and parked effects
// should cost nothing, so the last is the first plus the logs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecord.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Gpu.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FileScenes.h"
#include "engine/scene/SceneBuilder.h"
#include "game/GameRegistration.h"
#include "game/environment/AgacKiran.h"
#include "game/environment/RiverScript.h"
#include "game/environment/TekerFosu.h"
#include "game/environment/TekerScripti.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

namespace {

struct Throttle : EngineSystem {
  float vertical = 0;
  void BeginFrame() override {
    InputRecord r;
    r.axes = {{"Horizontal", 0.0f}, {"Vertical", vertical}};
    if (vertical > 0) r.keys = {KeyCode::W};
    Input::Apply(r, 1.0f / 60.0f);
  }
};

// One loaded sandbox with its systems, as the headless game runs it (minus the renderer).
struct Level {
  BuildList list;
  Engine engine;
  PhysicsWorld physics;
  Throttle throttle;
  std::unique_ptr<AudioSystem> audio;
  std::unique_ptr<SceneManager> scenes;

  Level() {
    RegisterEveryType();
    Prefs::Install(nullptr);
    Prefs::SetInt("GameMode", 1);
    Prefs::SetInt("FreeCarNo", 0);
    Prefs::SetInt("Quality", 3);
    Input::Reset();
    std::string error;
    BuildList::Read(std::string(GAME_CONTENT_DIR) + "/build.json", &list, &error);
    AudioSource::contentRoot = GAME_CONTENT_DIR;
    scenes =
        std::make_unique<SceneManager>(engine, list, std::make_shared<FileSceneSource>(GAME_CONTENT_DIR));
    scenes->waitForWorkers = true;
    engine.AddSystem(&throttle);
    audio = std::make_unique<AudioSystem>(engine, nullptr);
    SceneManager::LoadScene("Forest");
    Run(2);
  }
  ~Level() {
    engine.DestroySceneObjects();
    Input::Reset();
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.Frame(1.0 / 60);
  }
  GameObject* Find(const std::string& name) { return engine.Find(name); }
  static void Place(GameObject* o, Vector3 at, Vector3 velocity = {}) {
    o->transform()->SetPosition(at);
    if (auto* b = o->GetComponent<Rigidbody>()) {
      b->MovePosition(at);
      b->SetVelocity(velocity);
    }
  }

  // Everything at once, kept going: the caller runs frames while it lasts.
  void EveryEffect() {
    throttle.vertical = 1;
    GameObject* truck = engine.FindWithTag("Player");
    // On the west bank, heading east across the river.
    truck->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    truck->GetComponent<Rigidbody>()->MoveRotation(Quaternion::Euler(0, 90, 0));
    Place(truck, {60, 0.6f, 0});
    for (GameObject* root : engine.roots())
      if (auto rivers = root->GetComponentsInChildren<RiverScript>(); !rivers.empty())
        for (RiverScript* r : rivers) {
          r->Starts = true;
          for (int k = 0; k < 12; ++k)
            Instantiate(r->Trunk, {64.5f + (k % 2) * 11.0f, -0.15f, 30.0f + k * 6.0f},
                        Quaternion::identity());
        }
    // A pine breaks under a body thrown at it; the grove shakes; the rock goes up.
    for (int k = 0; k < 6; ++k)
      if (GameObject* tree = Find("tree15 (" + std::to_string(k) + ")")) {
        GameObject* ball = GameObject::Create("Ball");
        ball->AddComponent<SphereCollider>();
        ball->AddComponent<Rigidbody>()->mass = 3000;
        ball->AddComponent<AgacKiran>();
        Place(ball, tree->transform()->position() + Vector3(0, 1, -3), {0, 0, 8});
      }
    if (GameObject* grove = Find("Grove"))
      for (Transform* leaf : grove->transform()->children()) leaf->gameObject()->SendMessage("Get");
    if (GameObject* rock = Find("BlastRock")) rock->SendMessage("Explode");
  }
};

double ThreadCpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void Frames(benchmark::State& state, Level& level) {
  int particles = 0, broken = 0;
  for (auto _ : state) {
    double t0 = ThreadCpu();
    level.engine.Frame(1.0 / 60);
    state.SetIterationTime(ThreadCpu() - t0);
  }
  for (auto* p : Registry<ParticleSystem>::items()) particles += p->particleCount();
  state.counters["objects"] = static_cast<double>(level.engine.objectCount());
  state.counters["particles"] = particles;
  state.counters["sources"] = static_cast<double>(AudioSource::all().size());
  // What is going on in the measured frames, so a quiet "every effect" run shows.
  int clumps = 0, logs = 0, spraying = 0;
  for (GameObject* r : level.engine.roots()) {
    logs += r->name == "FloatingLog(Clone)";
    for (auto* w : r->GetComponentsInChildren<TekerScripti>())
      if (w->transform()->childCount() > 0) clumps += w->transform()->GetChild(0)->childCount();
    for (auto* f : r->GetComponentsInChildren<TekerFosu>()) spraying += f->GetIn;
  }
  // A broken pine has a body, and goes 8 s later.
  for (int k = 0; k < 6; ++k) {
    GameObject* t = level.Find("tree15 (" + std::to_string(k) + ")");
    broken += !t || t->GetComponent<Rigidbody>();
  }
  state.counters["brokenTrees"] = broken;
  state.counters["mudClumps"] = clumps;
  state.counters["logs"] = logs;
  state.counters["wheelsInWater"] = spraying;
}

void BM_SandboxQuiet(benchmark::State& state) {
  Level level;
  Frames(state, level);
}

void BM_SandboxEveryEffect(benchmark::State& state) {
  Level level;
  level.EveryEffect();
  level.Run(0.2f);
  Frames(state, level);
}

// The truck at full throttle through the mud patch, wheels spinning and throwing clumps.
void BM_SandboxMudThrow(benchmark::State& state) {
  Level level;
  level.throttle.vertical = 1;
  Level::Place(level.engine.FindWithTag("Player"), {5, 0.6f, -118});
  level.Run(0.2f);
  Frames(state, level);
}

void BM_SandboxAfterTheEffects(benchmark::State& state) {
  Level level;
  level.EveryEffect();
  level.Run(12);  // the blast and the fire are out, the pines gone
  level.throttle.vertical = 0;
  level.Run(3);
  Frames(state, level);
}

// The every-effect moment drawn at quality 3, 1280 x 720 off-screen, through the level's own chase camera:
// the draw calls of the busiest frame (the CPU time here includes the rasteriser).
void BM_SandboxEveryEffectDrawn(benchmark::State& state) {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  std::string error;
  auto context = OffscreenContext::Create(&error);
  if (!context) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  ContentRootPath() = GAME_CONTENT_DIR;
  QualitySettings::SetQualityLevel(3);
  Level level;
  Renderer renderer(1280, 720);
  level.engine.AddSystem(&renderer);
  level.EveryEffect();
  level.Run(0.5f);
  int most = 0, drawn = 0;
  for (auto _ : state) {
    double t0 = ThreadCpu();
    level.engine.Frame(1.0 / 60);
    state.SetIterationTime(ThreadCpu() - t0);
    if (renderer.stats().drawCalls > most)
      most = renderer.stats().drawCalls, drawn = renderer.stats().objects;
  }
  state.counters["draw_calls_max"] = most;
  state.counters["objects_drawn"] = drawn;
  level.engine.RemoveSystem(&renderer);
}

}  // namespace

// 600 frames each: ten seconds of play, within which the every-effect state lasts.
BENCHMARK(BM_SandboxQuiet)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandboxEveryEffect)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandboxMudThrow)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandboxEveryEffectDrawn)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SandboxAfterTheEffects)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
