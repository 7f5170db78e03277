/*
 * Turns descriptor JSON into a bounded list of promoted games. A document of the wrong shape fails
 * as a whole, while a bad entry is noted in the skipped list and passed over.
 */
#include "ads/crosspromo/CrossPromoDescriptor.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace ads {

namespace {
const char* const kList = "AppsList-Android";

// Text from outside, made safe to quote in one log line.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 160)) {
    auto u = static_cast<unsigned char>(c);
    // Control bytes become '?', so a line break in the text cannot split the log line.
    out += u < 0x20 || u == 0x7f ? '?' : c;
  }
  return out;
}
}  // namespace

// "com.a_b.c" passes; "com..a", "1com.a" and "com.a." fail. The casts matter because the cctype
// functions are undefined for negative char values.
bool IsPackageId(std::string_view id) {
  if (id.empty() || id.size() > 128 || !std::isalpha(static_cast<unsigned char>(id.front())) ||
      id.back() == '.' || id.find("..") != std::string_view::npos)
    return false;
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
  return true;
}

bool CrossPromoDescriptor::Parse(std::string_view text, const std::string& source, CrossPromoDescriptor* out,
                                 std::vector<std::string>* skipped, std::string* error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    *error = source + ": not a JSON object";
    return false;
  }
  CrossPromoDescriptor d;
  auto list = j.find(kList);
  // An absent list is valid and gives zero apps; only one of another type is an error.
  if (list != j.end() && !list->is_array()) {
    *error = source + ": /" + kList + ": not a list";
    return false;
  }
  if (list != j.end()) {
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string where = source + ": /" + kList + "/" + std::to_string(i);
      // Counts accepted entries, so rejected ones use up no room.
      if (d.Items.size() == kMaxApps) {
        skipped->push_back(where + ": past the " + std::to_string(kMaxApps) +
                           " entries taken; the rest are left out");
        break;
      }
      const nlohmann::json& e = (*list)[i];
      if (!e.is_object()) {
        skipped->push_back(where + ": not an object");
        continue;
      }
      // A missing or non-string member reads as empty, which rejects the entry only for Id.
      auto member = [&e](const char* name) {
        auto it = e.find(name);
        return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
      };
      AppItem item{member("AppTitle"), member("IconUrl"), member("Id")};
      if (!IsPackageId(item.Id)) {
        skipped->push_back(where + "/Id: \"" + Printable(item.Id) + "\" is not a package identifier");
        continue;
      }
      d.Items.push_back(std::move(item));
    }
  }
  d.AppsCount = static_cast<int>(d.Items.size());
  *out = std::move(d);
  return true;
}

}  // namespace ads
