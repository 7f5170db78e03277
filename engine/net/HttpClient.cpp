/*
 * Fetches web addresses on one network thread and hands the answers to the main thread. Start
 * checks the address and queues a transfer; Run drives the queued transfers through one curl multi
 * handle; Finish follows a redirect or puts the transfer on the finished list; Poll moves the
 * answer into the request. A queued request is completed by Poll or by the client's destructor, so
 * Poll must be called regularly. The mutex guards the incoming and finished lists and the stop
 * flag. Apart from its atomic fields, a queued transfer belongs to the network thread until it is
 * handed back.
 */
#include "engine/net/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace engine {

namespace {

HttpClient* g_current = nullptr;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct UrlParts {
  std::string scheme, host, port;
  bool hasCredentials = false;
};

// Parsed by libcurl itself, so the address checked is the address fetched.
bool ParseUrl(const std::string& url, UrlParts* out) {
  CURLU* h = curl_url();
  if (!h) return false;
  bool ok = curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  auto part = [&](CURLUPart which, std::string* into, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(h, which, &value, flags) != CURLUE_OK) return false;
    *into = value;
    curl_free(value);
    return true;
  };
  if (ok)
    ok = part(CURLUPART_SCHEME, &out->scheme) && part(CURLUPART_HOST, &out->host) &&
         part(CURLUPART_PORT, &out->port, CURLU_DEFAULT_PORT);
  std::string ignored;
  if (ok) out->hasCredentials = part(CURLUPART_USER, &ignored) || part(CURLUPART_PASSWORD, &ignored);
  curl_url_cleanup(h);
  out->scheme = Lower(out->scheme);
  out->host = Lower(out->host);
  return ok;
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr v4{};
  // s_addr is in network order; after ntohl the first number of the address is the top byte, so
  // 0x7F000001 >> 24 is 127 and the whole 127 block counts as this machine.
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace

// Start asks this for the first address and Finish for each redirect, so both obey the same rules.
// Credentials are tested before the scheme, so they are refused over https too.
std::string HttpUrlRefusal(const std::string& url) {
  UrlParts p;
  if (url.empty()) return "no address";
  if (url.find_first_of(" \t\r\n") != std::string::npos || !ParseUrl(url, &p) || p.host.empty())
    return "\"" + url + "\" is not a web address";
  if (p.hasCredentials) return "\"" + url + "\" carries a user name or password";
  if (p.scheme == "https") return "";
  if (p.scheme == "http" && IsLoopback(p.host)) return "";
  if (p.scheme == "http") return "\"" + url + "\" is plain http to another machine (only https is fetched)";
  return "\"" + url + "\" is neither https nor http to this machine";
}

// One request as the network thread sees it. The thread alone touches the answer fields until it
// marks the transfer finished, under the client's lock; the main thread reads them only after that.
struct HttpRequest::Transfer {
  std::string url;
  HttpLimits limits;
  // These three are atomic because both threads use them while the transfer runs; expected is -1
  // as long as no length is known.
  std::atomic<bool> cancel{false};
  std::atomic<int64_t> received{0}, expected{-1};
  // The answer.
  long status = 0;
  int redirects = 0;
  std::string finalUrl, error, body;
  // The network thread's own.
  CURL* easy = nullptr;
  curl_slist* resolve = nullptr;
  std::chrono::steady_clock::time_point started;
  bool overCap = false;
  char errorText[CURL_ERROR_SIZE] = {};
};

float HttpRequest::progress() const {
  if (done_) return 1.0f;
  if (!transfer_) return 0.0f;
  int64_t expected = transfer_->expected, received = transfer_->received;
  if (expected <= 0) return 0.0f;
  // 500 of 1000 bytes gives 0.5; the cap at 0.99 leaves 1 to mean that the request is done.
  return std::min(0.99f, static_cast<float>(received) / static_cast<float>(expected));
}

struct HttpClient::Impl {
  using Transfer = HttpRequest::Transfer;
  CURLM* multi = nullptr;
  std::thread thread;
  std::mutex mutex;
  std::vector<std::shared_ptr<Transfer>> incoming, finished;  // under the mutex
  bool stopping = false;                                      // under the mutex
  // Main thread: requests not yet done, with their transfers.
  std::vector<std::shared_ptr<HttpRequest>> pending;
  // Network thread: transfers under way.
  std::vector<std::shared_ptr<Transfer>> running;

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // The cap holds whatever the server declared: the transfer stops at the first byte past it.
    if (static_cast<int64_t>(t->body.size() + n) > t->limits.maxBytes) {
      // With a cap of 1000 and 900 bytes held, a chunk of 100 is kept and one of 200 is not.
      // Returning 0 for a chunk makes curl end the transfer with a write error, which Finish
      // reports as too large because of overCap.
      t->overCap = true;
      return 0;
    }
    t->body.append(data, n);
    t->received = static_cast<int64_t>(t->body.size());
    return n;
  }

