#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Store.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/StringTable.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/FileScenes.h"
#include "engine/scene/SceneParser.h"
#include "engine/ui/UiRegistration.h"
#include "game/GameRegistration.h"
#include "game/common/GameKeys.h"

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

// Loads the scene in the background and reports the longest frame of the load and the scene's first.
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
    // The load's frames and the new scene's first two (its Starts).
    for (int after = 0; after < 2; after += load->isDone()) {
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
BENCHMARK(BM_BackgroundLoad_LongestFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// A shipped level (its build index the argument) entered as the game does: the loading scene, then the
// level loaded in the background at 60 Hz pacing, without a window, and its first second. Reports the
// longest frame of all that by wall clock and by the main thread's CPU time, and the frames the
// loading scene showed.
void BM_LevelBackgroundLoad(benchmark::State& state) {
  RegisterEveryType();
  const std::string content = GAME_CONTENT_DIR;
  ContentRootPath() = content;
  AudioSource::contentRoot = content;
  StringTable::SetResourcePath(content + "/lang.xml");
  Application::SetDevice(std::make_unique<FakeDevice>());
  BuildList list;
  std::string error;
  if (!BuildList::Read(content + "/build.json", &list, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int level = static_cast<int>(state.range(0));
  double longestWall = 0, longestCpu = 0, loadingFrames = 0;
  for (auto _ : state) {
    Prefs::Install(nullptr);
    keys::LoadLevel.Set(level);
    Engine engine;
    PhysicsWorld physics;
    AudioSystem audio(engine, nullptr);
    SceneManager scenes(engine, list, std::make_shared<FileSceneSource>(content));
    SceneManager::LoadScene(list.loading);
    engine.Frame(1.0 / 60);
    int frames = 0, after = -1;
    auto next = std::chrono::steady_clock::now();
    while (after < 60 && frames < 6000) {
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
      auto t0 = std::chrono::steady_clock::now();
      double c0 = ThreadCpuMs();
      engine.Frame(1.0 / 60);
      longestCpu = std::max(longestCpu, ThreadCpuMs() - c0);
      longestWall =
          std::max(longestWall,
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      ++frames;
      if (after >= 0 || engine.activeSceneIndex() == level) ++after;
      if (after < 0) loadingFrames = frames;
    }
    engine.DestroySceneObjects();
  }
  Prefs::Install(nullptr);
  state.counters["longest_frame_ms"] = longestWall;
  state.counters["longest_cpu_ms"] = longestCpu;
  state.counters["loading_frames"] = loadingFrames;
}
// Forest and River.
BENCHMARK(BM_LevelBackgroundLoad)->Arg(3)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond);

// A scene of about `bytes` of sibling roots: bare `{}` objects, or objects with a pose and a text.
std::filesystem::path WriteSiblings(size_t bytes, bool bare) {
  auto file =
      std::filesystem::temp_directory_path() / ("sceneparse_" + std::to_string(getpid()) + ".scene.json");
  std::ofstream out(file);
  out << "{\"objects\": [";
  size_t written = 0;
  for (int i = 0; written < bytes; ++i) {
    std::string object =
        bare ? "{}"
             : "{\"name\": \"Item" + std::to_string(i) + "\", \"position\": [" + std::to_string(i % 500) +
                   ", 0, 1.5], \"components\": [{\"type\": \"Text\", \"fields\": {\"text\": \"item\"}}]}";
    out << (i ? "," : "") << object;
    written += object.size() + 1;
  }
  out << "]}";
  return file;
}

// Parse time against file size: the time per byte stays flat as the file grows (it grew with the
// square of the sibling count while nlohmann's callback parser rescanned every parent).
void ParseSiblings(benchmark::State& state, bool bare) {
  RegisterUiTypes();
  const size_t bytes = static_cast<size_t>(state.range(0)) << 10;
  std::filesystem::path file = WriteSiblings(bytes, bare);
  size_t objects = 0;
  for (auto _ : state) {
    ParseResult parsed = ParseScene(file, file.parent_path());
    if (!parsed) {
      state.SkipWithError(parsed.error.c_str());
      break;
    }
    objects = parsed.description->objects.size();
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["objects"] = static_cast<double>(objects);
}
void BM_ParseScene_BareObjects(benchmark::State& state) { ParseSiblings(state, true); }
void BM_ParseScene_PosedObjects(benchmark::State& state) { ParseSiblings(state, false); }
// Sizes in KiB; 2 MiB of `{}` is about 700,000 objects, near the bound of a million.
BENCHMARK(BM_ParseScene_BareObjects)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseScene_PosedObjects)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace
