/*
 * Checks how ad decisions are written as text at two sinks, a file named through SetFile and an
 * in-memory TraceCapture, and how fact values are quoted. The first test records two decisions
 * with the engine log switched off and then reads them back from both sinks. The second formats a
 * hand-made TraceLine without recording it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ads/core/DecisionTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace ads;
namespace fs = std::filesystem;

namespace {

TEST(DecisionTrace, LinesReachTheirSinksWhileTheEngineLogIsOff) {
  // The process id in the name keeps test processes that run side by side out of each other's
  // file.
  const fs::path path = fs::temp_directory_path() / ("ads_trace_" + std::to_string(::getpid()) + ".log");
  fs::remove(path);
  ASSERT_TRUE(DecisionTrace::SetFile(path.string()));
  engine::Log::SetEnabled(false);
  {
    TraceCapture capture;
    DecisionTrace::Record(trace::ad::Interstitial, trace::decision::Skipped, trace::reason::NotArmed,
                          {{"Show_Ads", "1"}});
    DecisionTrace::Record(trace::ad::Banner, trace::decision::Requested, trace::reason::Ready);
    ASSERT_EQ(capture.Lines().size(), 2u);
    ASSERT_EQ(capture.For("interstitial").size(), 1u);
    EXPECT_EQ(capture.For("interstitial")[0].reason, "not-armed");
    EXPECT_EQ(capture.For("interstitial")[0].Fact("Show_Ads"), "1");
  }
  engine::Log::SetEnabled(true);
  DecisionTrace::SetFile("");
  std::ifstream in(path);
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  // The third read has to fail: two records make exactly two lines, with no header or trailer.
  EXPECT_FALSE(std::getline(in, third));
  EXPECT_EQ(first.rfind("ads-trace frame=", 0), 0u) << first;
  EXPECT_NE(first.find(" ad=interstitial decision=skipped reason=not-armed Show_Ads=1"), std::string::npos)
      << first;
  EXPECT_NE(second.find(" ad=banner decision=requested reason=ready"), std::string::npos) << second;
  fs::remove(path);
}

TEST(DecisionTrace, AValueFromOutsideCannotBreakTheLineOrForgeAKey) {
  TraceLine line{"in-house", "shown", "ready", {{"title", "Truck \"2\"\nad=fake decision=x"}, {"empty", ""}}};
  const std::string text = line.Text();
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  // The line break comes out as the four characters \x0a and each inner quote gains a backslash,
  // so the look-alike key stays inside the quoted value.
  EXPECT_NE(text.find(R"( title="Truck \"2\"\x0aad=fake decision=x")"), std::string::npos) << text;
  EXPECT_NE(text.find(" empty=\"\""), std::string::npos) << text;
  // The only unquoted " ad=" is the line's own.
  EXPECT_EQ(text.find(" ad="), text.rfind(" ad=")) << text;
}

}  // namespace
