/*
 * Runs GetRegion against a loopback HTTP server. The component asks one address for the device's
 * IP, puts that answer into a geolocation path, and turns the country name it gets back into the
 * IsRussia preference. Each test serves the answers it needs, and most use Detect to run frames
 * until the component has finished. An absent preference means that nothing was written, which the
 * tests keep apart from a stored 0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ads/core/AdKeys.h"
#include "ads/core/AddIds.h"
#include "ads/services/GetRegion.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "tests/ads/AdsFixture.h"
#include "tests/net/LoopbackServer.h"

using namespace engine;
using ads::AddIds;
using ads::GetRegion;

namespace {

// Lies outside the 0 and 1 that a detection stores, so it can stand for an absent key.
constexpr int kUnset = -1;

class Region : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    engine.AddSystem(&http);
    AddIds::IpEchoLink = server.Url("/ip");
    // Ends in a slash because the address and "/json/" are appended to it.
    AddIds::GeoLink = server.Url("/geo/");
  }
  void TearDown() override {
    // The engine was given a pointer to the http member, so it has to let go before the fixture is
    // destroyed.
    engine.RemoveSystem(&http);
    AdsTest::TearDown();
  }
  // Starts a detection with "IsRussia" absent and runs frames (each 0.1 s of real time) until it ends.
  int Detect() {
    // Otherwise a value stored by an earlier row would pass for this run's answer.
    engine::Prefs::DeleteKey("IsRussia");
    GetRegion* region = GameObject::Create("Region")->AddComponent<GetRegion>();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!region->finished() && std::chrono::steady_clock::now() < until) {
      // The short sleep gives the network side real time to work, while each frame counts as 0.1
      // s, so the component's two-second wait passes in about twenty turns.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine.Frame(0.1);
    }
    EXPECT_TRUE(region->finished());
    return engine::Prefs::HasKey("IsRussia") ? ads::adkeys::IsRussia.Get() : kUnset;
  }
  int GeoHits() const {
    int n = 0;
    for (const char* p : {"/geo/1.2.3.4/json/", "/geo/2001:db8::1/json/"}) n += server.hits(p);
    return n;
  }

  // Members are destroyed in reverse order, so the client declared below goes before the server it
  // talks to.
  LoopbackServer server;
  HttpClient http;
};

// A JSON object without a matching country name stores 0, even if the name is missing or a number.
// A body that is no JSON object stores nothing.
TEST_F(Region, OnlyTheExactNameRussiaSetsTheFlagAndAnyOtherAnswerClearsIt) {
  server.Serve("/ip", "1.2.3.4");
  const std::pair<const char*, int> rows[] = {
      {R"({"country_name":"Russia"})", 1},
      {R"({"country_name":"russia"})", 0},
      {R"({"country_name":"Russian Federation"})", 0},
      {R"({"country_name":"Germany","ip":"1.2.3.4"})", 0},
      {R"({"ip":"1.2.3.4"})", 0},
      {R"({"country_name":7})", 0},
      {"<html>rate limited</html>", kUnset},
      {R"(["Russia"])", kUnset},
  };
  for (auto& [answer, expected] : rows) {
    SCOPED_TRACE(answer);
    server.Serve("/geo/1.2.3.4/json/", answer, "application/json");
    EXPECT_EQ(Detect(), expected);
  }
}

TEST_F(Region, AFailingServiceLeavesTheFlagAndTheEchoMustBeExactlyAnAddress) {
  // In the NUL row the explicit length 8 keeps the zero byte after the seven address characters;
  // without it the string would end before that byte.
  struct Row {
    const char* name;
    bool echoServed;
    std::string echo;
    int geoStatus;
    const char* logged;
    int geoRequests;
  } rows[] = {
      {"echo fails", false, "", 200, "Failed to get IP address", 0},
      {"geolocation fails", true, "1.2.3.4", 429, "Failed to get country data", 1},
      {"a line break after the address", true, "1.2.3.4\n", 200, "Failed to get country data", 0},
      {"a path in the answer", true, "../admin", 200, "Failed to get country data", 0},
      {"a query in the answer", true, "1.2.3.4?x=1", 200, "Failed to get country data", 0},
      {"a NUL inside", true, std::string("1.2.3.4\0", 8), 200, "Failed to get country data", 0},
      {"an octet past 255", true, "1.2.3.256", 200, "Failed to get country data", 0},
      {"empty", true, "", 200, "Failed to get country data", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoopbackServer::Route geo;
    geo.status = row.geoStatus;
    // A good country answer is ready in each row, so only the failure under test can keep the flag
    // unset.
    geo.body = R"({"country_name":"Russia"})";
    server.Set("/geo/1.2.3.4/json/", geo);
    if (row.echoServed)
      server.Serve("/ip", row.echo);
    else {
      LoopbackServer::Route failing;
      failing.status = 500;
      server.Set("/ip", failing);
    }
    // The hit counters run on from row to row, so each row looks at the difference. A rejected
    // echo adds 0, a geolocation failure adds 1.
    const int before = GeoHits();
    LogCapture log;
    EXPECT_EQ(Detect(), kUnset);
    EXPECT_TRUE(log.Contains(row.logged));
    EXPECT_EQ(GeoHits() - before, row.geoRequests);
  }
}

TEST_F(Region, AnIPv6AnswerIsEscapedIntoThePath) {
  server.Serve("/ip", "2001:db8::1");
  // The server sees the path decoded again.
  server.Serve("/geo/2001:db8::1/json/", R"({"country_name":"Russia"})");
  // The flag can be 1 only if the request reached the route above, colons included.
  EXPECT_EQ(Detect(), 1);
}

TEST_F(Region, NothingIsAskedBeforeTwoSecondsOfRealTime) {
  server.Serve("/ip", "1.2.3.4");
  GameObject::Create("Region")->AddComponent<GetRegion>();
  // Nineteen frames of 0.1 s make 1.9 s, just short of the wait.
  for (int i = 0; i < 19; ++i) engine.Frame(0.1);
  // Gives a request sent too early time to arrive before the hits are read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.hits("/ip"), 0);
}

}  // namespace
