#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/SceneManager.h"
#include "engine/scene/FileScenes.h"
#include "engine/ui/UiRegistration.h"

using namespace engine;

namespace {

// A scene of `groups` roots with 9 children each, every object with a text component.
std::filesystem::path WriteScene(int groups) {
  auto root = std::filesystem::temp_directory_path() / ("sceneload_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "scenes");
  std::ofstream out(root / "scenes/Big.scene.json");
  out << "{\"objects\": [";
  for (int g = 0; g < groups; ++g) {
    out << (g ? "," : "") << "{\"name\": \"Group" << g << "\", \"position\": [" << g
        << ", 0, 0], \"components\": "
        << "[{\"type\": \"Text\", \"fields\": {\"text\": \"group\", \"fontSize\": 12}}], \"children\": [";
    for (int c = 0; c < 9; ++c)
      out << (c ? "," : "") << "{\"name\": \"Item" << c << "\", \"position\": [0, " << c
          << ", 0], \"components\": [{\"type\": \"Text\", \"fields\": {\"text\": \"item\"}}]}";
    out << "]}";
  }
  out << "]}";
  return root;
}

// Loads the scene in the background at real pace and reports the longest frame of the load.
void BM_BackgroundLoad_LongestFrame(benchmark::State& state) {
  RegisterUiTypes();
  const int groups = static_cast<int>(state.range(0));
  std::filesystem::path content = WriteScene(groups);
  double longestMs = 0, totalMs = 0;
  for (auto _ : state) {
    Engine engine;
    SceneManager scenes(engine, BuildList{{"Big"}, "Loading"}, std::make_shared<FileSceneSource>(content));
    auto start = std::chrono::steady_clock::now();
    auto load = SceneManager::LoadSceneAsync("Big");
    double longest = 0;
    while (!load->isDone()) {
      auto t0 = std::chrono::steady_clock::now();
      engine.Frame(1.0 / 60);
      longest = std::max(
          longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    longestMs = std::max(longestMs, longest);
  }
  std::filesystem::remove_all(content);
  state.counters["objects"] = groups * 10;
  state.counters["longest_frame_ms"] = longestMs;
  state.counters["load_ms"] = totalMs;
}
BENCHMARK(BM_BackgroundLoad_LongestFrame)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
