#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Store.h"

using namespace engine;

namespace {

// A store file in a fresh folder under /tmp, removed afterwards; filled with a save game's worth of keys.
class BenchStore {
 public:
  BenchStore() {
    char pattern[] = "/tmp/store_bench_XXXXXX";
    if (mkdtemp(pattern)) dir_ = pattern;
    store_ = Store::Open(dir_ + "/store.db");
    for (int i = 0; i < 500; ++i) store_->SetInt("level/" + std::to_string(i) + "/stars", i % 4);
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Store& store() { return *store_; }

 private:
  std::string dir_;
  std::unique_ptr<Store> store_;
};

void BM_StoreWrite(benchmark::State& state) {
  BenchStore bench;
  const std::string key = "Coins";
  std::vector<double> micros;
  micros.reserve(1 << 20);
  int value = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // A new value each time: an unchanged one is not written at all.
    benchmark::DoNotOptimize(bench.store().SetInt(key, ++value));
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // The mean hides how often the periodic auto-checkpoint (with its fsync) lands in a write; show both.
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(BM_StoreWrite)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_StoreRead(benchmark::State& state) {
  BenchStore bench;
  const std::string key = "level/250/stars";
  for (auto _ : state) benchmark::DoNotOptimize(bench.store().GetInt(key, -1));
}
BENCHMARK(BM_StoreRead)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
