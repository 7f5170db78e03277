#include "app/GameRun.h"

#include "ads/core/DecisionTrace.h"
#include "app/SimulatedAdsView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <variant>

#include <SDL.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SimulatedPlatform.h"
#include "engine/platform/StringTable.h"
#include "engine/render/Gpu.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/FileScenes.h"
#include "engine/ui/ModalOverlay.h"
#include "engine/ui/PointerInput.h"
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

// The desktop, with the memory the ad script may give it. A headless run has no one to show a browser
// to: the store and rating pages it opens are logged, not opened.
class RunDevice : public DesktopDevice {
 public:
  using DesktopDevice::DesktopDevice;
  int SystemMemoryMB() override { return memoryMB >= 0 ? memoryMB : DesktopDevice::SystemMemoryMB(); }
  bool OpenURL(const std::string& url) override {
    if (!headless) return DesktopDevice::OpenURL(url);
    Log::Info("OpenURL: ", url, " (headless: not opened)");
    return true;
  }
  int memoryMB = -1;
  bool headless = false;
};

}  // namespace

GameRun::GameRun(std::vector<std::string> args, std::filesystem::path contentRoot)
    : args_(std::move(args)), content_(std::move(contentRoot)) {}

GameRun::~GameRun() = default;

int GameRun::Run() {
  // Past a file-size limit a write fails with EFBIG, which the store and the other writers report; the
  // signal the kernel sends as well would end the game without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return Play();
  } catch (const RunError& e) {
    std::fprintf(stderr, "play: %s\n%s", e.message.c_str(), e.withUsage ? UsageText() : "");
    return e.exitCode;
  }
}

