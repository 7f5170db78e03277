/*
 * Measures what downloads and ad callbacks cost the thread that polls for them. The download
 * benchmark runs a loopback server on its own thread, starts a batch of requests on one client and
 * times each Poll until they are all done. The platform benchmark issues its ad loads with the
 * timer paused, then times the one Poll that follows.
 */
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/platform/AdMobSdk.h"
#include "engine/platform/SimulatedPlatform.h"

using namespace engine;

namespace {

// Serves one 512 KB picture on 127.0.0.1.
struct PictureServer {
  PictureServer() {
    http.Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(512 * 1024, 'p'), "image/png");
    });
    // Binding before the thread starts means port is set before Url() can be called, and taking
    // any free port avoids clashes.
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PictureServer() {
    // Stopping makes listen_after_bind return; without it the join would wait forever.
    http.stop();
    thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/picture.png"; }
  httplib::Server http;
  int port = 0;
  std::thread thread;
};

// The frame's share of downloads: the longest and the mean HttpClient::Poll while `range(0)` pictures
// of 512 KB each come from a loopback server at once, polled once a "frame" (1 ms apart).
void BM_HttpPollDuringDownloads(benchmark::State& state) {
  PictureServer server;
  double longest = 0, total = 0;
  int64_t polls = 0;
  for (auto _ : state) {
    HttpClient client;
    std::vector<std::shared_ptr<HttpRequest>> downloads;
    for (int i = 0; i < state.range(0); ++i) downloads.push_back(client.Start(server.Url()));
    while (std::any_of(downloads.begin(), downloads.end(), [](auto& d) { return !d->isDone(); })) {
      auto start = std::chrono::steady_clock::now();
      client.Poll();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      longest = std::max(longest, ms);
      total += ms;
      ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& d : downloads)
      if (!d->ok()) state.SkipWithError(d->error().c_str());
  }
  // Both figures span the polls of all iterations. The benchmark's own time also contains the 1 ms
  // sleeps, so these counters are the result to read.
  state.counters["longest_poll_ms"] = longest;
  state.counters["mean_poll_ms"] = polls ? total / static_cast<double>(polls) : 0;
}
BENCHMARK(BM_HttpPollDuringDownloads)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame's turn of the simulated platform with `range(0)` interstitial loads answered in it.
void BM_SimulatedPlatformPoll(benchmark::State& state) {
  SimulationScript script;
  std::string error;
  script.Set("admob.latency = 0", "bench", &error);
  // Carries on across iterations, so the time handed to Poll keeps rising by 1/60 s.
  double t = 0;
  SimulatedPlatform platform(script, 1);
  int answers = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < state.range(0); ++i)
      platform.admob().LoadInterstitialAd("unit", {}, [&answers](auto, auto) { ++answers; });
    state.ResumeTiming();
    platform.Poll(t += 1.0 / 60);
  }
  benchmark::DoNotOptimize(answers);
}
BENCHMARK(BM_SimulatedPlatformPoll)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
