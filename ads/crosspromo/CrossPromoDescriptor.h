#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ads {

// One promoted game.
struct AppItem {
  std::string AppTitle;
  std::string IconUrl;  // address of its picture
  std::string Id;       // its Android package identifier; part of a cache file name and a store address
};

// The promoted games, parsed from {"AppsList-Android": [{"AppTitle", "IconUrl", "Id"}, ...], ...}.
struct CrossPromoDescriptor {
  int AppsCount = 0;
  int Version = 0;  // not filled
  std::vector<AppItem> Items;

  // At most this many entries are taken: each one costs a download.
  static constexpr size_t kMaxApps = 64;

  // A text that is no JSON object, or whose list is no array, is refused whole (`error` names `source`
  // and the place). An entry that is no object, or whose Id is no package identifier, is left out with a
  // line in `skipped`; a missing member reads as empty, and the other members are ignored.
  static bool Parse(std::string_view text, const std::string& source, CrossPromoDescriptor* out,
                    std::vector<std::string>* skipped, std::string* error);
};

// A package identifier's characters only (letters, digits, '_' and '.'), starting with a letter, no
// "..", no leading or trailing '.', at most 128 characters: safe in a file name and a query.
bool IsPackageId(std::string_view id);

}  // namespace ads
