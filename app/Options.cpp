/*
 * Turns the command line into an Options value and holds the usage text. ParseOptions walks the
 * arguments once from left to right, filling in options as it goes, and stops at the first fault
 * with a message in error. Combinations are judged after the walk, so the order of the options
 * does not matter to them. A caller must test error before using the options, which may be half
 * filled when it is set.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Accepts the text only if the number uses all of it: "12" passes, while "12x", " 12", "+12" and
// an empty string fail, as does a value too large for T. On failure out may already have changed,
// as "12x" leaves 12 in it.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// Kept in step with ParseOptions by hand. The text ends with its own newline because GameRun
// prints it without adding one.
const char* UsageText() {
  return "usage: play [--headless [--paced]] [--frames N | --seconds S] [--scene NAME] [--seed N] [--store "
         "PATH]\n"
         "            [--log PATH] [--input SCRIPT] [--record FILE | --replay FILE] [--check-scenes]\n"
         "            [--screenshot T:PATH ...] [--telemetry FILE] [--size WxH]\n"
         "            [--ads-script FILE] [--ads-set KEY=VALUE ...] [--ads-trace]\n"
         "            [--frame-report]\n"
         "  --headless      run without a window or sound device, at a fixed frame time\n"
         "  --paced         headless frames keep pace with the wall clock, so downloads arrive as in a "
         "window\n"
         "  --frames N      stop after N frames\n"
         "  --seconds S     stop after S seconds (of the fixed frame clock when headless)\n"
         "  --seed N        seed the random generator (0 to 4294967295)\n"
         "  --store PATH    saved-progress store file (default: the user's data folder; --replay uses none)\n"
         "  --log PATH      also append log lines to this file\n"
         "  --scene NAME    start in this scene (a name or a build index) instead of build index 0\n"
         "  --input SCRIPT  take input from a script of timed key, button, axis, pointer and touch events\n"
         "  --record FILE   record every frame's input and frame time, with the store's contents and state\n"
         "                  hashes each second\n"
         "  --replay FILE   run a recording again (its scene, seed and store contents, in memory) and\n"
         "                  check it reproduces its states\n"
         "  --check-scenes  load every scene and template, report what their components miss, and exit\n"
         "  --screenshot T:PATH  write the frame at T seconds of the run's clock as a PNG (several "
         "allowed)\n"
         "  --telemetry FILE  log the active vehicle's speed, gear, rpm, mode, up vector and position every\n"
         "                    0.5 s of game time\n"
         "  --size WxH      screen size of a headless run (default 1920x1080), or the window's first size\n"
         "                  (default 1280x720)\n"
         "  --ads-script FILE  script the simulated ad networks, game service and Android bridge (fills,\n"
         "                     latency, errors, faults of shown ads) from \"key = value\" lines\n"
         "  --ads-set KEY=VALUE  one such setting (several allowed; they win over the file)\n"
         "  --ads-trace     print the ad layer's decision for every ad opportunity\n"
         "  --frame-report  print the longest frames at the end, each with its scene (a window's are timed\n"
         "                  to their swap)\n";
}

// Parsing starts at args[0], so the program's name must already be removed or it is reported as an
// unknown option. A repeated single-value option keeps its last value, while screenshots and ad
// settings accumulate.
CommandLine ParseOptions(const std::vector<std::string>& args) {
  CommandLine r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so "--log --paced" logs to a file named
    // "--paced". Advancing i here makes the loop step over the value.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--paced") {
      o.paced = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a later bad option still ends in an error instead of the
      // help.
      o.help = true;
    } else if (a == "--frames") {
      if (!value(v)) return r;
      int64_t n = 0;
      if (!ParseNumber(v, n) || n < 0) {
        r.error = "--frames takes a whole number of frames, not \"" + v + "\"";
        return r;
      }
      o.frames = n;
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      double s = 0;
      // from_chars also reads "inf" and "nan" as numbers, and a NaN would pass the s < 0 test,
      // hence the finite check.
      if (!ParseNumber(v, s) || !std::isfinite(s) || s < 0) {
        r.error = "--seconds takes a number of seconds, not \"" + v + "\"";
        return r;
      }
      o.seconds = s;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      // The upper limit comes from parsing straight into the seed's own type. A separate flag
      // marks the seed as given because 0 is a valid one.
      if (!ParseNumber(v, o.seed)) {
        r.error = "--seed takes a number from 0 to 4294967295, not \"" + v + "\"";
        return r;
      }
      o.seedGiven = true;
    } else if (a == "--store") {
      if (!value(o.storePath)) return r;
    } else if (a == "--scene") {
      if (!value(o.scene)) return r;
    } else if (a == "--input") {
      if (!value(o.inputScript)) return r;
    } else if (a == "--record") {
      if (!value(o.recordPath)) return r;
    } else if (a == "--replay") {
      if (!value(o.replayPath)) return r;
    } else if (a == "--check-scenes") {
      o.checkScenes = true;
    } else if (a == "--screenshot") {
      if (!value(v)) return r;
      // The first colon splits the value, so the path may hold more: "2.5:out/a:b.png" gives 2.5
      // and "out/a:b.png".
      size_t colon = v.find(':');
      ScreenshotRequest shot;
      if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), shot.time) ||
          !std::isfinite(shot.time) || shot.time < 0 || colon + 1 == v.size()) {
        r.error = "--screenshot takes SECONDS:PATH, not \"" + v + "\"";
        return r;
      }
      shot.path = v.substr(colon + 1);
      o.screenshots.push_back(shot);
    } else if (a == "--telemetry") {
      if (!value(o.telemetryPath)) return r;
    } else if (a == "--size") {
      if (!value(v)) return r;
      size_t x = v.find('x');
      // A second x fails, since the height must use up the rest: "10x20x30" leaves "20x30". The
      // minimum of 1 matters to GameRun, which takes a width or height of 0 or less as not given.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) ||
          !ParseNumber(v.substr(x + 1), o.height) || o.width < 1 || o.height < 1 || o.width > 16384 ||
          o.height > 16384) {
        r.error = "--size takes WIDTHxHEIGHT in pixels (1 to 16384), not \"" + v + "\"";
        return r;
      }
    } else if (a == "--ads-script") {
      if (!value(o.adsScript)) return r;
    } else if (a == "--ads-set") {
      if (!value(v)) return r;
      // Kept as raw text in command-line order; GameRun::ReadAdsScript checks and applies it after
      // the script file, which is how it wins.
      o.adsSettings.push_back(v);
    } else if (a == "--ads-trace") {
      o.adsTrace = true;
    } else if (a == "--frame-report") {
      o.frameReport = true;
    } else if (a == "--log") {
      if (!value(o.logPath)) return r;
    } else {
      r.error = "unknown option \"" + a + "\"";
      return r;
    }
  }
  // These tests do not return, so with several conflicts the last message stands. The first one
  // asks whether each limit was given, not its value, so "--frames 0" still conflicts with
  // --seconds.
  if (o.frames && o.seconds) r.error = "--frames and --seconds cannot be combined";
  if (!o.replayPath.empty() && !o.recordPath.empty()) r.error = "--record and --replay cannot be combined";
  if (!o.replayPath.empty() && !o.inputScript.empty()) r.error = "--input and --replay cannot be combined";
  // Must run before GameRun::LoadReplay, which fills in these same scene and seed fields from the
  // recording.
  if (!o.replayPath.empty() && (o.seedGiven || !o.scene.empty()))
    r.error = "--replay takes its scene and seed from the recording";
  if (!o.replayPath.empty() && (!o.adsScript.empty() || !o.adsSettings.empty()))
    r.error = "--replay takes its ad script from the recording";
  return r;
}
