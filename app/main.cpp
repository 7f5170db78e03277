// The game executable. It opens a window and draws each frame; with --headless it runs without one at
// a fixed frame time, rendering off-screen only the frames that --screenshot asks for, and prints a
// one-line summary at the end.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/Options.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Store.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"
#include "engine/input/ScriptSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/StringTable.h"
#include "engine/render/Gpu.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistration.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/FileScenes.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiRegistration.h"
#include "game/GameRegistration.h"
#include "game/level/Telemetry.h"

using namespace engine;

namespace {

double FrameSeconds() {
  return Application::targetFrameRate > 0 ? 1.0 / Application::targetFrameRate : 1.0 / 60.0;
}

// Names the build in recordings; a replay from another build may not reproduce.
std::string BuildName() {
#ifdef NDEBUG
  const char* flavour = "release";
#else
  const char* flavour = "debug";
#endif
  return Application::productName + " (g++ " __VERSION__ ", " + flavour + ")";
}

std::filesystem::path ContentRoot() {
  if (const char* env = std::getenv("GAME_CONTENT_DIR"); env && *env) return env;
  return GAME_CONTENT_DIR;
}

void RegisterTypes() {
  RegisterAudioTypes();
  RegisterPhysicsTypes();
  RegisterRenderTypes();
  RegisterUiTypes();
  RegisterGameTypes();
}

}  // namespace

