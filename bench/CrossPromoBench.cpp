// The in-house ads' cold start against a loopback server: one descriptor and five 1024² PNG pictures
// downloaded, checked, stored and decoded while frames run. The downloads advance in the HTTP client's
// per-frame poll, and parsing, writes and decoding run on background jobs, so no frame should take
// more than a small share of its 16.7 ms. The benchmark's time is the longest frame of a start; its
// counters split that into the HTTP client's poll (the transport: socket reads and body buffers) and
// the rest of the frame (the ad layer's own share), each also as the main thread's CPU time, which a
// busy machine's scheduling does not inflate. The decode and parse benchmarks show what the main
// thread would pay without the jobs.
#include <benchmark/benchmark.h>
#include <httplib.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#include <unistd.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ads/core/AddIds.h"
#include "ads/core/AdsProvider.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "ads/services/GetRegion.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A picture that compresses like a photograph rather than a flat colour: smooth gradients with noise.
std::string PromoPng(int side, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> rgb(size_t(side) * side * 3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      unsigned char* p = &rgb[(size_t(y) * side + x) * 3];
      p[0] = static_cast<unsigned char>(x * 255 / side + rng() % 24);
      p[1] = static_cast<unsigned char>(y * 255 / side + rng() % 24);
      p[2] = static_cast<unsigned char>((x + y) * 127 / side + rng() % 24);
    }
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
      },
      &out, side, side, 3, rgb.data(), side * 3);
  return out;
}

double ThreadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Server {
  httplib::Server http;
  std::thread thread;
  int port = 0;
  std::vector<std::string> pictures;
  std::string descriptor;

  explicit Server(int games) {
    for (int i = 0; i < games; ++i) pictures.push_back(PromoPng(1024, 7 + i));
    port = http.bind_to_any_port("127.0.0.1");
    descriptor = R"({"AppsList-Android": [)";
    for (int i = 0; i < games; ++i)
      descriptor += std::string(i ? ", " : "") + R"({"AppTitle": "Game", "IconUrl": "http://127.0.0.1:)" +
                    std::to_string(port) + "/p" + std::to_string(i) + R"(.png", "Id": "com.maker.game)" +
                    std::to_string(i) + "\"}";
    descriptor += "]}";
    http.Get("/list.json", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(descriptor, "application/json");
    });
    http.Get(R"(/p(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(pictures.at(std::stoi(req.matches[1])), "image/png");
    });
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    http.stop();
    thread.join();
  }
};

void BM_CrossPromoColdStartLongestFrame(benchmark::State& state) {
  Server server(5);
  const fs::path dir = fs::temp_directory_path() / ("promo_bench_" + std::to_string(::getpid()));
  auto device = std::make_unique<FakeDevice>();
  device->dataPath = dir.string();
  Application::SetDevice(std::move(device));
  double worstPoll = 0, worstRest = 0, worstCpu = 0, worstRestCpu = 0;
  int frames = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine engine;
    HttpClient client;
    // Polled by hand rather than as an engine system, so its share of a frame is measured apart.
    GameObject* root = GameObject::Create("Placement");
    root->SetActive(false);
    auto* c = root->AddComponent<ads::CrossPromoController>();
    c->PromoWindow = GameObject::Create("Window");
    c->PromoWindow->transform()->SetParent(root->transform());
    c->PromoImage = c->PromoWindow->AddComponent<Image>();
    c->inHouse = ads::InHouse::Icon;
    c->ShowAdOnStart = true;
    c->DescriptorUrl = "http://127.0.0.1:" + std::to_string(server.port) + "/list.json";
    root->SetActive(true);
    double worst = 0;
    frames = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!c->listReady() && std::chrono::steady_clock::now() < deadline) {
      auto t0 = Clock::now();
      double c0 = ThreadCpuMs();
      client.Poll();
      auto t1 = Clock::now();
      double c1 = ThreadCpuMs();
      engine.Frame(1.0 / 60);
      auto t2 = Clock::now();
      double c2 = ThreadCpuMs();
      worstCpu = std::max(worstCpu, c2 - c0);
      worstRestCpu = std::max(worstRestCpu, c2 - c1);
      worst = std::max(worst, ms(t2 - t0));
      worstPoll = std::max(worstPoll, ms(t1 - t0));
      worstRest = std::max(worstRest, ms(t2 - t1));
      ++frames;
      // The rest of a frame: the network and the jobs get on meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (c->Apps.size() != 5) state.SkipWithError("the cold start did not list every game");
    state.SetIterationTime(worst / 1000);
  }
  state.counters["worst_poll_ms"] = worstPoll;
  state.counters["worst_rest_ms"] = worstRest;
  state.counters["worst_frame_cpu_ms"] = worstCpu;
  state.counters["worst_rest_cpu_ms"] = worstRestCpu;
  state.counters["frames_to_ready"] = frames;
  fs::remove_all(dir);
  Application::ResetForTests();
}
BENCHMARK(BM_CrossPromoColdStartLongestFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// What one picture costs the thread that decodes it (a background job's share).
void BM_PromoPictureDecode(benchmark::State& state) {
  const std::string png = PromoPng(1024, 3);
  for (auto _ : state) benchmark::DoNotOptimize(ads::Utils::DecodePicture(png).texture);
  state.counters["png_kb"] = png.size() / 1024.0;
}
BENCHMARK(BM_PromoPictureDecode)->Unit(benchmark::kMillisecond);

void BM_DescriptorParse64Entries(benchmark::State& state) {
  std::string text = R"({"AppsList-Android": [)";
  for (int i = 0; i < 64; ++i)
    text += std::string(i ? ", " : "") +
            R"({"AppTitle": "Game", "IconUrl": "https://cdn.example.com/p.png", "Id": "com.maker.g)" +
            std::to_string(i) + "\"}";
  text += "]}";
  for (auto _ : state) {
    ads::CrossPromoDescriptor d;
    std::vector<std::string> skipped;
    std::string error;
    benchmark::DoNotOptimize(ads::CrossPromoDescriptor::Parse(text, "bench", &d, &skipped, &error));
  }
}
BENCHMARK(BM_DescriptorParse64Entries)->Unit(benchmark::kMicrosecond);

}  // namespace

