// Steady frames of the shipped levels and of generated large scenes, headless as `--headless` runs
// them (physics, input, sound on the silent device, no drawing). Every time is the main thread's CPU
// time, so other load on a shared machine blurs it less.
//
// - BM_ShippedLevel/<build index>/<paced>: after 3 s to settle, 10 s of frames back to back (paced 0) or
//   at real 60 Hz pacing (paced 1); counters: the median frame, the median and the largest of each
//   second's worst frame.
// - BM_GeneratedScene/<objects>: roots of ten objects each, a tenth of them static box colliders and
//   one object in a hundred with a per-frame component; the median frame and the scene's teardown.
// - BM_TerrainTrucks/<side>/<trucks>: six-wheel trucks driving on a side × side terrain collider; the
//   median physics step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/DesktopDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Store.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/StringTable.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/FileScenes.h"
#include "game/GameRegistration.h"

using namespace engine;

namespace {

// Both parts are scaled to milliseconds: 2 s and 500000 ns give 2000.5. This clock stands still
// while the thread sleeps, so differences count only work done on the calling thread.
double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Sorts its own copy, leaving the caller's frames in time order. An even count yields the upper of
// the two middle values: {1, 2, 3, 4} gives 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The frame times of a run, and each second's worst.
struct Frames {
  std::vector<double> all, worstOfSecond;
  void Add(double ms) {
    // Opens a new bucket at frames 0, 60, 120 and so on, so 600 frames give ten. It has to come
    // before the push: afterwards the size would be 1 on the first frame, no bucket would exist
    // and back() would read an empty vector.
    if (all.size() % 60 == 0) worstOfSecond.push_back(0);
    all.push_back(ms);
    worstOfSecond.back() = std::max(worstOfSecond.back(), ms);
  }
  void Report(benchmark::State& state) const {
    state.counters["median_ms"] = Median(all);
    state.counters["worst_of_second_median_ms"] = Median(worstOfSecond);
    state.counters["worst_of_second_max_ms"] =
        worstOfSecond.empty() ? 0 : *std::max_element(worstOfSecond.begin(), worstOfSecond.end());
  }
};

// What a headless run of the game sets up, with a fresh in-memory store.
struct HeadlessGame {
  HeadlessGame() {
    // The static's initialiser runs once per process, so the type registration and global paths
    // are set up by the first game only. Everything below it is repeated for each game.
    static bool once = [] {
      RegisterEveryType();
      Log::SetEnabled(false);
      ContentRootPath() = GAME_CONTENT_DIR;
      AudioSource::contentRoot = GAME_CONTENT_DIR;
      StringTable::SetResourcePath(std::string(GAME_CONTENT_DIR) + "/lang.xml");
      std::string error;
      StringTable::Load(&error);
      Application::SetDevice(std::make_unique<DesktopDevice>(Application::productName, 1920, 1080));
      return true;
    }();
    (void)once;
    // A new store and a fixed seed start each game from the same saved state and random sequence.
    Prefs::Install(Store::InMemory());
    Random::InitState(1);
    std::string error;
    BuildList::Read(std::string(GAME_CONTENT_DIR) + "/build.json", &list, &error);
    engine = std::make_unique<Engine>();
    physics = std::make_unique<PhysicsWorld>();
    scenes =
        std::make_unique<SceneManager>(*engine, list, std::make_shared<FileSceneSource>(GAME_CONTENT_DIR));
    scenes->waitForWorkers = true;
    input = std::make_unique<InputSystem>(*engine, nullptr);
    audio = std::make_unique<AudioSystem>(*engine, nullptr);
  }
  // Tears down in reverse order of creation: scenes, input and audio were built on a reference to
  // the engine, so it goes last.
  ~HeadlessGame() {
    audio.reset();
    input.reset();
    scenes.reset();
    physics.reset();
    engine.reset();
  }
  // Runs the frame through the input system, so input work is part of what gets timed.
  void Frame() { input->Frame(1.0 / 60); }

