#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/RegisteredInstance.h"
#include "engine/core/Routine.h"

namespace ads {

// The live ad preferences: banner type, interstitial frequency, preferred network, the in-house switch
// and the device-memory gate. Read by the façade and the adapters at the moment they decide. Starting
// it runs the ad layer's start-up routine.
class Adds : public engine::Component, public engine::RegisteredInstance<Adds> {
 public:
  enum class BannerType { TopBanner = 0, SmartBanner = 1, None = 2 };
  enum class AdsPercentage { P100 = 0, P50 = 1 };
  enum class AdPrefKey { Admob = 0, Max = 1 };
  enum class InhouseStatus { Yes = 0, No = 1 };
  enum class Memory { None = 0, _1GB = 1, _2GB = 2, _3GB = 3, _4GB = 4 };

  BannerType Banner = BannerType::None;
  AdsPercentage Ads = AdsPercentage::P100;
  AdPrefKey PrefKey = AdPrefKey::Max;
  InhouseStatus DisableInhouse = InhouseStatus::No;
  Memory LowMemoryDevice = Memory::None;
  int deviceMem = 0;        // MB, read at creation
  int deviceMemNeeded = 0;  // MB the network ads need, from LowMemoryDevice

  static Adds* Instance() { return RegisteredInstance<Adds>::Instance(); }

  // "max" or "applovin" -> Max, "admob" -> Admob (any case); anything else, or no value, keeps the
  // preference and logs "NO AD PREF KEY FOUND".
  void SetPreference(std::optional<std::string_view> AdProvider);
  // Exactly "50" -> P50; anything else, or no value -> P100.
  void SetAdsPercentage(std::optional<std::string_view> Percentage);
  // "yes" in any case -> Yes; anything else, or no value -> No.
  void DisableInhouseAds(std::optional<std::string_view> isActive);
  void GetMemory();
  bool HaveMemory() const { return deviceMem >= deviceMemNeeded; }
  static int MemoryNeeded(Memory m);

  void Awake() override;
  void Start() override;

  static void Describe(engine::TypeBuilder<Adds>& t) {
    ENGINE_ENUM(t, Banner,
                {{"TopBanner", BannerType::TopBanner},
                 {"SmartBanner", BannerType::SmartBanner},
                 {"None", BannerType::None}});
    ENGINE_ENUM(t, Ads, {{"P100", AdsPercentage::P100}, {"P50", AdsPercentage::P50}});
    ENGINE_ENUM(t, PrefKey, {{"Admob", AdPrefKey::Admob}, {"Max", AdPrefKey::Max}});
    ENGINE_ENUM(t, DisableInhouse, {{"Yes", InhouseStatus::Yes}, {"No", InhouseStatus::No}});
    ENGINE_ENUM(t, LowMemoryDevice,
                {{"None", Memory::None},
                 {"_1GB", Memory::_1GB},
                 {"_2GB", Memory::_2GB},
                 {"_3GB", Memory::_3GB},
                 {"_4GB", Memory::_4GB}});
  }

 private:
  engine::Routine StartUp();
};

}  // namespace ads