int GameRun::Play() {
  ReadCommandLine();
  if (opt_.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (!opt_.logPath.empty() && !Log::SetFile(opt_.logPath))
    throw RunError{2, "cannot open log file " + opt_.logPath};
  LoadReplay();
  LoadInputScript();
  ReadAdsScript();
  InitialiseLibraries();
  ReadContent();
  if (opt_.checkScenes) return CheckContentScenes();
  OpenDeviceAndStore();
  OpenDisplay();
  CreateRenderer();
  StartEngine();
  StartPlatformServices();
  OpenInput();
  StartAudio();
  StartRecording();
  LoadStartScene();
  RunFrames();
  return Finish();
}

void GameRun::ReadCommandLine() {
  CommandLine parsed = ParseOptions(args_);
  if (!parsed.error.empty()) throw RunError{2, parsed.error, true};
  opt_ = parsed.options;
}

// A replay sets the scene, seed and headless mode it was recorded with.
void GameRun::LoadReplay() {
  if (opt_.replayPath.empty()) return;
  std::string error;
  if (!Replay::Load(opt_.replayPath, &replay_, &error)) throw RunError{2, error};
  if (replay_.build != BuildName())
    Log::Warning("replay recorded by " + replay_.build + ", playing on " + BuildName());
  opt_.scene = replay_.scene;
  opt_.seed = replay_.seed;
  opt_.seedGiven = true;
  opt_.headless = replay_.Setting("headless") == "1";
  // Recordings made before the size was recorded ran on the default screen.
  std::string screen = replay_.Setting("screen");
  if (size_t x = screen.find('x'); x != std::string::npos) {
    opt_.width = std::atoi(screen.c_str());
    opt_.height = std::atoi(screen.c_str() + x + 1);
  }
}

void GameRun::LoadInputScript() {
  if (opt_.inputScript.empty()) return;
  std::string error;
  source_ = ScriptSource::Load(opt_.inputScript, &error);
  if (!source_) throw RunError{2, error};
}

// A replay scripts the simulated services as its recording did; otherwise the file, then single settings.
void GameRun::ReadAdsScript() {
  std::string error;
  if (!opt_.replayPath.empty()) {
    for (auto& [name, value] : replay_.settings)
      if (name.rfind("ads.", 0) == 0 &&
          !adsScript_.Set(name.substr(4) + "=" + value, opt_.replayPath, &error))
        throw RunError{2, error};
    return;
  }
  if (!opt_.adsScript.empty() && !adsScript_.ReadFile(opt_.adsScript, &error)) throw RunError{2, error};
  for (const std::string& setting : opt_.adsSettings)
    if (!adsScript_.Set(setting, "--ads-set", &error)) throw RunError{2, error};
}

// Every library's component types, known by name before any scene or template is read (the scene
// check included).
void GameRun::InitialiseLibraries() {
  RegisterEveryType();
  // Its own sink: the ad layer's start-up switches the engine's log off, never this.
  if (opt_.adsTrace) ads::DecisionTrace::SetConsole(true);
}

void GameRun::ReadContent() {
  std::string error;
  if (!BuildList::Read((content_ / "build.json").string(), &list_, &error)) throw RunError{1, error};
  // Read now, so that a table that cannot be used stops the start rather than blanking every message.
  StringTable::SetResourcePath((content_ / "lang.xml").string());
  if (!StringTable::Load(&error)) throw RunError{1, error};
}

int GameRun::CheckContentScenes() {
  std::vector<std::string> problems = CheckScenes(content_, list_);
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  std::printf("scene check: %zu scenes, %zu problems\n", list_.scenes.size() + 1, problems.size());
  return problems.empty() ? 0 : 1;
}

void GameRun::OpenDeviceAndStore() {
  ContentRootPath() = content_.string();
  auto device = std::make_unique<RunDevice>(Application::productName, opt_.width > 0 ? opt_.width : 1920,
                                            opt_.height > 0 ? opt_.height : 1080);
  device->memoryMB = static_cast<int>(adsScript_.Number("device.memoryMB", -1));
  device->headless = opt_.headless;
  device_ = device.get();
  Application::SetDevice(std::move(device));
  OpenStore();
  seed_ = opt_.seedGiven ? opt_.seed
                         : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::InitState(seed_);
}

// A replay starts from the store its recording found, restored into memory: it never reads or writes the
// player's store (nor the file of --store).
void GameRun::OpenStore() {
  if (!opt_.replayPath.empty()) {
    if (!opt_.storePath.empty()) Log::Warning("--replay restores its recording's store; --store is not used");
    auto store = Store::InMemory();
    for (auto& [key, value] : replay_.store) {
      if (const int* i = std::get_if<int>(&value))
        store->SetInt(key, *i);
      else
        store->SetFloat(key, std::get<float>(value));
    }
    Prefs::Install(std::move(store));
    return;
  }
  std::string path = opt_.storePath;
  if (path.empty())
    path = (std::filesystem::path(Application::persistentDataPath()) / "progress.db").string();
  Prefs::Install(Store::Open(path));
}

// A window unless headless (and none when it cannot open); headless runs with screenshots draw into an
// off-screen context instead.
void GameRun::OpenDisplay() {
  std::string gpuError;
  if (!opt_.headless) {
    window_ = Window::Open(Application::productName, opt_.width > 0 ? opt_.width : 1280,
                           opt_.height > 0 ? opt_.height : 720, &gpuError);
    if (window_)
      device_->SetScreenSize(window_->width(), window_->height());
    else
      Log::Warning("no window (", gpuError, "): running without one");
  } else if (!opt_.screenshots.empty()) {
    offscreen_ = OffscreenContext::Create(&gpuError);
    if (!offscreen_) throw RunError{1, "no GL context for screenshots: " + gpuError};
  }
}

void GameRun::CreateRenderer() {
  if (window_ || offscreen_) renderer_ = std::make_unique<Renderer>(Screen::width(), Screen::height());
  if (window_) {
    renderer_->presentToScreen = true;
    window_->onResize = [this](int w, int h) {
      if (liveInput_) liveInput_->windowWidth = w, liveInput_->windowHeight = h;
      renderer_->Resize(w, h);
      device_->SetScreenSize(w, h);
      Log::Info("window ", w, "x", h);
    };
  }
  shots_ = opt_.screenshots;
}

void GameRun::StartEngine() {
  wallStart_ = std::chrono::steady_clock::now();
  engine_ = std::make_unique<Engine>();
  engine_->onFlush.push_back([] { Prefs::Checkpoint(); });
  physics_ = std::make_unique<PhysicsWorld>();
  if (renderer_) engine_->AddSystem(renderer_.get());
  OpenTelemetry();
  scenes_ = std::make_unique<SceneManager>(*engine_, list_, std::make_shared<FileSceneSource>(content_));
  scenes_->waitForWorkers = opt_.headless;
}

// Downloads and the simulated mobile services answer at the start of each frame; the platform draws
// from its own generator, seeded from the run's seed, so a seeded run scripts the same ads.
void GameRun::StartPlatformServices() {
  http_ = std::make_unique<HttpClient>();
  // A download's answer comes at a time the machine decides, so a recorded run has none.
  http_->offline = !opt_.recordPath.empty() || !opt_.replayPath.empty();
  engine_->AddSystem(http_.get());
  platform_ = std::make_unique<SimulatedPlatform>(adsScript_, seed_);
  engine_->AddSystem(platform_.get());
  // A minimised window is an application in the background.
  if (window_)
    window_->onEvent.push_back([platform = platform_.get()](const SDL_Event& e) {
      if (e.type != SDL_WINDOWEVENT) return;
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) platform->SetApplicationForeground(false);
      if (e.window.event == SDL_WINDOWEVENT_RESTORED) platform->SetApplicationForeground(true);
    });
}

