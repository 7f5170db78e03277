#include <benchmark/benchmark.h>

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

// One frame with range(0) routines waiting a frame each.
void BM_RoutinesPerFrame(benchmark::State& state) {
  Engine engine;
  Ticker* t = GameObject::Create("ticker")->AddComponent<Ticker>();
  for (int64_t i = 0; i < state.range(0); ++i) t->StartCoroutine(t->Tick());
  engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
}
BENCHMARK(BM_RoutinesPerFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
