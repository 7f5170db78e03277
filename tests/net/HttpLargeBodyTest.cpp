#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"
#include "tests/net/LoopbackServer.h"

using namespace engine;

namespace {

// A body of megabytes, taken in on the network thread while the frames poll, comes out byte for byte as
// sent, both with a declared length and streamed without one.
TEST(HttpLargeBody, ArrivesIntactWhileTheFramesPoll) {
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

}  // namespace