  // Network thread: starts (or continues, after a redirect) a transfer; false when curl refuses it.
  bool Begin(const std::shared_ptr<Transfer>& t, const std::string& url) {
    t->easy = curl_easy_init();
    if (!t->easy) return false;
    const HttpLimits& l = t->limits;
    long elapsed = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t->started)
            .count());
    // The total limit spans all redirects, since started is set once: with 10000 ms allowed and
    // 4000 gone, this hop gets 6000. The floor of 1 matters because curl takes 0 as no limit.
    long remaining = std::max(1L, static_cast<long>(l.totalTimeoutMs) - elapsed);
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // each hop is checked here before it is taken
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, l.connectTimeoutMs)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, remaining);
    // Lets curl refuse an answer whose declared length is too large; OnBody holds the cap when no
    // length is declared.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.maxBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "OffroadTruck/1");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // "localhost" is this machine whatever the resolver says.
    UrlParts p;
    if (ParseUrl(url, &p) && p.host == "localhost") {
      t->resolve = curl_slist_append(nullptr, ("localhost:" + p.port + ":127.0.0.1").c_str());
      curl_easy_setopt(e, CURLOPT_RESOLVE, t->resolve);
    }
    t->finalUrl = url;
    // A redirect reuses the transfer, so what the previous hop left must go before the new one
    // runs.
    t->body.clear();
    t->received = 0;
    t->overCap = false;
    t->errorText[0] = 0;
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      Release(*t);
      return false;
    }
    running.push_back(t);
    return true;
  }

  void Release(Transfer& t) {
    if (t.easy) {
      // The easy handle must leave the multi handle before its cleanup, and the resolve list goes
      // last because the easy handle points to it.
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
    }
    if (t.resolve) curl_slist_free_all(t.resolve);
    t.easy = nullptr;
    t.resolve = nullptr;
  }

  // Network thread: the answer is complete (or failed); the main thread takes it at its next poll.
  void Hand(const std::shared_ptr<Transfer>& t, std::string error) {
    t->error = std::move(error);
    if (!t->error.empty()) {
      t->body.clear();
      t->body.shrink_to_fit();
    }
    // The answer is complete before the lock is taken, and the network thread leaves the transfer
    // alone after the push; the main thread may have it from then on.
    std::lock_guard lock(mutex);
    finished.push_back(t);
  }

  // Network thread: a transfer that ended, done or on to its redirect's address.
  void Finish(const std::shared_ptr<Transfer>& t, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    t->status = status;
    char* location = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    // Copied before Release, because curl frees the address along with the handle. The error text
    // is copied too, since Begin clears it for the next hop.
    std::string next = location ? location : "";
    std::string curlError = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
    Release(*t);
    const HttpLimits& l = t->limits;
    // The size test comes first: a transfer stopped by OnBody ends with a plain write error, whose
    // text would not name the cause.
    if (t->overCap || result == CURLE_FILESIZE_EXCEEDED) {
      Hand(t, "the answer is larger than " + std::to_string(l.maxBytes) + " bytes");
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
      Hand(t, "timed out (" + curlError + ")");
    } else if (result != CURLE_OK) {
      Hand(t, curlError);
    } else if (status >= 300 && status < 400 && !next.empty()) {
      std::string refusal = HttpUrlRefusal(next);
      // redirects counts the hops already taken, so with a limit of 5 the sixth redirect fails.
      if (t->redirects >= l.maxRedirects)
        Hand(t, "more than " + std::to_string(l.maxRedirects) + " redirects");
      else if (!refusal.empty())
        Hand(t, "redirect refused: " + refusal);
      else if (++t->redirects, !Begin(t, next))
        Hand(t, "cannot start a transfer");
    } else if (status < 200 || status >= 300) {
      Hand(t, "HTTP " + std::to_string(status));
    } else {
      Hand(t, "");
    }
  }

  // Each round takes in new transfers, lets curl work, handles those that ended, drops the
  // cancelled and then sleeps for at most 100 ms. Transfers are started outside the lock so that
  // the main thread is not held up by curl.
  void Run() {
    for (;;) {
      std::vector<std::shared_ptr<Transfer>> fresh;
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        fresh.swap(incoming);
      }
      for (auto& t : fresh)
        if (!Begin(t, t->url)) Hand(t, "cannot start a transfer");
      int still = 0;
      curl_multi_perform(multi, &still);
      for (auto& t : running)
        if (t->easy) {
          curl_off_t length = -1;
          curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
          t->expected = length;
        }
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Copied out first, because removing the handle in Finish invalidates msg.
        CURL* easy = msg->easy_handle;
        CURLcode result = msg->data.result;
        auto it = std::find_if(running.begin(), running.end(), [easy](auto& t) { return t->easy == easy; });
        if (it == running.end()) continue;
        std::shared_ptr<Transfer> t = std::move(*it);
        running.erase(it);
        Finish(t, result);  // a redirect puts its next hop back into `running`
      }
      // Cancelled by the main thread, which no longer waits for them.
      for (auto it = running.begin(); it != running.end();) {
        if ((*it)->cancel) {
          Release(**it);
          it = running.erase(it);
        } else {
          ++it;
        }
      }
      // Sleeps until a socket is ready, a time-out falls due or the main thread wakes it.
      curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    // The easy handles must be gone before the destructor cleans up the multi handle.
    for (auto& t : running) Release(*t);
    running.clear();
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
  // Without a multi handle there is no thread, and Start refuses requests at once. The bare
  // pointer stays good because the destructor joins the thread before impl_ goes.
  if (impl_->multi) impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
  previous_ = g_current;
  g_current = this;
}

