/*
 * While a watch flag is up, polls each frame for an in-house window that has come on screen, hides
 * it and drops that flag. A real-time timer drops both flags if none turns up.
 */
#include "ads/core/NativeAdsManager.h"

#include "ads/core/Adds.h"
#include "ads/core/IH_AdsManager.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace ads {

namespace {
bool OnScreen(CrossPromoController* placement) {
  return placement && placement->PromoWindow && placement->PromoWindow->activeInHierarchy();
}
}  // namespace

void NativeAdsManager::Update() {
  if (!CheckBanner && !CheckNative) return;
  IH_AdsManager* registry = IH_AdsManager::Instance();
  if (!registry) return;
  Adds* adds = Adds::Instance();
  if (CheckBanner && adds && adds->Banner == Adds::BannerType::None &&
      OnScreen(registry->SmartBanner.get())) {
    registry->SmartBanner->HideInhouseAd();
    CheckBanner = false;
  }
  if (CheckNative && OnScreen(registry->Native.get())) {
    registry->Native->HideInhouseAd();
    CheckNative = false;
  }
}

void NativeAdsManager::Reset() {
  // Ending the earlier timer first keeps it from cutting a newer watch short.
  if (co) StopCoroutine(co);
  co = StartCoroutine(Watch());
}

Routine NativeAdsManager::Watch() {
  co_await WaitForSecondsRealtime(5.0f);
  co = {};
  CheckBanner = false;
  CheckNative = false;
}

}  // namespace ads