void GameRun::OpenTelemetry() {
  if (opt_.telemetryPath.empty()) return;
  std::string error;
  telemetry_ = Telemetry::Open(opt_.telemetryPath, &error);
  if (!telemetry_) throw RunError{1, error};
  engine_->AddSystem(telemetry_.get());
}

// Input comes from the replay, the script, or (with a display) the live devices.
void GameRun::OpenInput() {
  if (!opt_.replayPath.empty()) source_ = std::make_unique<ReplaySource>(replay_.frames);
  if (!source_ && !opt_.headless) OpenLiveInput();
  input_ = std::make_unique<InputSystem>(*engine_, std::move(source_));
  if (!opt_.replayPath.empty()) input_->CollectHashes(true);
  // A full-screen ad takes the input, as on a phone: the game reads none while one is up.
  input_->blocked = [platform = platform_.get()] {
    return platform->fullScreenShowing() || ModalOverlay::Shown();
  };
  // Taps reach a simulated ad on top before the user interface below it.
  adsView_ = std::make_unique<SimulatedAdsView>(*platform_);
  engine_->AddSystem(adsView_.get());
  pointers_ = std::make_unique<PointerInput>(*engine_);
  pointers_->captured = [platform = platform_.get()] { return platform->fullScreenShowing(); };
}

void GameRun::OpenLiveInput() {
  std::string error;
  auto live = SdlInputSource::Open(&error);
  if (!live) {
    Log::Warning(error);
    return;
  }
  if (window_) {
    // The window polls SDL; input takes the events it passes on.
    liveInput_ = live.get();
    live->pumpEvents = false;
    live->windowWidth = window_->width();
    live->windowHeight = window_->height();
    window_->onEvent.push_back([raw = live.get()](const SDL_Event& e) { raw->HandleEvent(e); });
    // Input lets go of every held key and finger when the focus leaves; the log says when that was, and
    // components hear it as the application's focus (the reminder on leaving is scheduled then).
    window_->onEvent.push_back([engine = engine_.get()](const SDL_Event& e) {
      if (e.type != SDL_WINDOWEVENT) return;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        Log::Info("window focus lost");
        engine->SetFocus(false);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        Log::Info("window focus gained");
        engine->SetFocus(true);
      }
    });
  }
  live->onOtherEvent = [](const SDL_Event& e) {
    if (e.type == SDL_QUIT) Application::Quit();
  };
  source_ = std::move(live);
}

