/*
 * Keeps the live ad preferences and starts the ad layer. Awake registers the instance, loads the
 * identifiers and measures memory; Start then launches a timed routine that arms the store keys
 * and asks the façade for a banner and later an app-open ad. The setters turn text into the enum
 * values that the rules and waterfalls read.
 */
#include "ads/core/Adds.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ads/core/AdRules.h"
#include "ads/core/AddIds.h"
#include "ads/core/AdsFacade.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace engine;

namespace ads {

namespace {
std::string Lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}
}  // namespace

void Adds::SetPreference(std::optional<std::string_view> AdProvider) {
  // No value becomes an empty name, which matches neither network and so takes the error branch.
  const std::string name = AdProvider ? Lowered(*AdProvider) : std::string();
  if (name == "max" || name == "applovin") {
    PrefKey = AdPrefKey::Max;
  } else if (name == "admob") {
    PrefKey = AdPrefKey::Admob;
  } else {
    Log::Error("NO AD PREF KEY FOUND");
  }
}

void Adds::SetAdsPercentage(std::optional<std::string_view> Percentage) {
  Ads = Percentage && *Percentage == "50" ? AdsPercentage::P50 : AdsPercentage::P100;
}

void Adds::DisableInhouseAds(std::optional<std::string_view> isActive) {
  DisableInhouse = isActive && Lowered(*isActive) == "yes" ? InhouseStatus::Yes : InhouseStatus::No;
}

// With _2GB the threshold is 2500, so a device reporting 2048 MB fails HaveMemory and one
// reporting 3000 passes.
int Adds::MemoryNeeded(Memory m) {
  switch (m) {
    case Memory::None: return 0;
    case Memory::_1GB: return 1500;
    case Memory::_2GB: return 2500;
    case Memory::_3GB: return 3500;
    case Memory::_4GB: return 4500;
  }
  return 0;
}

void Adds::GetMemory() {
  deviceMem = SystemInfo::systemMemorySize();
  deviceMemNeeded = MemoryNeeded(LowMemoryDevice);
}

void Adds::Awake() {
  RegisterInstance(this);
  AddIds::LoadDeploymentOnce();
  GetMemory();
}

void Adds::Start() {
  // Only the registered copy runs the start-up: a second one must not arm or ask for ads twice.
  if (Instance() == this) StartCoroutine(StartUp());
}

Routine Adds::StartUp() {
  Log::SetEnabled(false);
  Screen::sleepTimeout() = Screen::NeverSleep;
  DontDestroyOnLoad(gameObject());
  // Arming comes before the waits, so the keys are in place when the app-open ad is requested nine
  // seconds in.
  ArmAtStart();
  co_await WaitForSeconds(7.0f);
  // The façade is looked up after each wait, because it may have come or gone meanwhile.
  if (AdsFacade* f = AdsFacade::Live()) f->ShowBanner();
  co_await WaitForSeconds(2.0f);
  if (AdsFacade* f = AdsFacade::Live()) f->ShowAppOpenAd();
}

}  // namespace ads
