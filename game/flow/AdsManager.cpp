/*
 * Forwards menu and level requests to the ad layer and turns its exceptions into log warnings. The
 * facade calls go through Guarded; Analytics uses another service and has its own silent guard.
 */
#include "game/flow/AdsManager.h"

#include <exception>

#include "ads/core/AddsCalling.h"
#include "ads/services/DOAnalytics.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Runs `call` on the facade, or does nothing when there is none; `what` only names the request in
// the log.
template <typename F>
void Guarded(const char* what, F call) {
  try {
    if (ads::AddsCalling* facade = ads::AddsCalling::Instance()) call(*facade);
  } catch (const std::exception& e) {
    Log::Warning("AdsManager.", what, ": ", e.what());
  } catch (...) {
    Log::Warning("AdsManager.", what, " failed");
  }
}

}  // namespace

void AdsManager::Interstitial_Ad() {
  Guarded("Interstitial_Ad", [](ads::AddsCalling& a) { a.ShowAds(); });
}
void AdsManager::Rewarded_Ad() {
  Guarded("Rewarded_Ad", [](ads::AddsCalling& a) { a.ShowRewardedAds(); });
}
void AdsManager::Analytics(const std::string& str) {
  try {
    if (ads::DOAnalytics* analytics = ads::DOAnalytics::Instance()) analytics->LogScreen(str);
  } catch (...) {
    // Screen logging never reaches the caller.
  }
}
void AdsManager::Rate_Us() {
  Guarded("Rate_Us", [](ads::AddsCalling& a) { a.ShowRating(); });
}
void AdsManager::MoreGames() {
  Guarded("MoreGames", [](ads::AddsCalling& a) { a.MoreGames(); });
}
