#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// An HTTP server on 127.0.0.1 for tests of downloads: routes are set at any time (also while it runs)
// and answer with a body, a status, a redirect, a stall or an endless stream; each route counts its hits.
class LoopbackServer {
 public:
  struct Route {
    int status = 200;
    std::string body;
    std::string type = "application/octet-stream";
    std::string location;      // a redirect's target (status 302 unless set)
    int stallMs = 0;           // waits this long before answering
    int64_t streamBytes = -1;  // sends this many bytes in chunks, with no declared length
  };

  LoopbackServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  void Set(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
  }
  void Serve(const std::string& path, std::string body, std::string type = "application/octet-stream") {
    Route r;
    r.body = std::move(body);
    r.type = std::move(type);
    Set(path, std::move(r));
  }
  void Redirect(const std::string& path, std::string location) {
    Route r;
    r.status = 302;
    r.location = std::move(location);
    Set(path, std::move(r));
  }
  int hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

 private:
  void Answer(const httplib::Request& req, httplib::Response& res) {
    Route route;
    {
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
      auto it = routes_.find(req.path);
      if (it == routes_.end()) {
        res.status = 404;
        return;
      }
      route = it->second;
    }
    // In small steps, so a stopping server is not held up by a stalled answer.
    for (int waited = 0; waited < route.stallMs && !stopping_; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res.status = route.status;
    if (!route.location.empty()) res.set_header("Location", route.location);
    if (route.streamBytes >= 0) {
      int64_t total = route.streamBytes;
      res.set_chunked_content_provider(
          route.type, [total, sent = int64_t{0}](size_t, httplib::DataSink& sink) mutable {
            std::string chunk(static_cast<size_t>(std::min<int64_t>(16384, total - sent)), 'x');
            if (!chunk.empty() && !sink.write(chunk.data(), chunk.size())) return false;
            sent += static_cast<int64_t>(chunk.size());
            if (sent >= total) sink.done();
            return true;
          });
      return;
    }
    res.set_content(route.body, route.type.c_str());
  }

  httplib::Server server_;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  std::thread thread_;
};
