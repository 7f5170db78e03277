#pragma once
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback HTTP server for the in-house ads: fixed bodies by path, 404 for the rest, and the paths
// asked for, in order.
class PromoServer {
 public:
  PromoServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req.path);
      auto it = bodies_.find(req.path);
      if (it == bodies_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    server_.set_keep_alive_max_count(1);  // a stopping server then waits for no idle connection
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PromoServer() {
    server_.stop();
    thread_.join();
  }
  void Serve(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_[path] = std::move(body);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::vector<std::string> requests_;
};

// An uncompressed true-colour TGA of one colour: the smallest picture the decoder reads.
inline std::string TgaPicture(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                              bool withPixels = true) {
  std::string out(18, '\0');
  out[2] = 2;  // uncompressed true colour
  out[12] = char(width & 0xff), out[13] = char(width >> 8);
  out[14] = char(height & 0xff), out[15] = char(height >> 8);
  out[16] = 32;  // bits a pixel
  out[17] = 8;   // alpha bits
  if (withPixels)
    for (int i = 0; i < width * height; ++i) out += {char(b), char(g), char(r), char(255)};
  return out;
}
