#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "tests/net/LoopbackServer.h"

using namespace engine;

namespace {

// Polls as a frame loop would, until the request is done or `seconds` of wall time have passed.
bool PollUntilDone(HttpClient& client, const std::shared_ptr<HttpRequest>& r, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r->isDone() && std::chrono::steady_clock::now() < end) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return r->isDone();
}

TEST(HttpUrlPolicy, OnlyHttpsOrLoopbackHttpIsFetched) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://promo.example.com/list.json", true},
      {"http://127.0.0.1:8080/a", true},
      {"http://127.9.9.9/a", true},
      {"http://localhost:1234/a", true},
      {"http://[::1]:1234/a", true},
      {"HTTPS://PROMO.EXAMPLE.COM/x", true},
      {"http://promo.example.com/list.json", false},
      {"http://127.0.0.1.evil.example/a", false},
      {"http://10.0.0.1/a", false},
      {"ftp://127.0.0.1/a", false},
      {"file:///etc/passwd", false},
      {"https://user:secret@promo.example.com/", false},
      {"https://", false},
      {"", false},
      {"https://promo.example.com/a b", false},
      {"not a url", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HttpUrlRefusal(c.url).empty(), c.allowed) << c.url << ": " << HttpUrlRefusal(c.url);
}

TEST(HttpClient, FetchesFromLoopbackWithoutWaitingInPoll) {
  LoopbackServer server;
  server.Serve("/list.json", R"({"AppsList-Android": []})", "application/json");
  LoopbackServer::Route slow;
  slow.body = "late";
  slow.stallMs = 1500;
  server.Set("/slow", slow);
  HttpClient client;
  auto fast = client.Start(server.Url("/list.json"));
  auto late = client.Start(server.Url("/slow"));
  ASSERT_TRUE(PollUntilDone(client, fast));
  // The stalled answer was still on its way when the fast one finished: Poll waited for neither.
  EXPECT_FALSE(late->isDone());
  EXPECT_TRUE(fast->ok()) << fast->error();
  EXPECT_EQ(fast->status(), 200);
  EXPECT_EQ(fast->body(), R"({"AppsList-Android": []})");
  ASSERT_TRUE(PollUntilDone(client, late));
  EXPECT_EQ(late->body(), "late");
  EXPECT_EQ(client.active(), 0u);
}

TEST(HttpClient, FailuresNameTheirCauseAndKeepNoBody) {
  LoopbackServer server;
  server.Serve("/big", std::string(5000, 'b'));
  LoopbackServer::Route stream;
  stream.streamBytes = 1 << 20;  // no declared length: only counting while receiving catches it
  server.Set("/stream", stream);
  LoopbackServer::Route stall;
  stall.body = "x";
  stall.stallMs = 3000;
  server.Set("/stall", stall);
  server.Redirect("/away", "http://promo.example.com/x.png");
  server.Redirect("/r1", server.Url("/r2"));
  server.Redirect("/r2", server.Url("/r3"));
  server.Redirect("/r3", server.Url("/big"));
  HttpLimits small;
  small.maxBytes = 4096;
  HttpLimits quick;
  quick.totalTimeoutMs = 300;
  HttpLimits twoHops;
  twoHops.maxRedirects = 2;
  struct Case {
    const char* path;
    HttpLimits limits;
    const char* error;
    long status;
  } cases[] = {
      {"/missing", {}, "HTTP 404", 404},
      {"/big", small, "larger than 4096 bytes", 200},
      {"/stream", small, "larger than 4096 bytes", 200},
      {"/stall", quick, "timed out", 0},
      {"/away", {}, "redirect refused", 302},
      {"/r1", twoHops, "more than 2 redirects", 302},
  };
  HttpClient client;
  for (const Case& c : cases) {
    auto r = client.Start(server.Url(c.path), c.limits);
    ASSERT_TRUE(PollUntilDone(client, r)) << c.path;
    EXPECT_FALSE(r->ok()) << c.path;
    EXPECT_NE(r->error().find(c.error), std::string::npos) << c.path << ": " << r->error();
    EXPECT_EQ(r->status(), c.status) << c.path;
    EXPECT_TRUE(r->body().empty()) << c.path;
  }
  EXPECT_EQ(server.hits("/big"),
            1);  // the third hop (to /big) was never taken: only the /big case reached it
}

// A body of megabytes, taken in on the network thread while the frames poll, comes out byte for byte as
// sent, both with a declared length and streamed without one.
TEST(HttpClient, ALargeBodyArrivesIntactWhileTheFramesPoll) {
  std::mt19937 rng(7);
  std::string body(3 * 1024 * 1024 + 17, '\0');
  for (char& c : body) c = static_cast<char>(rng());
  LoopbackServer server;
  server.Serve("/big", body);
  LoopbackServer::Route streamed;
  streamed.streamBytes = 1024 * 1024;
  server.Set("/stream", streamed);

  HttpClient client;
  for (const char* path : {"/big", "/stream"}) {
    auto r = client.Start(server.Url(path));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r->isDone() && std::chrono::steady_clock::now() < end) {
      client.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r->ok()) << path << ": " << r->error();
    if (std::string(path) == "/big")
      EXPECT_TRUE(r->body() == body) << "the body differs";
    else
      EXPECT_EQ(r->body().size(), 1024u * 1024u);
  }
}

TEST(HttpClient, FollowsRedirectsWithinTheCap) {
  LoopbackServer server;
  server.Redirect("/r1", server.Url("/r2"));
  server.Redirect("/r2", "/picture.png");  // relative, resolved against the hop before
  server.Serve("/picture.png", "PNG");
  HttpClient client;
  HttpLimits limits;
  limits.maxRedirects = 2;
  auto r = client.Start(server.Url("/r1"), limits);
  ASSERT_TRUE(PollUntilDone(client, r));
  EXPECT_TRUE(r->ok()) << r->error();
  EXPECT_EQ(r->body(), "PNG");
  EXPECT_EQ(r->redirects(), 2);
  EXPECT_EQ(r->finalUrl(), server.Url("/picture.png"));
}

TEST(HttpClient, RefusedCancelledAndOrphanedRequestsEndFailed) {
  EXPECT_EQ(HttpClient::Get("https://promo.example.com/a")->error(), "no network");  // no client yet
  LoopbackServer server;
  LoopbackServer::Route stall;
  stall.stallMs = 3000;
  server.Set("/stall", stall);
  std::shared_ptr<HttpRequest> orphan;
  {
    HttpClient client;
    client.offline = true;
    auto offline = HttpClient::Get(server.Url("/stall"));
    EXPECT_TRUE(offline->isDone());
    EXPECT_EQ(offline->error(), "offline");
    client.offline = false;
    auto refused = HttpClient::Get("http://promo.example.com/list.json");
    EXPECT_TRUE(refused->isDone());
    EXPECT_NE(refused->error().find("plain http"), std::string::npos) << refused->error();
    EXPECT_EQ(server.hits("/list.json") + server.hits("/stall"), 0);

    auto cancelled = client.Start(server.Url("/stall"));
    client.Poll();
    cancelled->Cancel();
    client.Poll();
    EXPECT_TRUE(cancelled->isDone());
    EXPECT_EQ(cancelled->error(), "cancelled");

    orphan = client.Start(server.Url("/stall"));
    client.Poll();
  }
  EXPECT_TRUE(orphan->isDone());
  EXPECT_EQ(orphan->error(), "cancelled");
  EXPECT_EQ(HttpClient::current(), nullptr);
}

}  // namespace
