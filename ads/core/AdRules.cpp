/*
 * Decides from the stored keys and the live Adds settings whether an ad opportunity may go on.
 * ArmInterstitial both answers and advances the stored arming state, so it is called once per
 * opportunity, and CountInterstitialRun follows it after a pass. ArmAtStart prepares the same keys
 * for a new run.
 */
#include "ads/core/AdRules.h"

#include <string>

#include "ads/core/AdKeys.h"
#include "ads/core/AddIds.h"
#include "ads/core/Adds.h"
#include "ads/core/DecisionTrace.h"

namespace ads {

bool NoAdsPurchased() { return adkeys::adspur.Get() != 0; }

bool CanShowAd() { return adkeys::Show_Ads.Get() != 0; }

bool InhouseDisabled() {
  Adds* a = Adds::Instance();
  return a && a->DisableInhouse == Adds::InhouseStatus::Yes;
}

Region RegionFlag() {
  switch (adkeys::IsRussia.Get()) {
    case 0: return Region::Normal;
    case 1: return Region::RegionRules;
    default: return Region::Unknown;
  }
}

bool LowMemoryDevice() {
  Adds* a = Adds::Instance();
  return a && !a->HaveMemory();
}

namespace {
bool AtP50() {
  Adds* a = Adds::Instance();
  return a && a->Ads == Adds::AdsPercentage::P50;
}
}  // namespace

// With AdsMissCount 1 and an empty store, the first call writes both arming keys and skips, and
// the second passes. With 0, the first writes Show_Ads, the second writes Miss_Second_Ad, and the
// third is the first to pass.
Arming ArmInterstitial() {
  if (NoAdsPurchased()) return Arming::NoAds;
  if (adkeys::Show_Ads.Get() == 0) {
    adkeys::Show_Ads.Set(1);
    if (AddIds::AdsMissCount == 1) adkeys::Miss_Second_Ad.Set(1);
    return Arming::FirstSkipped;
  }
  if (AddIds::AdsMissCount == 0 && adkeys::Miss_Second_Ad.Get() == 0) {
    adkeys::Miss_Second_Ad.Set(1);
    return Arming::SecondSkipped;
  }
  if (AtP50() && adkeys::LessAds.Get() == 1) {
    adkeys::LessAds.Set(0);
    return Arming::P50Skipped;
  }
  return Arming::Pass;
}

const char* ArmingReason(Arming a) {
  switch (a) {
    case Arming::NoAds: return trace::reason::NoAds;
    case Arming::FirstSkipped: return trace::reason::NotArmed;
    case Arming::SecondSkipped: return trace::reason::SecondArming;
    case Arming::P50Skipped: return trace::reason::P50Skip;
    case Arming::Pass: return trace::reason::Ready;
  }
  return "";
}

// Reads the keys after ArmInterstitial has written them, so a first skip is logged with
// Show_Ads=1, not 0.
void RecordArming(const char* ad, Arming a) {
  if (a == Arming::Pass || !DecisionTrace::Listening()) return;
  DecisionTrace::Record(ad, trace::decision::Skipped, ArmingReason(a),
                        {{"Show_Ads", std::to_string(adkeys::Show_Ads.Get())},
                         {"Miss_Second_Ad", std::to_string(adkeys::Miss_Second_Ad.Get())},
                         {"LessAds", std::to_string(adkeys::LessAds.Get())},
                         {"AdsMissCount", std::to_string(AddIds::AdsMissCount)}});
}

void CountInterstitialRun() {
  if (AtP50()) adkeys::LessAds.Set(1);
}

void ArmAtStart() {
  if (adkeys::Show_Ads.Get() > 0 || adkeys::AdsEnabled.Get() == 1) {
    adkeys::Show_Ads.Set(1);
    adkeys::Miss_Second_Ad.Set(1);
  }
  adkeys::LessAds.Set(0);
}

// Stricter than CanShowAd, which accepts a non-zero Show_Ads.
bool AppOpenArmed() {
  return !NoAdsPurchased() && adkeys::Show_Ads.Get() == 1 && adkeys::Miss_Second_Ad.Get() == 1;
}

}  // namespace ads
