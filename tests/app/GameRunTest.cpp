#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "engine/core/Store.h"

namespace {

namespace fs = std::filesystem;

fs::path Content() {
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
  int code = GameRun(std::move(args), content).Run();
  std::string out = testing::internal::GetCapturedStdout();
  return {code, out, testing::internal::GetCapturedStderr()};
}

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
  std::ofstream(script) << "0.5 key w down\n1.0 jump\n";
  std::string store = (dir / "progress.db").string();
  struct Case {
    std::vector<std::string> args;
    fs::path content;
    int code;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, Content(), 2, "play: unknown option \"--bogus\""},
      {{"--replay", "/nonexistent/run.replay"}, Content(), 2, "play: cannot read /nonexistent/run.replay"},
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
  };
  for (const Case& c : cases) {
    Outcome o = Play(c.args, c.content);
    EXPECT_EQ(o.code, c.code) << c.args.back();
    std::vector<std::string> lines = PlayLines(o.err);
    ASSERT_EQ(lines.size(), 1u) << c.args.back() << ":\n" << o.err;
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(o.out, "") << c.args.back();  // no summary line for a run that did not finish
  }
  engine::Prefs::Install(nullptr);  // the runs left their store open
  fs::remove_all(dir);
}

TEST(GameRun, ABadCommandLineIsFollowedByTheUsageAndHelpRunsNothing) {
  Outcome bad = Play({"--frames"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.err, std::string("play: --frames needs a value\n") + UsageText());
  Outcome help = Play({"--help", "--scene", "NoSuch"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, UsageText());
  EXPECT_EQ(help.err, "");
}

}  // namespace
