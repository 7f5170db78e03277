#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

class Mark : public Component {
 public:
  int value = 0;
  void OnDestroy() override { ++value; }
};

class Ticker : public Component {
 public:
  int ticks = 0;
  Routine Tick() {
    for (;;) {
      co_await NextFrame();
      ++ticks;
    }
  }
  Routine Doze() {
    for (;;) {
      co_await WaitForSeconds(1000);
      ++ticks;
    }
  }
};

// Tearing a scene down: range(0) roots, each with one child, both carrying a component.
void BM_SceneTeardown(benchmark::State& state) {
  const int64_t roots = state.range(0) / 2;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    for (int64_t i = 0; i < roots; ++i) {
      GameObject* root = GameObject::Create("root");
      root->AddComponent<Mark>();
      GameObject* child = GameObject::Create("child");
      child->AddComponent<Mark>();
      child->transform()->SetParent(root->transform(), false);
    }
    engine->Frame(1.0 / 60);
    state.ResumeTiming();
    engine->DestroySceneObjects();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneTeardown)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// range(0) children of one parent, all destroyed in one frame: with the parent (range(1) = 1) or
// each on its own, the parent staying.
void BM_ChildrenRemoval(benchmark::State& state) {
  const int64_t count = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    GameObject* parent = GameObject::Create("parent");
    std::vector<GameObject*> kids;
    for (int64_t i = 0; i < count; ++i) {
      kids.push_back(GameObject::Create("child"));
      kids.back()->AddComponent<Mark>();
      kids.back()->transform()->SetParent(parent->transform(), false);
    }
    engine->Frame(1.0 / 60);
    state.ResumeTiming();
    if (state.range(1)) {
      Destroy(parent);
    } else {
      for (GameObject* k : kids) Destroy(k);
    }
    engine->ProcessDestroyQueue();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChildrenRemoval)
    ->ArgsProduct({{3000, 30000}, {0, 1}})
    ->ArgNames({"children", "withParent"})
    ->Unit(benchmark::kMillisecond);

// One frame with range(0) routines waiting a frame each, all on one component or each on its own
// object (range(1)).
void BM_RoutinesPerFrame(benchmark::State& state) {
  Engine engine;
  Ticker* shared = GameObject::Create("ticker")->AddComponent<Ticker>();
  for (int64_t i = 0; i < state.range(0); ++i) {
    Ticker* t = state.range(1) ? GameObject::Create("ticker")->AddComponent<Ticker>() : shared;
    t->StartCoroutine(t->Tick());
  }
  engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
}
BENCHMARK(BM_RoutinesPerFrame)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"routines", "ownObject"})
    ->Unit(benchmark::kMicrosecond);

// One frame with range(0) routines, each on its own object, all waiting seconds that have not passed.
void BM_WaitingRoutinesPerFrame(benchmark::State& state) {
  Engine engine;
  for (int64_t i = 0; i < state.range(0); ++i) {
    Ticker* t = GameObject::Create("ticker")->AddComponent<Ticker>();
    t->StartCoroutine(t->Doze());
  }
  engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
}
BENCHMARK(BM_WaitingRoutinesPerFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Stopping every routine of a component at once, as destroying it does.
void BM_StopAllRoutinesOfAComponent(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    Ticker* t = GameObject::Create("ticker")->AddComponent<Ticker>();
    for (int64_t i = 0; i < state.range(0); ++i) t->StartCoroutine(t->Tick());
    state.ResumeTiming();
    t->StopAllCoroutines();
    engine->Frame(1.0 / 60);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StopAllRoutinesOfAComponent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