int main(int argc, char** argv) {
  RegisterTypes();
  CommandLine parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "play: %s\n%s", parsed.error.c_str(), UsageText());
    return 2;
  }
  Options opt = parsed.options;
  if (opt.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (!opt.logPath.empty() && !Log::SetFile(opt.logPath)) {
    std::fprintf(stderr, "play: cannot open log file %s\n", opt.logPath.c_str());
    return 2;
  }

  Replay replay;
  if (!opt.replayPath.empty()) {
    std::string error;
    if (!Replay::Load(opt.replayPath, &replay, &error)) {
      std::fprintf(stderr, "play: %s\n", error.c_str());
      return 2;
    }
    if (replay.build != BuildName())
      Log::Warning("replay recorded by " + replay.build + ", playing on " + BuildName());
    opt.scene = replay.scene;
    opt.seed = replay.seed;
    opt.seedGiven = true;
    opt.headless = replay.Setting("headless") == "1";
  }
  std::unique_ptr<InputSource> source;
  if (!opt.inputScript.empty()) {
    std::string error;
    source = ScriptSource::Load(opt.inputScript, &error);
    if (!source) {
      std::fprintf(stderr, "play: %s\n", error.c_str());
      return 2;
    }
  }

  std::filesystem::path content = ContentRoot();
  StringTable::SetResourcePath((content / "lang.xml").string());
  BuildList list;
  std::string error;
  if (!BuildList::Read((content / "build.json").string(), &list, &error)) {
    std::fprintf(stderr, "play: %s\n", error.c_str());
    return 1;
  }
  if (opt.checkScenes) {
    std::vector<std::string> problems = CheckScenes(content, list);
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    std::printf("scene check: %zu scenes, %zu problems\n", list.scenes.size() + 1, problems.size());
    return problems.empty() ? 0 : 1;
  }

  ContentRootPath() = content.string();
  auto ownedDevice = std::make_unique<DesktopDevice>(Application::productName, 1920, 1080);
  DesktopDevice* device = ownedDevice.get();
  Application::SetDevice(std::move(ownedDevice));
  std::string storePath = opt.storePath;
  if (storePath.empty())
    storePath = (std::filesystem::path(Application::persistentDataPath()) / "progress.db").string();
  Prefs::Install(Store::Open(storePath));
  uint32_t seed = opt.seedGiven
                      ? opt.seed
                      : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::InitState(seed);
  SdlInputSource* liveInput = nullptr;  // set once the window's input source exists
  std::unique_ptr<Window> window;
  std::unique_ptr<OffscreenContext> offscreen;
  std::string gpuError;
  if (!opt.headless) {
    window = Window::Open(Application::productName, 1280, 720, &gpuError);
    if (window)
      device->SetScreenSize(window->width(), window->height());
    else
      Log::Warning("no window (", gpuError, "): running without one");
  } else if (!opt.screenshots.empty()) {
    offscreen = OffscreenContext::Create(&gpuError);
    if (!offscreen) {
      std::fprintf(stderr, "play: no GL context for screenshots: %s\n", gpuError.c_str());
      return 1;
    }
  }
  std::unique_ptr<Renderer> renderer;
  if (window || offscreen) renderer = std::make_unique<Renderer>(Screen::width(), Screen::height());
  if (window) {
    renderer->presentToScreen = true;
    window->onResize = [&](int w, int h) {
      if (liveInput) liveInput->windowWidth = w, liveInput->windowHeight = h;
      renderer->Resize(w, h);
      device->SetScreenSize(w, h);
    };
  }
  std::vector<ScreenshotRequest> shots = opt.screenshots;

  bool replayFailed = false;
  auto wallStart = std::chrono::steady_clock::now();
  {
    Engine engine;
    engine.onFlush.push_back([] { Prefs::Checkpoint(); });
    PhysicsWorld physics;
    if (renderer) engine.AddSystem(renderer.get());
    std::unique_ptr<Telemetry> telemetry;
    if (!opt.telemetryPath.empty()) {
      std::string error;
      telemetry = Telemetry::Open(opt.telemetryPath, &error);
      if (!telemetry) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 1;
      }
      engine.AddSystem(telemetry.get());
    }
    SceneManager scenes(engine, list, std::make_shared<FileSceneSource>(content));
    scenes.waitForWorkers = opt.headless;
    if (!opt.replayPath.empty()) source = std::make_unique<ReplaySource>(replay.frames);
    if (!source && !opt.headless) {
      std::string error;
      auto live = SdlInputSource::Open(&error);
      if (live && window) {
        // The window polls SDL; input takes the events it passes on.
        liveInput = live.get();
        live->pumpEvents = false;
        live->windowWidth = window->width();
        live->windowHeight = window->height();
        window->onEvent.push_back([raw = live.get()](const SDL_Event& e) { raw->HandleEvent(e); });
      }
      if (live) {
        live->onOtherEvent = [](const SDL_Event& e) {
          if (e.type == SDL_QUIT) Application::Quit();
        };
        source = std::move(live);
      } else {
        Log::Warning(error);
      }
    }
    InputSystem input(engine, std::move(source));
    PointerInput pointers(engine);
    // Headless runs never open a sound device; the silent one keeps playback on the frame clock.
    AudioSource::contentRoot = content.string();
    std::unique_ptr<AudioDevice> speaker;
    if (!opt.headless) {
      std::string error;
      speaker = SdlAudioDevice::Open(&error);
      if (!speaker) Log::Warning(error + "; sound is silent");
    }
    AudioSystem audio(engine, std::move(speaker));
    Replay recording;
    if (!opt.recordPath.empty()) {
      recording.build = BuildName();
      recording.scene = opt.scene.empty() ? list.scenes.at(0) : opt.scene;
      recording.seed = seed;
      recording.settings = {{"headless", opt.headless ? "1" : "0"},
                            {"targetFrameRate", std::to_string(Application::targetFrameRate)},
                            {"fixedDeltaTime", std::to_string(Time::fixedDeltaTime())},
                            {"store", storePath}};
      input.Record(&recording.frames);
    }
    int startIndex = 0;
    const std::string& s = opt.scene;
    if (!s.empty() && std::from_chars(s.data(), s.data() + s.size(), startIndex).ptr != s.data() + s.size())
      startIndex = list.IndexOf(s);
    if (!s.empty() && s == list.loading) {
      SceneManager::LoadScene(s);
    } else if (startIndex < 0 || startIndex >= static_cast<int>(list.scenes.size())) {
      std::fprintf(stderr, "play: no scene \"%s\" in the build list\n", s.c_str());
      return 2;
    } else {
      SceneManager::LoadScene(startIndex);
    }

    // Without a limit, a windowless run stops after ten seconds of its clock; a window runs until closed.
    double limitSeconds = opt.seconds.value_or(opt.frames || window ? INFINITY : 10.0);
    int64_t limitFrames = opt.frames.value_or(INT64_MAX);
    if (!opt.replayPath.empty()) {
      limitFrames = static_cast<int64_t>(replay.frames.size());
      limitSeconds = INFINITY;
    }
    int64_t frames = 0;
    auto last = std::chrono::steady_clock::now();
    while (frames < limitFrames && Time::realtimeSinceStartup() + 1e-9 < limitSeconds &&
           !Application::quitRequested()) {
      double frameSeconds = opt.replayPath.empty() ? FrameSeconds() : replay.frames[frames].seconds;
      if (window) {
        if (!window->PumpEvents()) break;
        auto now = std::chrono::steady_clock::now();
        frameSeconds = frames ? std::chrono::duration<double>(now - last).count() : frameSeconds;
        last = now;
      }
      // A screenshot is the first frame that ends at or after its time; headless runs draw no others.
      double frameEnd = Time::realtimeSinceStartup() + frameSeconds + 1e-9;
      bool capture = false;
      for (auto& s : shots) capture |= s.time <= frameEnd;
      if (renderer && !window) renderer->enabled = capture;
      input.Frame(frameSeconds);
      ++frames;
      if (capture) {
        for (auto it = shots.begin(); it != shots.end();) {
          if (it->time > frameEnd) {
            ++it;
            continue;
          }
          if (renderer && renderer->WritePng(it->path)) Log::Info("screenshot ", it->path);
          it = shots.erase(it);
        }
      }
      if (window) window->Present(Application::targetFrameRate);
    }
    for (auto& s : shots) Log::Warning("screenshot ", s.path, " at ", s.time, " s: the run ended before it");
    engine.NotifyQuit();
    if (!opt.recordPath.empty()) {
      recording.hashes = input.secondHashes();
      std::string error;
      if (!recording.Save(opt.recordPath, &error)) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 1;
      }
    }
    if (!opt.replayPath.empty()) {
      int second = FirstDifferentSecond(replay.hashes, input.secondHashes());
      if (second) {
        std::printf("replay: differs from the recording in second %d\n", second);
        replayFailed = true;
      } else {
        std::printf("replay: matches the recording in all %zu seconds\n", replay.hashes.size());
      }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("frames=%lld game_time=%.3f real_time=%.3f wall_time=%.3f scene=%s\n",
                static_cast<long long>(frames), Time::time(), Time::realtimeSinceStartup(), wall,
                engine.activeSceneName().c_str());
    if (renderer) engine.RemoveSystem(renderer.get());
    if (telemetry) engine.RemoveSystem(telemetry.get());
  }
  renderer.reset();
  return replayFailed ? 1 : 0;
}
