// Region detection's two answers: any bytes as the IP echo (which becomes part of an address only when it
// is exactly an IP address, and then escaped) and as the geolocation answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ads/services/GetRegion.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (std::optional<std::string> ip = ads::GetRegion::AddressOf(text)) {
    if (*ip != text) fuzz::Broken("an address that is not the whole answer");
    const std::string path = ads::GetRegion::EscapeForPath(*ip);
    for (char c : path)
      if (c == '/' || c == '?' || c == '#' || c == '\r' || c == '\n' || c == '\0' || c == ' ')
        fuzz::Broken("an escaped address that can change the request");
  }
  for (char c : ads::GetRegion::EscapeForPath(text))
    if (c == '/' || c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x21 ||
        static_cast<unsigned char>(c) > 0x7e)
      fuzz::Broken("an escaped text with a character outside a path segment");
  if (std::optional<ads::IpApiData> geo = ads::IpApiData::CreateFromJSON(text))
    fuzz::Accepted(geo->country_name.value_or("(no country)"));
  return 0;
}
