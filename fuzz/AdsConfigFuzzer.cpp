// The remote ad configuration: any bytes read as the downloaded file. A file is either refused whole with
// its place named, or every element of the section gives a record; no input may crash the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ads/core/AdsProvider.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ads::AdsProvider::AdIdsData> records;
  std::string error;
  if (!ads::AdsProvider::Parse(text, "remote.json", ads::AdsProvider::KEY_ANDROID, &records, &error)) {
    if (error.rfind("remote.json: ", 0) != 0) fuzz::Broken("a refusal that does not name the file");
    if (!records.empty()) fuzz::Broken("a refused file that still gave records");
    fuzz::Refused(error);
    return 0;
  }
  for (const auto& r : records) {
    std::optional<int> count = ads::AdsProvider::MissCount(r.ad_miss_count);
    if (count && r.ad_miss_count->empty()) fuzz::Broken("a miss count read from an empty text");
  }
  fuzz::Accepted(std::to_string(records.size()) + " elements");
  return 0;
}