// Headless runs never open a sound device; the silent one keeps playback on the frame clock.
void GameRun::StartAudio() {
  AudioSource::contentRoot = content_.string();
  std::unique_ptr<AudioDevice> speaker;
  if (!opt_.headless) {
    std::string error;
    speaker = SdlAudioDevice::Open(&error);
    if (!speaker) Log::Warning(error + "; sound is silent");
  }
  audio_ = std::make_unique<AudioSystem>(*engine_, std::move(speaker));
}

void GameRun::StartRecording() {
  if (opt_.recordPath.empty()) return;
  recording_.build = BuildName();
  recording_.scene = opt_.scene.empty() ? list_.scenes.at(0) : opt_.scene;
  recording_.seed = seed_;
  recording_.settings = {{"headless", opt_.headless ? "1" : "0"},
                         {"targetFrameRate", std::to_string(Application::targetFrameRate)},
                         {"fixedDeltaTime", std::to_string(Time::fixedDeltaTime())}};
  if (opt_.width > 0)
    recording_.settings.push_back(
        {"screen", std::to_string(Screen::width()) + "x" + std::to_string(Screen::height())});
  for (auto& [key, value] : adsScript_.values()) recording_.settings.emplace_back("ads." + key, value);
  // The saved progress is part of what the run starts from; nothing has written to it yet.
  recording_.store = Prefs::Current().Entries();
  input_->Record(&recording_.frames);
}

// The start scene is a build index, a scene name of the build list, or its loading scene.
void GameRun::LoadStartScene() {
  int startIndex = 0;
  const std::string& s = opt_.scene;
  if (!s.empty() && std::from_chars(s.data(), s.data() + s.size(), startIndex).ptr != s.data() + s.size())
    startIndex = list_.IndexOf(s);
  if (!s.empty() && s == list_.loading)
    SceneManager::LoadScene(s);
  else if (startIndex < 0 || startIndex >= static_cast<int>(list_.scenes.size()))
    throw RunError{2, "no scene \"" + s + "\" in the build list"};
  else
    SceneManager::LoadScene(startIndex);
}

void GameRun::RunFrames() {
  // Without a limit, a windowless run stops after ten seconds of its clock; a window runs until closed.
  double limitSeconds = opt_.seconds.value_or(opt_.frames || window_ ? INFINITY : 10.0);
  int64_t limitFrames = opt_.frames.value_or(INT64_MAX);
  if (!opt_.replayPath.empty()) {
    limitFrames = static_cast<int64_t>(replay_.frames.size());
    limitSeconds = INFINITY;
  }
  lastFrame_ = std::chrono::steady_clock::now();
  while (frames_ < limitFrames && Time::realtimeSinceStartup() + 1e-9 < limitSeconds &&
         !Application::quitRequested()) {
    bool windowClosed = false;
    double frameSeconds = NextFrameSeconds(&windowClosed);
    if (windowClosed) break;
    RunFrame(frameSeconds);
  }
  for (auto& s : shots_) Log::Warning("screenshot ", s.path, " at ", s.time, " s: the run ended before it");
}

// A replay's recorded frame time, a window's measured one (from its second frame), or the fixed one.
double GameRun::NextFrameSeconds(bool* windowClosed) {
  double frameSeconds = opt_.replayPath.empty() ? FrameSeconds() : replay_.frames[frames_].seconds;
  if (!window_) {
    // Paced: the fixed frame time passes on the wall clock too, so a download takes the frames it would
    // take in a window (frames themselves never wait for it).
    if (opt_.paced) {
      auto due = lastFrame_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(frameSeconds));
      if (frames_) std::this_thread::sleep_until(due);
      lastFrame_ = frames_ ? due : std::chrono::steady_clock::now();
    }
    return RecordableFrame(frameSeconds);
  }
  if (!window_->PumpEvents()) {
    *windowClosed = true;
    return 0;
  }
  auto now = std::chrono::steady_clock::now();
  frameSeconds = frames_ ? std::chrono::duration<double>(now - lastFrame_).count() : frameSeconds;
  lastFrame_ = now;
  return RecordableFrame(frameSeconds);
}

