#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The game's command line. Headless runs use a fixed frame time so that, with a fixed seed,
// the same inputs give the same run.
// A frame to write as a PNG once the run's clock reaches `time` seconds.
struct ScreenshotRequest {
  double time = 0;
  std::string path;
};

struct Options {
  bool headless = false;
  bool paced = false;  // headless frames keep pace with the wall clock (fixed frame times all the same)
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  uint32_t seed = 0;
  bool seedGiven = false;
  std::string storePath;
  std::string logPath;
  std::string scene;          // start scene by name or build index; empty: build index 0
  std::string inputScript;    // timed input events (engine/input/ScriptSource.h)
  std::string recordPath;     // write every frame's input and time here
  std::string replayPath;     // run a recording again and check its state hashes
  std::string telemetryPath;  // log the active vehicle's state every 0.5 s of game time here
  int width = 0, height = 0;  // --size: the screen of a headless run, the window's first size; 0: default
  bool checkScenes = false;
  std::vector<ScreenshotRequest> screenshots;  // --screenshot T:PATH, several allowed
  // The simulated platform services (engine/platform/SimulationScript.h): a settings file, then single
  // settings, later ones winning.
  std::string adsScript;                 // --ads-script FILE
  std::vector<std::string> adsSettings;  // --ads-set KEY=VALUE, several allowed
  bool adsTrace = false;                 // --ads-trace: the ad layer's decision trace on the console
  bool frameReport = false;              // --frame-report: the longest frames at the end
  bool help = false;
};

struct CommandLine {
  Options options;
  std::string error;  // empty when the command line was understood
};

CommandLine ParseOptions(const std::vector<std::string>& args);
const char* UsageText();
