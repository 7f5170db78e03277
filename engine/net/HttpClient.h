#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

namespace engine {

// Bounds of one transfer. A download that passes one fails with a message naming it.
struct HttpLimits {
  int connectTimeoutMs = 10000;        // to the first byte of the connection
  int totalTimeoutMs = 30000;          // the whole transfer, redirects included
  int64_t maxBytes = 8 * 1024 * 1024;  // body size, checked while it arrives
  int maxRedirects = 5;                // each hop is checked like the first address
};

// One HTTP GET. Its state changes only when its client polls, once a frame on the main thread, so a
// routine waits for it without blocking anything:
//   auto answer = HttpClient::Get(url);
//   auto done = WaitUntil([answer] { return answer->isDone(); });
//   co_await done;
class HttpRequest : public AsyncOperation {
 public:
  bool isDone() const override { return done_; }
  float progress() const override;
  // Done, answered with a status of 200..299, and not cut short.
  bool ok() const { return done_ && error_.empty(); }
  // The last answer's status; 0 when no answer came.
  long status() const { return status_; }
  // Why it failed (a refused address, a time-out, a size past the cap, "HTTP 404"); empty when ok.
  const std::string& error() const { return error_; }
  // The bytes as received (only when ok; a failed transfer keeps none).
  const std::string& body() const { return body_; }
  const std::string& url() const { return url_; }
  // Where the body came from after redirects.
  const std::string& finalUrl() const { return finalUrl_; }
  int redirects() const { return redirects_; }
  const HttpLimits& limits() const { return limits_; }
  // Stops the transfer; it ends as failed ("cancelled") at the next poll.
  void Cancel() { cancelRequested_ = true; }

  struct Transfer;  // what the network thread works on

 private:
  friend class HttpClient;
  std::string url_, finalUrl_, error_, body_;
  HttpLimits limits_;
  long status_ = 0;
  int redirects_ = 0;
  std::shared_ptr<Transfer> transfer_;
  bool done_ = false;
  bool cancelRequested_ = false;
};

// Why an address may not be fetched, or empty when it may: only https, or plain http to this machine
// (127.0.0.0/8, [::1], localhost), with a host and no user name or password in it.
std::string HttpUrlRefusal(const std::string& url);

// Every download of the game goes through one client on libcurl's multi interface. The transfers run
// on the client's network thread, so neither the network nor the bytes it brings (decompression,
// TLS, copying a picture) cost a frame anything; Poll(), once a frame at its start (the client is an
// engine system), only hands the finished answers to their requests. Start, Get and Poll are for the
// main thread.
class HttpClient : public EngineSystem {
 public:
  HttpClient();
  ~HttpClient() override;  // fails what is still running with "cancelled"
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client that Get() uses: the most recently created one still alive; null when none.
  static HttpClient* current();
  // A GET through the current client; without one it is done at once, failed with "no network".
  static std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits = {});

  std::shared_ptr<HttpRequest> Start(const std::string& url, const HttpLimits& limits = {});
  void Poll();
  size_t active() const;

  // Every request fails at once ("offline"): runs that must not depend on the network (recordings and
  // their replays) see the same answer on every machine.
  bool offline = false;

  void BeginFrame() override { Poll(); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  HttpClient* previous_ = nullptr;
};

}  // namespace engine