// A recorded run lives the frames its replay will accept: a longer stall counts as the longest frame.
double GameRun::RecordableFrame(double frameSeconds) const {
  return opt_.recordPath.empty() ? frameSeconds : std::min(frameSeconds, kMaxReplayFrameSeconds);
}

void GameRun::RunFrame(double frameSeconds) {
  // A screenshot is the first frame that ends at or after its time; headless runs draw no others.
  double frameEnd = Time::realtimeSinceStartup() + frameSeconds + 1e-9;
  bool capture = false;
  for (auto& s : shots_) capture |= s.time <= frameEnd;
  if (renderer_ && !window_) renderer_->enabled = capture;
  auto start = std::chrono::steady_clock::now();
  bool held = engine_->holding();
  input_->Frame(frameSeconds);
  ++frames_;
  if (capture) WriteScreenshots(frameEnd);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (window_) {
    window_->Present(Application::targetFrameRate);
    ms += window_->lastSwapSeconds() * 1000;  // the pacing wait is no part of the frame's cost
  }
  if (opt_.frameReport) NoteFrameTime(ms, held);
}

void GameRun::NoteFrameTime(double ms, bool held) {
  constexpr size_t kKept = 8;
  if (longFrames_.size() == kKept && ms <= longFrames_.back().ms) return;
  auto at =
      std::find_if(longFrames_.begin(), longFrames_.end(), [ms](const LongFrame& f) { return f.ms < ms; });
  longFrames_.insert(at, {frames_, ms, engine_->activeSceneName() + (held ? " (held)" : "")});
  if (longFrames_.size() > kKept) longFrames_.pop_back();
}

void GameRun::WriteScreenshots(double frameEnd) {
  for (auto it = shots_.begin(); it != shots_.end();) {
    if (it->time > frameEnd) {
      ++it;
      continue;
    }
    if (renderer_ && renderer_->WritePng(it->path)) Log::Info("screenshot ", it->path);
    it = shots_.erase(it);
  }
}

int GameRun::Finish() {
  engine_->NotifyQuit();
  SaveRecording();
  bool replayFailed = ReplayDiffers();
  PrintSummary();
  if (renderer_) engine_->RemoveSystem(renderer_.get());
  if (telemetry_) engine_->RemoveSystem(telemetry_.get());
  engine_->RemoveSystem(adsView_.get());
  engine_->RemoveSystem(platform_.get());
  engine_->RemoveSystem(http_.get());
  return replayFailed ? 1 : 0;
}

void GameRun::SaveRecording() {
  if (opt_.recordPath.empty()) return;
  recording_.hashes = input_->secondHashes();
  std::string error;
  if (!recording_.Save(opt_.recordPath, &error)) throw RunError{1, error};
}

bool GameRun::ReplayDiffers() {
  if (opt_.replayPath.empty()) return false;
  int second = FirstDifferentSecond(replay_.hashes, input_->secondHashes());
  if (second) {
    std::printf("replay: differs from the recording in second %d\n", second);
    return true;
  }
  std::printf("replay: matches the recording in all %zu seconds\n", replay_.hashes.size());
  return false;
}

void GameRun::PrintSummary() {
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  std::printf("frames=%lld game_time=%.3f real_time=%.3f wall_time=%.3f scene=%s\n",
              static_cast<long long>(frames_), Time::time(), Time::realtimeSinceStartup(), wall,
              engine_->activeSceneName().c_str());
  for (const LongFrame& f : longFrames_)
    std::printf("long frame %lld: %.1f ms in %s\n", static_cast<long long>(f.frame), f.ms, f.scene.c_str());
}
