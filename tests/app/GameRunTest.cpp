/*
 * Runs the game inside the test process through GameRun, giving it a command line and a content
 * folder, and checks the exit code, both output streams and the files written. Play does the
 * running and capturing. Replay tests first make a recording, then play it back under changed
 * conditions to show what the recording carries. The installed store and device are process-wide
 * and outlive a run, so tests uninstall the store before deleting their folder, and those that
 * depend on the device put a fresh FakeDevice in place. Folder names include the process id, which
 * keeps parallel test processes apart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"

namespace {

namespace fs = std::filesystem;

fs::path Content() {
  // Without the variable the path is relative, so the tests then need the source root as their
  // working directory.
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return fs::path(source ? source : ".") / "content";
}

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Play(std::vector<std::string> args, const fs::path& content = Content()) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // GameRun is a temporary, destroyed at the end of this statement while both captures are still
  // running, so whatever its teardown prints is captured too.
  int code = GameRun(std::move(args), content).Run();
  std::string out = testing::internal::GetCapturedStdout();
  return {code, out, testing::internal::GetCapturedStderr()};
}

// Keeps just the lines that begin with "play:", so other output on stderr does not disturb the
// count of failure messages.
std::vector<std::string> PlayLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("play:", 0) == 0) lines.push_back(line);
  return lines;
}

// Each step that cannot go on ends the run with its exit code and exactly one "play:" line, whether it
// fails before anything starts or with the engine and its systems already up.
TEST(GameRun, AFailedStepExitsWithItsCodeAndOnePlayLine) {
  fs::path dir = fs::temp_directory_path() / ("game-run-" + std::to_string(::getpid()));
  fs::create_directories(dir / "empty");
  std::string script = (dir / "bad.input").string();
  // The first line is valid and the second is not, which is why the expected message points at
  // ":2:".
  std::ofstream(script) << "0.5 key w down\n1.0 jump\n";
  std::string store = (dir / "progress.db").string();
  // Content whose string table is a directory: it would read as no table and blank every message.
  fs::create_directories(dir / "content" / "lang.xml");
  // With a readable build list the run gets past that step and fails at the string table instead.
  fs::copy_file(Content() / "build.json", dir / "content" / "build.json");
  std::string endless = (Content().parent_path() / "tests/replays/hostile/frame_inf.replay").string();
  std::string adsScript = (dir / "bad.ads").string();
  // The bad value is on the third line, counting the comment line, hence ":3:" in the expected
  // message.
  std::ofstream(adsScript) << "# no fill\nadmob.fill = 0\napplovin.fill = 2\n";
  struct Case {
    std::vector<std::string> args;
    fs::path content;
    int code;
    std::string line;
  };
  // In these rows code 2 goes with a refused argument or an unusable file it names, and code 1
  // with content that cannot be read or telemetry that cannot be written.
  const std::vector<Case> cases = {
      {{"--bogus"}, Content(), 2, "play: unknown option \"--bogus\""},
      {{"--replay", "/nonexistent/run.replay"},
       Content(),
       2,
       "play: cannot read /nonexistent/run.replay: No such file or directory"},
      {{"--replay", endless},
       Content(),
       2,
       "play: " + endless + ":6: bad frame time \"inf\": a frame lasts more than 0 and at most 1 s"},
      {{"--headless", "--input", dir.string()},
       Content(),
       2,
       "play: cannot read " + dir.string() + ": it is a directory"},
      {{"--headless", "--store", store},
       dir / "content",
       1,
       "play: " + (dir / "content" / "lang.xml").string() + ": cannot be read (it is a directory)"},
      {{"--headless", "--input", script}, Content(), 2, "play: " + script + ":2: unknown event \"jump\""},
      {{"--headless", "--log", "/nonexistent/run.log"},
       Content(),
       2,
       "play: cannot open log file /nonexistent/run.log"},
      {{"--headless"},
       dir / "empty",
       1,
       "play: " + (dir / "empty" / "build.json").string() + ": cannot be read"},
      {{"--headless", "--store", store, "--telemetry", "/nonexistent/drive.tsv"},
       Content(),
       1,
       "play: cannot write telemetry to /nonexistent/drive.tsv: No such file or directory"},
      {{"--headless", "--store", store, "--scene", "NoSuch"},
       Content(),
       2,
       "play: no scene \"NoSuch\" in the build list"},
      {{"--headless", "--ads-script", adsScript},
       Content(),
       2,
       "play: " + adsScript + ":3: applovin.fill takes a chance from 0 to 1, not \"2\""},
      {{"--headless", "--ads-set", "admob.fil=1"},
       Content(),
       2,
       "play: --ads-set: unknown setting \"admob.fil\""},
  };
  for (const Case& c : cases) {
    Outcome o = Play(c.args, c.content);
    EXPECT_EQ(o.code, c.code) << c.args.back();
    std::vector<std::string> lines = PlayLines(o.err);
    // Asserted because the next line indexes the first entry. The last argument labels the failing
    // case.
    ASSERT_EQ(lines.size(), 1u) << c.args.back() << ":\n" << o.err;
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(o.out, "") << c.args.back();  // no summary line for a run that did not finish
  }
  engine::Prefs::Install(nullptr);  // the runs left their store open
  fs::remove_all(dir);
}

std::string Bytes(const fs::path& path) {
  // Binary mode keeps the bytes as they are, for exact comparison. A file that cannot be opened
  // gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A recording keeps the simulated services' script, and its replay scripts them the same way.
TEST(GameRun, ARecordingKeepsTheAdScriptForItsReplay) {
  fs::path dir = fs::temp_directory_path() / ("game-run-ads-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string replay = (dir / "ads.replay").string(), store = (dir / "progress.db").string();
  Outcome rec = Play({"--headless", "--seed", "3", "--frames", "70", "--store", store, "--ads-set",
                      "admob.fill.interstitial=0.25", "--ads-set", "admob.errorMessage=Network error.",
                      "--ads-set", "device.memoryMB=512", "--record", replay});
  engine::Prefs::Install(nullptr);
  ASSERT_EQ(rec.code, 0) << rec.err;
  std::string text = Bytes(replay);
  // The options were given in the opposite order, so the recording lists these keys
  // alphabetically. A value may contain spaces: it runs to the end of its line.
  EXPECT_NE(
      text.find(
          "\nsetting ads.admob.errorMessage Network error.\nsetting ads.admob.fill.interstitial 0.25\n"),
      std::string::npos)
      << text.substr(0, 400);
  EXPECT_EQ(engine::SystemInfo::systemMemorySize(), 512);  // the run's device took the script's memory
  // A fresh device forgets the 512 MB, so the check after the replay cannot pass on what the
  // recording run left behind.
  engine::Application::SetDevice(std::make_unique<engine::FakeDevice>());
  Outcome o = Play({"--replay", replay});
  engine::Prefs::Install(nullptr);
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(engine::SystemInfo::systemMemorySize(), 512);  // and so did the replay's
  // A recording whose ad script is damaged is refused like any other damaged recording.
  std::string bad = text;
  // 22 is the length of "fill.interstitial 0.25", so just the number turns into a word. If the
  // text were not found, replace would throw std::out_of_range.
  bad.replace(bad.find("fill.interstitial 0.25"), 22, "fill.interstitial lots");
  std::ofstream((dir / "bad.replay").string()) << bad;
  Outcome refused = Play({"--replay", (dir / "bad.replay").string()});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("admob.fill.interstitial takes a chance from 0 to 1"), std::string::npos)
      << refused.err;
  engine::Prefs::Install(nullptr);
  fs::remove_all(dir);
}

// A headless run never starts a browser: the pages it opens (a store page, the rating page) are logged.
TEST(GameRun, AHeadlessRunLogsThePagesItOpens) {
  fs::path dir = fs::temp_directory_path() / ("game-run-url-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // One frame is enough: the run is wanted for the headless device it leaves installed, which
  // handles the OpenURL call below.
  Outcome o = Play({"--headless", "--frames", "1", "--store", (dir / "progress.db").string()});
  engine::Prefs::Install(nullptr);
  ASSERT_EQ(o.code, 0) << o.err;
  engine::LogCapture log;
  // The call reports success even though no page is opened; the log line is the only trace.
  EXPECT_TRUE(engine::Application::OpenURL("https://play.google.com/store/apps/details?id=com.maker.game"));
  EXPECT_TRUE(log.Contains(
      "OpenURL: https://play.google.com/store/apps/details?id=com.maker.game (headless: not opened)"));
  engine::Application::SetDevice(std::make_unique<engine::FakeDevice>());
  fs::remove_all(dir);
}

// A recording carries the store it started from: its replay reproduces on any machine, whatever store
// that machine has, and never reads or writes the player's store or the file --store names.
TEST(GameRun, AReplayRestoresItsRecordingsStoreAndLeavesEveryStoreFileAlone) {
  fs::path dir = fs::temp_directory_path() / ("game-run-store-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string recorded = (dir / "recorded.db").string(), other = (dir / "other.db").string();
  {
    // The inner scope releases both stores before the game runs. Checkpoint, called on the second
    // one, is there so that its main file holds all its data before the bytes are compared.
    auto store = engine::Store::Open(recorded);
    store->SetInt("GameMode", 0);
    store->SetInt("LevelState", 2);
    store->SetInt("SteerMethod", 2);
    // The key holds a space, a newline and a percent sign, which would break a line-based format
    // unless escaped. 0.25 is exact in binary, so its text form is exact too.
    store->SetFloat("odd key\n%", 0.25f);
    auto elsewhere = engine::Store::Open(other);
    // All three values differ from the recorded store, so the two stores can be told apart if a
    // replay takes its settings from the wrong one.
    elsewhere->SetInt("GameMode", 1);
    elsewhere->SetInt("LevelState", 0);
    elsewhere->SetInt("SteerMethod", 0);
    elsewhere->Checkpoint();
  }
  std::string replay = (dir / "river.replay").string();
  std::string drive = (Content().parent_path() / "tests/level/drives/steer.txt").string();
  Outcome rec = Play({"--headless", "--scene", "River", "--seed", "5", "--seconds", "3", "--input", drive,
                      "--store", recorded, "--record", replay});
  engine::Prefs::Install(nullptr);
  ASSERT_EQ(rec.code, 0) << rec.err;
  std::string text = Bytes(replay);
  // Space, newline and percent become %20, %0A and %25, which keeps each stored entry on one line.
  EXPECT_NE(
      text.find("\nstore LevelState int 2\nstore SteerMethod int 2\nstore odd%20key%0A%25 float 0.25\n"),
      std::string::npos)
      << text.substr(0, 400);
  // The --store path itself must not be recorded, or the replay would depend on a file of the
  // recording machine.
  EXPECT_EQ(text.find("setting store"), std::string::npos);

  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Copied, because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  std::string savedXdg = xdg ? xdg : "";
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  std::string before = Bytes(other);
  // The first replay would fall back on the default store, now under a folder that does not exist
  // yet; the second names a store with other contents. Neither may be touched.
  for (std::vector<std::string> args : {std::vector<std::string>{"--replay", replay},
                                        std::vector<std::string>{"--replay", replay, "--store", other}}) {
    Outcome o = Play(args);
    // Expectations, not assertions, so a failed replay still reaches the code that restores the
    // environment.
    EXPECT_EQ(o.code, 0) << args.back() << "\n" << o.out << o.err;
    EXPECT_NE(o.out.find("replay: matches the recording in all 3 seconds"), std::string::npos) << o.out;
  }
  engine::Prefs::Install(nullptr);
  // A null pointer means the variable was unset before, which differs from being set to an empty
  // string, so it is removed again.
  if (xdg)
    ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Bytes(other), before);
  EXPECT_FALSE(fs::exists(other + "-wal"));
  EXPECT_FALSE(fs::exists(dir / "data"));  // the default store's folder was never made
  fs::remove_all(dir);
}

TEST(GameRun, ABadCommandLineIsFollowedByTheUsageAndHelpRunsNothing) {
  Outcome bad = Play({"--frames"});
  EXPECT_EQ(bad.code, 2);
  // The whole of stderr is compared, so nothing may be printed before the message or after the
  // usage.
  EXPECT_EQ(bad.err, std::string("play: --frames needs a value\n") + UsageText());
  // The scene does not exist and would end a normal run with code 2; help is handled first, so the
  // result is 0 and the usage goes to stdout.
  Outcome help = Play({"--help", "--scene", "NoSuch"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, UsageText());
  EXPECT_EQ(help.err, "");
}

}  // namespace

namespace {

// --frame-report ends the run with its longest frames, longest first, at most eight, each with its frame
// number and scene; without the flag there are none.
TEST(GameRun, TheFrameReportListsTheLongestFramesLongestFirst) {
  fs::path dir = fs::temp_directory_path() / ("game-run-frames-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string store = (dir / "progress.db").string();
  // Thirty frames are more than the report holds, so the count of eight below shows the cap at
  // work.
  Outcome o = Play({"--headless", "--frames", "30", "--store", store, "--frame-report"});
  engine::Prefs::Install(nullptr);
  ASSERT_EQ(o.code, 0) << o.err;
  std::istringstream in(o.out);
  std::vector<double> ms;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("long frame ", 0) != 0) continue;
    long long frame = 0;
    double t = 0;
    char scene[64] = {};
    // The width 63 leaves room in the 64-byte buffer for the terminator, and 3 is the number of
    // fields that must be read. The scene is read up to the first space.
    ASSERT_EQ(std::sscanf(line.c_str(), "long frame %lld: %lf ms in %63s", &frame, &t, scene), 3) << line;
    EXPECT_GE(frame, 1);
    EXPECT_LE(frame, 30);
    EXPECT_STRNE(scene, "");
    ms.push_back(t);
  }
  EXPECT_EQ(ms.size(), 8u);
  // Ascending order when read backwards means longest first when read forwards; equal times are
  // allowed.
  EXPECT_TRUE(std::is_sorted(ms.rbegin(), ms.rend())) << o.out;
  o = Play({"--headless", "--frames", "3", "--store", store});
  engine::Prefs::Install(nullptr);
  EXPECT_EQ(o.out.find("long frame"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
