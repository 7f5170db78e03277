#pragma once

// The rules every ad request passes before a network is asked, read from the settings and the store at
// the moment of the request (nothing is cached). The façade's switch queries answer with these.
namespace ads {

// "adspur" set: no ads of any kind (rewarded ones excepted, which the façade decides).
bool NoAdsPurchased();
// "Show_Ads" set.
bool CanShowAd();
// Adds.DisableInhouse is Yes; false while no Adds is registered.
bool InhouseDisabled();

// "IsRussia": 0 normal rules, 1 region rules, anything else matches neither.
enum class Region { Normal, RegionRules, Unknown };
Region RegionFlag();

// Adds.deviceMem < Adds.deviceMemNeeded; false while no Adds is registered.
bool LowMemoryDevice();

// Where an interstitial opportunity stands after the no-ads, arming and frequency rules. Anything but
// Pass shows nothing.
enum class Arming {
  NoAds,          // ads removed
  FirstSkipped,   // first opportunity after a fresh install: "Show_Ads" written 1
  SecondSkipped,  // AdsMissCount 0: the second one writes "Miss_Second_Ad" 1
  P50Skipped,     // P50 and "LessAds" 1: cleared, this one is skipped
  Pass,           // go on to the network choice
};
// Applies the rules in their order, with their store writes.
Arming ArmInterstitial();
// The trace reason of a result that stops.
const char* ArmingReason(Arming a);
// The decision-trace line of a result that stops an opportunity (nothing for Pass): the reason with the
// keys it read and wrote, e.g. "ad=interstitial decision=skipped reason=not-armed Show_Ads=1 ...".
void RecordArming(const char* ad, Arming a);
// After the network choice of an opportunity that passed (whatever it showed): at P50, "LessAds" = 1,
// so the next one is skipped.
void CountInterstitialRun();

// The start-up routine's arming: a start after "Show_Ads" (or a stored "AdsEnabled" 1) arms both keys;
// every start clears "LessAds", so a run's first opportunity is never a P50 skip.
void ArmAtStart();
// The app-open ad needs both arming keys at exactly 1 (and ads not removed).
bool AppOpenArmed();

}  // namespace ads
