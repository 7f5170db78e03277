#include "engine/net/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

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
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace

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

float HttpRequest::progress() const {
  if (done_) return 1.0f;
  if (expectedBytes_ <= 0) return 0.0f;
  return std::min(0.99f, static_cast<float>(received_) / static_cast<float>(expectedBytes_));
}

struct HttpClient::Impl {
  struct Transfer {
    CURL* easy = nullptr;
    curl_slist* resolve = nullptr;
    std::shared_ptr<HttpRequest> request;
    std::chrono::steady_clock::time_point started;
    bool overCap = false;
    char errorText[CURL_ERROR_SIZE] = {};
  };
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    HttpRequest& r = *t->request;
    // The cap holds whatever the server declared: the transfer stops at the first byte past it.
    if (r.received_ + static_cast<int64_t>(n) > r.limits_.maxBytes) {
      t->overCap = true;
      return 0;
    }
    r.body_.append(data, n);
    r.received_ += static_cast<int64_t>(n);
    return n;
  }

  // Starts (or continues, after a redirect) the request's transfer; false when curl refuses it.
  bool Begin(const std::shared_ptr<HttpRequest>& request, const std::string& url,
             std::chrono::steady_clock::time_point started) {
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->started = started;
    t->easy = curl_easy_init();
    if (!t->easy) return false;
    const HttpLimits& l = request->limits_;
    long elapsed = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count());
    long remaining = std::max(1L, static_cast<long>(l.totalTimeoutMs) - elapsed);
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // each hop is checked here before it is taken
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, l.connectTimeoutMs)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, remaining);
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
    request->finalUrl_ = url;
    request->body_.clear();
    request->received_ = 0;
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      Release(*t);
      return false;
    }
    transfers.push_back(std::move(t));
    return true;
  }

  void Release(Transfer& t) {
    if (t.easy) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
    }
    if (t.resolve) curl_slist_free_all(t.resolve);
    t.easy = nullptr;
    t.resolve = nullptr;
  }

  static void Fail(HttpRequest& r, std::string error) {
    r.error_ = std::move(error);
    r.body_.clear();
    r.body_.shrink_to_fit();
    r.done_ = true;
  }

  // A finished transfer: done, or on to its redirect's address.
  void Finish(std::unique_ptr<Transfer> t, CURLcode result) {
    HttpRequest& r = *t->request;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status_ = status;
    char* location = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    std::string next = location ? location : "";
    std::string curlError = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
    Release(*t);
    if (t->overCap || result == CURLE_FILESIZE_EXCEEDED) {
      Fail(r, "the answer is larger than " + std::to_string(r.limits_.maxBytes) + " bytes");
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
      Fail(r, "timed out (" + curlError + ")");
    } else if (result != CURLE_OK) {
      Fail(r, curlError);
    } else if (status >= 300 && status < 400 && !next.empty()) {
      if (r.redirects_ >= r.limits_.maxRedirects) {
        Fail(r, "more than " + std::to_string(r.limits_.maxRedirects) + " redirects");
        return;
      }
      std::string refusal = HttpUrlRefusal(next);
      if (!refusal.empty()) {
        Fail(r, "redirect refused: " + refusal);
        return;
      }
      ++r.redirects_;
      if (!Begin(t->request, next, t->started)) Fail(r, "cannot start a transfer");
    } else if (status < 200 || status >= 300) {
      Fail(r, "HTTP " + std::to_string(status));
    } else {
      r.done_ = true;
    }
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
  previous_ = g_current;
  g_current = this;
}

HttpClient::~HttpClient() {
  for (auto& t : impl_->transfers) {
    impl_->Release(*t);
    Impl::Fail(*t->request, "cancelled");
  }
  impl_->transfers.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
  if (g_current == this) g_current = previous_;
}

HttpClient* HttpClient::current() { return g_current; }

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpLimits& limits) {
  if (g_current) return g_current->Start(url, limits);
  auto r = std::make_shared<HttpRequest>();
  r->url_ = r->finalUrl_ = url;
  r->limits_ = limits;
  Impl::Fail(*r, "no network");
  return r;
}

std::shared_ptr<HttpRequest> HttpClient::Start(const std::string& url, const HttpLimits& limits) {
  auto r = std::make_shared<HttpRequest>();
  r->url_ = r->finalUrl_ = url;
  r->limits_ = limits;
  std::string refusal = HttpUrlRefusal(url);
  if (!refusal.empty())
    Impl::Fail(*r, refusal);
  else if (!impl_->multi || !impl_->Begin(r, url, std::chrono::steady_clock::now()))
    Impl::Fail(*r, "cannot start a transfer");
  return r;
}

void HttpClient::Poll() {
  if (!impl_->multi) return;
  auto& transfers = impl_->transfers;
  for (auto it = transfers.begin(); it != transfers.end();) {
    if ((*it)->request->cancelRequested_) {
      impl_->Release(**it);
      Impl::Fail(*(*it)->request, "cancelled");
      it = transfers.erase(it);
    } else {
      ++it;
    }
  }
  if (transfers.empty()) return;
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  for (auto& t : transfers) {
    curl_off_t length = -1;
    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t->request->expectedBytes_ = length;
  }
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    CURLcode result = msg->data.result;
    auto it = std::find_if(transfers.begin(), transfers.end(), [easy](auto& t) { return t->easy == easy; });
    if (it == transfers.end()) continue;
    std::unique_ptr<Impl::Transfer> t = std::move(*it);
    transfers.erase(it);
    impl_->Finish(std::move(t), result);  // a redirect appends its next hop to `transfers`
  }
}

size_t HttpClient::active() const { return impl_->transfers.size(); }

}  // namespace engine
