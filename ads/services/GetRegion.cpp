/*
 * Detects the country in two chained web requests: the first yields the public address, which is
 * checked and escaped into the second's path, and the second's JSON yields the country name. The
 * routine waits on each request without blocking, and every way out of it sets finished_, so that
 * flag means done, not successful.
 */
#include "ads/services/GetRegion.h"

#include <arpa/inet.h>
#include <nlohmann/json.hpp>

#include "ads/core/AdKeys.h"
#include "ads/core/AddIds.h"
#include "engine/core/Log.h"

using namespace engine;

namespace ads {

std::optional<IpApiData> IpApiData::CreateFromJSON(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, tested below.
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  IpApiData data;
  auto it = j.find("country_name");
  if (it != j.end() && it->is_string()) data.country_name = it->get<std::string>();
  return data;
}

std::optional<std::string> GetRegion::AddressOf(std::string_view body) {
  // inet_pton reads up to a NUL, so a body with one inside is no address.
  if (body.empty() || body.size() > 64 || body.find('\0') != std::string_view::npos) return std::nullopt;
  // inet_pton needs a terminated string, which a view does not promise.
  const std::string text(body);
  // Sixteen bytes hold an IPv6 address; IPv4 uses four.
  unsigned char bytes[16];
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1)
    return text;
  return std::nullopt;
}

std::string GetRegion::EscapeForPath(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum must not get a negative value and the shift below must index 0 to
  // 15.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High digit first: ':' is 0x3A and becomes "%3A".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void GetRegion::Start() { StartCoroutine(Detect()); }

Routine GetRegion::Detect() {
  auto settle = WaitForSecondsRealtime(2.0f);
  co_await settle;
  std::shared_ptr<HttpRequest> echo = HttpClient::Get(AddIds::IpEchoLink, echoLimits);
  // The lambda shares ownership, so the request outlives the wait.
  auto echoed = WaitUntil([echo] { return echo->isDone(); });
  co_await echoed;
  if (!echo->ok()) {
    Log::Error("Failed to get IP address");
    finished_ = true;
    co_return;
  }
  std::optional<std::string> ip = AddressOf(echo->body());
  if (!ip) {
    Log::Error("Failed to get country data");
    finished_ = true;
    co_return;
  }
  std::shared_ptr<HttpRequest> geo =
      HttpClient::Get(AddIds::GeoLink + EscapeForPath(*ip) + "/json/", geoLimits);
  auto located = WaitUntil([geo] { return geo->isDone(); });
  co_await located;
  if (!geo->ok()) {
    Log::Error("Failed to get country data");
    finished_ = true;
    co_return;
  }
  std::optional<IpApiData> data = IpApiData::CreateFromJSON(geo->body());
  if (!data) {
    Log::Error("Failed to read country data: not a JSON object");
    finished_ = true;
    co_return;
  }
  // An object without a country name also stores 0.
  adkeys::IsRussia.Set(data->country_name && *data->country_name == "Russia" ? 1 : 0);
  finished_ = true;
}

}  // namespace ads
