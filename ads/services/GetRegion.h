#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

namespace ads {

// The part of the geolocation answer that is read.
struct IpApiData {
  std::optional<std::string> country_name;

  // Maps a JSON object onto the record (other members ignored; a country_name that is no text reads as
  // absent). None when the text is no JSON object.
  static std::optional<IpApiData> CreateFromJSON(std::string_view text);
};

// Finds the player's country once per start from the public IP address (an IP-echo service, then a
// geolocation service addressed by that IP) and stores "IsRussia". Nothing is written on any failure.
//
// The echo's answer becomes part of the second address, so it is taken only when it is exactly an IPv4
// or IPv6 address, and then escaped for a path; anything else fails without a second request.
class GetRegion : public engine::Component {
 public:
  // Each answer is a few bytes; the services are asked for nothing larger.
  engine::HttpLimits echoLimits{5000, 10000, 256, 2};
  engine::HttpLimits geoLimits{5000, 10000, 64 * 1024, 2};

  void Start() override;

  // The address text when `body` is exactly one IPv4 (dotted quad) or IPv6 address; none otherwise.
  static std::optional<std::string> AddressOf(std::string_view body);
  // Percent-escapes everything but letters, digits and "-._~".
  static std::string EscapeForPath(std::string_view text);

  bool finished() const { return finished_; }

  static void Describe(engine::TypeBuilder<GetRegion>&) {}

 private:
  engine::Routine Detect();
  bool finished_ = false;
};

}  // namespace ads
