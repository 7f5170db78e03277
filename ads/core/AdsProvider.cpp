/*
 * Fetches a JSON file once, checks all of it, and only then writes it into the static ids of
 * AddIds and the settings in Adds. Start either begins the download coroutine or, with no address,
 * settles at once for the default preference. The coroutine waits for the request, passes the body
 * to Parse and hands the records to Apply, which runs AssignIds before updating Adds for each
 * record. finished_ becomes true at each exit, so code waiting on finished() is released after a
 * failure as well.
 */
#include "ads/core/AdsProvider.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "ads/core/AddIds.h"
#include "ads/core/Adds.h"
#include "ads/networks/AppLovinAdsManager.h"
#include "engine/core/Log.h"

using namespace engine;

namespace ads {

namespace {

using Field = std::optional<std::string> AdsProvider::AdIdsData::*;
struct Key {
  const char* name;
  Field field;
};
using D = AdsProvider::AdIdsData;
// Parse checks the types of these keys and parseIDs copies them, so a new entry gets both, but an
// id reaches AddIds only through a line of its own in AssignIds. JSON name and member may differ,
// as with Ads_Percentage and AdsPercentage.
const Key kKeys[] = {
    {"AdmobAOId", &D::AdmobAOId},
    {"AdmobBannerId", &D::AdmobBannerId},
    {"AdmobInterstitialId", &D::AdmobInterstitialId},
    {"AdmobNativeBannerId", &D::AdmobNativeBannerId},
    {"AdmobRVInt", &D::AdmobRVInt},
    {"AdmobRVId", &D::AdmobRVId},
    {"AdmobAppId", &D::AdmobAppId},
    {"AppLovinInterstitialId", &D::AppLovinInterstitialId},
    {"AppLovinRVId", &D::AppLovinRVId},
    {"ad_provider", &D::ad_provider},
    {"ad_miss_count", &D::ad_miss_count},
    {"Ads_Percentage", &D::AdsPercentage},
    {"Disable_Inhouse_Ads", &D::DisableInhouse},
    {"Disable_Ads", &D::DisableAds},
    {"AdmobAOIdStatic", &D::AdmobAOIdStatic},
    {"AdmobInterstitialIdStatic", &D::AdmobInterstitialIdStatic},
};

// An absent value keeps the current id, while a present but empty text overwrites it.
void Replace(std::string& target, const std::optional<std::string>& value) {
  if (value) target = *value;
}

}  // namespace

void AdsProvider::Start() {
  AdIdsJson = AddIds::JsonLink;
  if (AdIdsJson.empty()) {
    if (Adds* adds = Adds::Instance()) adds->SetPreference(AddIds::PrefKey);
    finished_ = true;
    return;
  }
  StartCoroutine(DownloadAdIdsFile());
}

Routine AdsProvider::DownloadAdIdsFile() {
  const char* section = KEY_ANDROID;
  std::shared_ptr<HttpRequest> answer = HttpClient::Get(AdIdsJson, limits);
  // The predicate copies the shared pointer, so it owns the request for as long as it is polled.
  auto answered = WaitUntil([answer] { return answer->isDone(); });
  co_await answered;
  // Looked up after the wait, because the instance may have changed while the download ran.
  Adds* adds = Adds::Instance();
  if (!answer->ok()) {
    if (adds) adds->SetPreference(AddIds::PrefKey);
    Log::Error("Error downloading JSON file: ", answer->error());
    finished_ = true;
    co_return;
  }
  std::vector<AdIdsData> records;
  std::string error;
  if (!Parse(answer->body(), AdIdsJson, section, &records, &error)) {
    // Treated as a failed download: nothing of the file is applied.
    if (adds) adds->SetPreference(AddIds::PrefKey);
    Log::Error("Error reading JSON file: ", error);
    finished_ = true;
    co_return;
  }
  Apply(records);
  finished_ = true;
}

void AdsProvider::Apply(const std::vector<AdIdsData>& records) {
  // Records apply in file order: if two give AdmobBannerId the second wins, and if the second
  // lacks it the first one's stays.
  for (const AdIdsData& record : records) {
    Log::Info(record.ad_miss_count.value_or(""));
    AssignIds(record);
    if (Adds* adds = Adds::Instance()) {
      adds->SetPreference(record.ad_provider);
      adds->SetAdsPercentage(record.AdsPercentage);
      adds->DisableInhouseAds(record.DisableInhouse);
    }
  }
}

AdsProvider::AdIdsData AdsProvider::parseIDs(const nlohmann::json& node) {
  AdIdsData data;
  if (!node.is_object()) return data;
  for (const Key& k : kKeys) {
    auto it = node.find(k.name);
    if (it != node.end() && it->is_string()) data.*k.field = it->get<std::string>();
  }
  return data;
}

void AdsProvider::AssignIds(const AdIdsData& data) {
  Replace(AddIds::AdmobAOId, data.AdmobAOId);
  Replace(AddIds::AdmobBannerId, data.AdmobBannerId);
  Replace(AddIds::AdmobInterstitialId, data.AdmobInterstitialId);
  Replace(AddIds::AdmobNativeBannerId, data.AdmobNativeBannerId);
  Replace(AddIds::AdmobRVInt, data.AdmobRVInt);
  Replace(AddIds::AdmobRVId, data.AdmobRVId);
  Replace(AddIds::AdmobAppId, data.AdmobAppId);
  Replace(AddIds::AppLovinInterstitialId, data.AppLovinInterstitialId);
  Replace(AddIds::AppLovinRVId, data.AppLovinRVId);
  // Unlike the ids, the count does not survive an absent key: missing or malformed text sets it to
  // 0.
  AddIds::AdsMissCount = MissCount(data.ad_miss_count).value_or(0);
  Replace(AddIds::AdmobAOIdStatic, data.AdmobAOIdStatic);
  Replace(AddIds::AdmobInterstitialIdStatic, data.AdmobInterstitialIdStatic);
  // Must follow the replacements, so the new ids are in place when the adapter loads.
  if (AppLovinAdsManager* applovin = AppLovinAdsManager::Instance()) applovin->LoadAds();
}

std::optional<int> AdsProvider::MissCount(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  const char* first = text->data();
  const char* last = first + text->size();
  if (*first == '+') ++first;  // from_chars takes '-' only
  if (first == last || (*first == '-' && first + 1 == last)) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // Both tests are needed: "12x" parses as 12 but stops before the end, and "2147483648" is
  // consumed whole yet is out of range.
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

bool AdsProvider::Parse(std::string_view text, const std::string& source, const char* section,
                        std::vector<AdIdsData>* out, std::string* error) {
  nlohmann::json root = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) {
    *error = source + ": not a JSON object";
    return false;
  }
  auto it = root.find(section);
  if (it == root.end()) {
    *error = source + ": /" + section + ": missing";
    return false;
  }
  if (!it->is_array()) {
    *error = source + ": /" + section + ": not an array";
    return false;
  }
  // Filled locally and moved to the caller at the end, so a bad third element cannot leave two
  // good ones behind in out.
  std::vector<AdIdsData> records;
  for (size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& element = (*it)[i];
    const std::string place = source + ": /" + section + "/" + std::to_string(i);
    if (!element.is_object()) {
      *error = place + ": not an object";
      return false;
    }
    for (const Key& k : kKeys) {
      auto v = element.find(k.name);
      // Null passes here and parseIDs then leaves the field absent; a number such as 5 refuses the
      // whole file.
      if (v != element.end() && !v->is_string() && !v->is_null()) {
        *error = place + "/" + k.name + ": not a text";
        return false;
      }
    }
    records.push_back(parseIDs(element));
  }
  *out = std::move(records);
  return true;
}

}  // namespace ads
