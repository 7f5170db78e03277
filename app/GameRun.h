#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Replay.h"
#include "engine/platform/SimulationScript.h"

namespace engine {
class AudioSystem;
class DesktopDevice;
class Engine;
class HttpClient;
class InputSource;
class InputSystem;
class OffscreenContext;
class PhysicsWorld;
class PointerInput;
class Renderer;
class SdlInputSource;
class SimulatedPlatform;
class Window;
}  // namespace engine
class SimulatedAdsView;
class Telemetry;

// A step that cannot go on throws this; GameRun::Run prints it once as "play: <message>".
struct RunError {
  int exitCode;
  std::string message;
  bool withUsage = false;  // a command-line fault: the usage text follows
};

// One run of the game from its command line. Run() takes the steps in order; each step sets up what
// the later ones use, so the members are declared in that order and come down in reverse.
class GameRun {
 public:
  GameRun(std::vector<std::string> args, std::filesystem::path contentRoot);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // The process exit code: 0, 1 (a failed run or replay), 2 (a command line that cannot run).
  int Run();

 private:
  int Play();
  void ReadCommandLine();
  void LoadReplay();
  void LoadInputScript();
  void ReadAdsScript();
  void InitialiseLibraries();
  void ReadContent();
  int CheckContentScenes();
  void OpenDeviceAndStore();
  void OpenStore();
  void OpenDisplay();
  void CreateRenderer();
  void StartEngine();
  void StartPlatformServices();
  void OpenTelemetry();
  void OpenInput();
  void OpenLiveInput();
  void StartAudio();
  void StartRecording();
  void LoadStartScene();
  void RunFrames();
  double NextFrameSeconds(bool* windowClosed);
  double RecordableFrame(double frameSeconds) const;
  void RunFrame(double frameSeconds);
  void WriteScreenshots(double frameEnd);
  int Finish();
  void SaveRecording();
  bool ReplayDiffers();
  void PrintSummary();

  std::vector<std::string> args_;
  std::filesystem::path content_;
  Options opt_;
  engine::Replay replay_;
  std::unique_ptr<engine::InputSource> source_;
  engine::BuildList list_;
  engine::DesktopDevice* device_ = nullptr;  // owned by Application
  uint32_t seed_ = 0;
  engine::SdlInputSource* liveInput_ = nullptr;  // set once the window's input source exists
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::OffscreenContext> offscreen_;
  std::unique_ptr<engine::Renderer> renderer_;
  std::vector<ScreenshotRequest> shots_;  // those not yet written
  std::chrono::steady_clock::time_point wallStart_;
  std::chrono::steady_clock::time_point lastFrame_;
  engine::SimulationScript adsScript_;
  // Before the engine, so they outlive every component that holds one of their ads or downloads.
  std::unique_ptr<engine::HttpClient> http_;
  std::unique_ptr<engine::SimulatedPlatform> platform_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::PhysicsWorld> physics_;
  std::unique_ptr<Telemetry> telemetry_;
  std::unique_ptr<engine::SceneManager> scenes_;
  std::unique_ptr<engine::InputSystem> input_;
  std::unique_ptr<SimulatedAdsView> adsView_;
  std::unique_ptr<engine::PointerInput> pointers_;
  std::unique_ptr<engine::AudioSystem> audio_;
  engine::Replay recording_;
  int64_t frames_ = 0;
  // --frame-report: the longest frames so far, longest first.
  struct LongFrame {
    int64_t frame;
    double ms;
    std::string scene;
  };
  std::vector<LongFrame> longFrames_;
  void NoteFrameTime(double ms, bool held);
};