// The ad layer's other downloads at start (the remote configuration, the IP echo and the geolocation
// service) against hostile servers: every answer 10 MB of garbage (range 0), or every server stalled
// (range 1; the downloads' time-outs are shortened so a run ends in seconds). The game plays on with its
// compiled-in values; the benchmark's time is the longest frame until both have given up.

namespace {

void BM_AdServicesHostileServersLongestFrame(benchmark::State& state) {
  const bool stall = state.range(0) == 1;
  httplib::Server http;
  std::atomic<bool> stopping{false};
  http.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    if (stall) {
      for (int waited = 0; waited < 5000 && !stopping; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("{}", "application/json");
      return;
    }
    res.set_chunked_content_provider("application/json",
                                     [sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
                                       static const std::string chunk(16384, '\x7b');
                                       if (!sink.write(chunk.data(), chunk.size())) return false;
                                       sent += chunk.size();
                                       if (sent >= 10u * 1024 * 1024) sink.done();
                                       return true;
                                     });
  });
  const int port = http.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { http.listen_after_bind(); });
  while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  double worstFrame = 0;
  for (auto _ : state) {
    Engine engine;
    HttpClient client;
    engine.AddSystem(&client);
    ads::AddIds::JsonLink = base + "/ads.json";
    ads::AddIds::IpEchoLink = base + "/ip";
    ads::AddIds::GeoLink = base + "/geo/";
    GameObject* root = GameObject::Create("AdLayer");
    root->SetActive(false);
    auto* provider = root->AddComponent<ads::AdsProvider>();
    auto* region = root->AddComponent<ads::GetRegion>();
    if (stall) {
      provider->limits.totalTimeoutMs = 1500;
      region->echoLimits.totalTimeoutMs = 1500;
    }
    root->SetActive(true);
    using Clock = std::chrono::steady_clock;
    double worst = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!(provider->finished() && region->finished()) && Clock::now() < deadline) {
      auto t0 = Clock::now();
      engine.Frame(1.0 / 60);
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!provider->finished() || !region->finished()) state.SkipWithError("a download never gave up");
    if (!ads::AddIds::AdmobBannerId.empty()) state.SkipWithError("the configuration was applied");
    worstFrame = std::max(worstFrame, worst);
    engine.RemoveSystem(&client);
    state.SetIterationTime(worst / 1000);
  }
  state.counters["worst_frame_ms"] = worstFrame;
  stopping = true;
  http.stop();
  thread.join();
  ads::AddIds::ResetToDefaults();
}
BENCHMARK(BM_AdServicesHostileServersLongestFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
