/*
 * Feeds argument lists to ParseOptions and reads back the CommandLine it returns, which carries
 * the parsed options beside an error string. An empty error means the line was accepted, so the
 * longer accepting cases assert that before they look at the fields. The last test runs a table of
 * bad lines and asks just for some error, leaving its wording free.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

TEST(Options, UnderstandsTheHeadlessFlags) {
  CommandLine r = ParseOptions(
      {"--headless", "--frames", "600", "--seed", "42", "--store", "/tmp/s.db", "--log", "/tmp/l.txt"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 600);
  EXPECT_EQ(r.options.seed, 42u);
  // Tracked apart from the value, so a seed that was asked for can be told from a default one.
  EXPECT_TRUE(r.options.seedGiven);
  EXPECT_EQ(r.options.storePath, "/tmp/s.db");
  EXPECT_EQ(r.options.logPath, "/tmp/l.txt");
  // 9.5 has an exact binary form, so comparing with == is sound here.
  EXPECT_EQ(ParseOptions({"--seconds", "9.5"}).options.seconds, 9.5);
  Options o = ParseOptions({"--input", "drive.input", "--record", "run.replay"}).options;
  EXPECT_EQ(o.inputScript, "drive.input");
  EXPECT_EQ(o.recordPath, "run.replay");
  EXPECT_EQ(ParseOptions({"--replay", "run.replay"}).options.replayPath, "run.replay");
  EXPECT_EQ(ParseOptions({"--telemetry", "drive.tsv"}).options.telemetryPath, "drive.tsv");
  o = ParseOptions({"--size", "1080x2400"}).options;
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 2400);
}

TEST(Options, ScriptsTheSimulatedServicesAndTraces) {
  CommandLine r = ParseOptions({"--ads-script", "nofill.ads", "--ads-set", "admob.fill=0", "--ads-set",
                                "applovin.offThread=true", "--ads-trace"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.adsScript, "nofill.ads");
  // A repeated --ads-set adds to the list in command-line order instead of replacing the earlier
  // value.
  EXPECT_EQ(r.options.adsSettings, (std::vector<std::string>{"admob.fill=0", "applovin.offThread=true"}));
  EXPECT_TRUE(r.options.adsTrace);
  EXPECT_FALSE(ParseOptions({}).options.adsTrace);
}

TEST(Options, TakesSeveralScreenshots) {
  // The time ends at the first colon and the rest is the path: "0:/tmp/a:b.png" gives time 0 and
  // path "/tmp/a:b.png".
  CommandLine r = ParseOptions({"--screenshot", "5.0:out.png", "--screenshot", "0:/tmp/a:b.png"});
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.options.screenshots.size(), 2u);
  EXPECT_EQ(r.options.screenshots[0].time, 5.0);
  EXPECT_EQ(r.options.screenshots[0].path, "out.png");
  EXPECT_EQ(r.options.screenshots[1].time, 0.0);
  EXPECT_EQ(r.options.screenshots[1].path, "/tmp/a:b.png");
}

TEST(Options, RefusesBadCommandLines) {
  // Some rows are bad in themselves: 4294967296 is 2^32, one more than a 32-bit unsigned seed can
  // hold. Others pair flags that are fine alone, such as --frames with --seconds, or --replay with
  // --input, --seed or --ads-set.
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"},
      {"--frames", "-1"},
      {"--frames", "1e3"},
      {"--frames", "12x"},
      {"--seconds", "nan"},
      {"--seconds", "-2"},
      {"--seed", "4294967296"},
      {"--frames", "1", "--seconds", "1"},
      {"--window-size"},
      {"--size"},
      {"--size", "1280"},
      {"--size", "1280x"},
      {"--size", "0x720"},
      {"--size", "1280x-720"},
      {"--size", "99999x720"},
      {"--size", "1280x720x3"},
      {"--screenshot", "shot.png"},
      {"--screenshot", "x:shot.png"},
      {"--screenshot", "-1:shot.png"},
      {"--screenshot", "2:"},
      {"--input"},
      {"--telemetry"},
      {"--record", "a", "--replay", "b"},
      {"--input", "a", "--replay", "b"},
      {"--replay", "b", "--seed", "3"},
      {"--replay", "b", "--scene", "Main"},
      {"--ads-script"},
      {"--ads-set"},
      {"--replay", "b", "--ads-set", "admob.fill=0"},
      {"--replay", "b", "--ads-script", "a.ads"},
  };
  for (const auto& args : bad) {
    CommandLine r = ParseOptions(args);
    // Printing args[0] needs at least one argument in each row, so an empty command line cannot be
    // added to this table.
    EXPECT_NE(r.error, "") << args[0] << (args.size() > 1 ? " " + args[1] : "");
  }
}

}  // namespace
