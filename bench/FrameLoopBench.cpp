/*
 * Times Engine::Frame under three loads: components that override Update alongside coroutines,
 * components that override nothing, and an empty engine. The empty case gives the fixed cost to
 * hold the other two against. GameObject::Create takes no engine, so each benchmark constructs its
 * Engine before creating objects.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

class Spinner : public Component {
 public:
  float angle = 0;
  void Update() override { angle += Time::deltaTime(); }
};

// Overrides no lifecycle call, so the frame must not visit it at all.
class Inert : public Component {
 public:
  float value = 0;
};

class Ticker : public Component {
 public:
  int ticks = 0;
  Routine Tick() {
    for (;;) {
      // Waits before counting, so ticks goes up once per resume and not when the coroutine starts.
      co_await NextFrame();
      ++ticks;
    }
  }
};

void BM_Frame_10kUpdates_1kRoutines(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 10000; ++i) GameObject::Create("spinner")->AddComponent<Spinner>();
  for (int i = 0; i < 1000; ++i) {
    Ticker* t = GameObject::Create("ticker")->AddComponent<Ticker>();
    t->StartCoroutine(t->Tick());
  }
  // One untimed frame keeps first-frame work on the new objects out of the figures.
  engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.SetLabel("per frame");
}
BENCHMARK(BM_Frame_10kUpdates_1kRoutines)->Unit(benchmark::kMicrosecond);

void BM_Frame_10kInertComponents(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 10000; ++i) GameObject::Create("inert")->AddComponent<Inert>();
  engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
}
BENCHMARK(BM_Frame_10kInertComponents)->Unit(benchmark::kMicrosecond);

void BM_Frame_Empty(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) engine.Frame(1.0 / 60);
}
BENCHMARK(BM_Frame_Empty)->Unit(benchmark::kMicrosecond);

}  // namespace