HttpClient::~HttpClient() {
  if (impl_->thread.joinable()) {
    {
      std::lock_guard lock(impl_->mutex);
      impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->thread.join();
  }
  // No Poll will complete these any more, so it is done here; otherwise a caller that still holds
  // one would wait without end.
  for (auto& r : impl_->pending) {
    r->error_ = "cancelled";
    r->done_ = true;
  }
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
  if (g_current == this) g_current = previous_;
}

HttpClient* HttpClient::current() { return g_current; }

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpLimits& limits) {
  if (g_current) return g_current->Start(url, limits);
  auto r = std::make_shared<HttpRequest>();
  r->url_ = r->finalUrl_ = url;
  r->limits_ = limits;
  r->error_ = "no network";
  r->done_ = true;
  return r;
}

std::shared_ptr<HttpRequest> HttpClient::Start(const std::string& url, const HttpLimits& limits) {
  auto r = std::make_shared<HttpRequest>();
  r->url_ = r->finalUrl_ = url;
  r->limits_ = limits;
  std::string refusal = offline ? "offline" : HttpUrlRefusal(url);
  if (!refusal.empty() || !impl_->multi) {
    r->error_ = refusal.empty() ? "cannot start a transfer" : refusal;
    r->done_ = true;
    return r;
  }
  auto t = std::make_shared<HttpRequest::Transfer>();
  t->url = url;
  t->limits = limits;
  // The clock starts here, so time spent waiting in the queue counts towards the total limit.
  t->started = std::chrono::steady_clock::now();
  r->transfer_ = t;
  impl_->pending.push_back(r);
  {
    std::lock_guard lock(impl_->mutex);
    impl_->incoming.push_back(t);
  }
  curl_multi_wakeup(impl_->multi);
  return r;
}

void HttpClient::Poll() {
  std::vector<std::shared_ptr<HttpRequest::Transfer>> finished;
  {
    std::lock_guard lock(impl_->mutex);
    // Swapping keeps the lock short. Transfers whose request was cancelled earlier match nothing
    // below and are dropped with this list.
    finished.swap(impl_->finished);
  }
  bool cancelled = false;
  auto& pending = impl_->pending;
  for (auto it = pending.begin(); it != pending.end();) {
    HttpRequest& r = **it;
    auto done = std::find(finished.begin(), finished.end(), r.transfer_);
    // Cancelling wins over an answer that has arrived in the meantime.
    if (r.cancelRequested_) {
      r.transfer_->cancel = true;
      cancelled = true;
      r.error_ = "cancelled";
    } else if (done != finished.end()) {
      HttpRequest::Transfer& t = **done;
      r.status_ = t.status;
      r.redirects_ = t.redirects;
      r.finalUrl_ = t.finalUrl;
      r.error_ = std::move(t.error);
      r.body_ = std::move(t.body);
    } else {
      ++it;
      continue;
    }
    r.done_ = true;
    r.transfer_.reset();
    it = pending.erase(it);
  }
  if (cancelled) curl_multi_wakeup(impl_->multi);
}

size_t HttpClient::active() const { return impl_->pending.size(); }

}  // namespace engine