  BuildList list;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<SceneManager> scenes;
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<AudioSystem> audio;
};

void BM_ShippedLevel(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const bool paced = state.range(1) != 0;
  for (auto _ : state) {
    HeadlessGame game;
    SceneManager::LoadScene(index);
    for (int i = 0; i < 180; ++i) game.Frame();
    Frames frames;
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 600; ++i) {
      if (paced) {
        // The deadline moves on from the previous deadline, not from the current time, so
        // oversleeping does not add up. After an overrun sleep_until returns at once, and frames
        // run back to back until they have caught up.
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
      double t0 = CpuMs();
      game.Frame();
      frames.Add(CpuMs() - t0);
    }
    frames.Report(state);
    state.counters["objects"] = static_cast<double>(game.engine->objectCount());
  }
}
BENCHMARK(BM_ShippedLevel)
    ->ArgsProduct({{2, 3, 4, 5, 6}, {0, 1}})
    ->ArgNames({"scene", "paced"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

class Spinner : public Component {
 public:
  float angle = 0;
  void Update() override { transform()->SetLocalEulerAngles({0, angle += 1, 0}); }
};

void BM_GeneratedScene(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Engine engine;
    PhysicsWorld physics;
    // i counts objects, not groups: each pass makes one root and up to nine children, and the i +
    // k test cuts the last group short if the total is not a multiple of ten.
    for (int i = 0; i < objects; i += 10) {
      GameObject* root = GameObject::Create("Group");
      // A hundred groups to a row, 10 apart in x, with rows 4 apart in z. For i = 2350 the root
      // stands at x = 350, z = 8, as the integer division gives 2.
      root->transform()->SetPosition({static_cast<float>(i % 1000), 0, static_cast<float>(i / 1000) * 4});
      for (int k = 1; k < 10 && i + k < objects; ++k) {
        GameObject* o = GameObject::Create("Item");
        o->transform()->SetParent(root->transform(), false);
        o->transform()->SetLocalPosition({0, static_cast<float>(k), 0});
        if (k == 5) o->AddComponent<BoxCollider>();
        // Only every tenth group gets a spinner (i = 0, 100, 200...), so 10000 objects hold 100 of
        // them.
        if (k == 7 && (i / 10) % 10 == 0) o->AddComponent<Spinner>();
      }
    }
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);
    Frames frames;
    for (int i = 0; i < 300; ++i) {
      double t0 = CpuMs();
      engine.Frame(1.0 / 60);
      frames.Add(CpuMs() - t0);
    }
    frames.Report(state);
    // Timed here explicitly, as the engine's destructor at the end of the scope would run outside
    // any measurement.
    double t0 = CpuMs();
    engine.DestroySceneObjects();
    state.counters["teardown_ms"] = CpuMs() - t0;
  }
}
BENCHMARK(BM_GeneratedScene)->Arg(10000)->Arg(30000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_TerrainTrucks(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int trucks = static_cast<int>(state.range(1));
  // side counts height samples, so there are side - 1 cells of 2 units: 257 samples span 512
  // units.
  const float size = 2.0f * (side - 1);
  for (auto _ : state) {
    Engine engine;
    PhysicsWorld physics;
    auto data = std::make_shared<TerrainData>();
    data->width = data->depth = side;
    data->sizeX = data->sizeZ = size;
    // Rows of x, one after another in z, so sample (x, z) is at z * side + x. The waves keep
    // heights within -3 and 3.
    for (int z = 0; z < side; ++z)
      for (int x = 0; x < side; ++x) data->heights.push_back(3 * std::sin(x * 0.05f) * std::cos(z * 0.04f));
    GameObject* t = GameObject::Create("Terrain");
    t->transform()->SetPosition({-size / 2, 0, -size / 2});
    t->AddComponent<TerrainCollider>()->terrainData = data;
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < trucks; ++i) {
      GameObject* root = GameObject::Create("Truck");
      // Sixteen trucks to a row, 15 apart in x from -120 to 105, with rows 30 apart in z; truck 16
      // starts the second row at z = -10. At height 6 the wheel bottoms are at 4.95, clear of the
      // highest ground at 3.
      root->transform()->SetPosition({-120 + 15.0f * (i % 16), 6, -40 + 30.0f * (i / 16)});
      root->AddComponent<BoxCollider>()->size = {2.5f, 1, 7};
      auto* rb = root->AddComponent<Rigidbody>();
      rb->mass = 6000;
      // A zero threshold is there to keep settled trucks from falling asleep, which would make the
      // steps cheaper.
      rb->sleepThreshold = 0;
      for (float z : {2.8f, 0.0f, -2.8f})
        for (float x : {-1.2f, 1.2f}) {
          GameObject* w = GameObject::Create("Wheel");
          w->transform()->SetParent(root->transform(), false);
          w->transform()->SetLocalPosition({x, -0.5f, z});
          auto* wc = w->AddComponent<WheelCollider>();
          wc->radius = 0.55f;
          wheels.push_back(wc);
        }
    }
    // 4 s of untimed steps let the trucks drop and settle before the torque goes on. The world is
    // stepped directly, with no Engine::Frame, so component updates are not in the figure.
    for (int i = 0; i < 200; ++i) physics.PhysicsStep(0.02f);
    for (WheelCollider* w : wheels) w->motorTorque = 800;
    std::vector<double> steps;
    for (int i = 0; i < 500; ++i) {
      double t0 = CpuMs();
      physics.PhysicsStep(0.02f);
      steps.push_back(CpuMs() - t0);
    }
    state.counters["median_step_ms"] = Median(steps);
  }
}
BENCHMARK(BM_TerrainTrucks)
    ->ArgsProduct({{257, 513}, {1, 8, 32}})
    ->ArgNames({"side", "trucks"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
