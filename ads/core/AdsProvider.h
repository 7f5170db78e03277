#pragma once
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

namespace ads {

// Downloads the remote ad configuration once at start and writes the running platform's section into
// AddIds and Adds. Without an address, or when the download or the file is bad, the compiled-in values
// stay and the preference falls back to AddIds::PrefKey.
class AdsProvider : public engine::Component {
 public:
  static constexpr const char* KEY_IOS = "iOS";
  static constexpr const char* KEY_ANDROID = "Android";

  std::string AdIdsJson;  // copied from AddIds::JsonLink at start

  // One element of the section. An absent (or null) key holds no value, which differs from "".
  struct AdIdsData {
    std::optional<std::string> AdmobAOId, AdmobBannerId, AdmobInterstitialId, AdmobNativeBannerId, AdmobRVInt,
        AdmobRVId, AdmobAppId, AppLovinInterstitialId, AppLovinRVId, ad_provider, ad_miss_count,
        AdsPercentage, DisableInhouse, DisableAds, AdmobAOIdStatic, AdmobInterstitialIdStatic;
  };

  // A configuration file is a few kilobytes; anything far larger is refused while it arrives.
  engine::HttpLimits limits{5000, 15000, 256 * 1024, 5};

  void Start() override;
  engine::Routine DownloadAdIdsFile();

  // Reads one element (an object; members that are no text read as absent here, Parse refuses them).
  static AdIdsData parseIDs(const nlohmann::json& node);
  // Writes one record into AddIds and asks the AppLovin adapter to reload.
  void AssignIds(const AdIdsData& data);

  // Reads a whole file: false, with `error` naming `source` and the place, when it is no JSON object,
  // its section is missing or no array, an element is no object, or a known key holds neither a text
  // nor null. Nothing is to be applied then.
  static bool Parse(std::string_view text, const std::string& source, const char* section,
                    std::vector<AdIdsData>* out, std::string* error);
  // A decimal integer in int range, the whole text (an optional sign, digits); anything else is none.
  static std::optional<int> MissCount(const std::optional<std::string>& text);

  // The download has finished (applied, refused or failed).
  bool finished() const { return finished_; }

  static void Describe(engine::TypeBuilder<AdsProvider>& t) { ENGINE_FIELDS(t, AdIdsJson); }

 private:
  void Apply(const std::vector<AdIdsData>& records);
  bool finished_ = false;
};

}  // namespace ads
