// The cross-promotion descriptor: any bytes read as the downloaded list. Every entry kept has an Id that
// is safe in a file name and a store address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ads/crosspromo/CrossPromoDescriptor.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ads::CrossPromoDescriptor d;
  std::vector<std::string> skipped;
  std::string error;
  if (!ads::CrossPromoDescriptor::Parse(text, "promo.json", &d, &skipped, &error)) {
    fuzz::Refused(error);
    return 0;
  }
  if (d.Items.size() > ads::CrossPromoDescriptor::kMaxApps) fuzz::Broken("more entries than the cap");
  for (const ads::AppItem& item : d.Items) {
    if (!ads::IsPackageId(item.Id)) fuzz::Broken("an entry kept with an unsafe Id");
    if (item.Id.find('/') != std::string::npos || item.Id.find("..") != std::string::npos)
      fuzz::Broken("an Id that could leave its folder");
  }
  fuzz::Accepted(std::to_string(d.Items.size()) + " games");
  return 0;
}
