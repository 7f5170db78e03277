/*
 * Turns the enabling and disabling of scene objects into calls on the ad façade, the Admob manager
 * and the in-house placements. The panel and screen components also pass state to
 * NativeAdsManager, through its two watch flags and its banner permission, so the order of flag
 * changes and show calls matters. The remaining components slow game time, keep a promotional item
 * out of a scroll list until its window shows, and count scene starts.
 */
#include "ads/core/VisibilityControllers.h"

#include "ads/core/AdKeys.h"
#include "ads/core/Adds.h"
#include "ads/core/AddsCalling.h"
#include "ads/core/IH_AdsManager.h"
#include "ads/core/NativeAdsManager.h"
#include "ads/crosspromo/CrossPromoDescriptor.h"
#include "ads/networks/AdmobAdsManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace ads {

namespace {

// Ads are removed; without a façade there is nothing to show either.
bool AdsRemoved() {
  AddsCalling* facade = AddsCalling::Instance();
  return !facade || facade->NoAdsPurchased();
}

// A missing Adds counts as having a banner type, so callers then skip their smart or adaptive
// banner step.
bool NoBannerType() {
  Adds* adds = Adds::Instance();
  return adds && adds->Banner == Adds::BannerType::None;
}

// The member pointer picks the placement at the call site; a missing registry or an unwired slot
// makes this a no-op.
void HidePlacement(Ref<CrossPromoController> IH_AdsManager::*placement) {
  if (IH_AdsManager* registry = IH_AdsManager::Instance())
    if (CrossPromoController* c = (registry->*placement).get()) c->HideInhouseAd();
}

void ShowPlacement(Ref<CrossPromoController> IH_AdsManager::*placement) {
  if (IH_AdsManager* registry = IH_AdsManager::Instance())
    if (CrossPromoController* c = (registry->*placement).get()) c->ShowAd();
}

}  // namespace

void NativeAdsController::OnEnable() {
  if (AdsRemoved()) return;
  if (NativeAdsManager* permission = NativeAdsManager::Instance()) {
    // A panel reopened within the watch time would otherwise have its own native window hidden by
    // the next NativeAdsManager::Update.
    permission->CheckBanner = false;
    permission->CheckNative = false;
  }
  if (AdmobAdsManager* admob = AdmobAdsManager::Instance()) admob->HideBanner();
  HidePlacement(&IH_AdsManager::TopBanner);
  HidePlacement(&IH_AdsManager::SmartBanner);
  // AdsRemoved() returned false above, so the façade exists here.
  AddsCalling::Instance()->ShowNativeAd();
  if (NoBannerType()) ShowPlacement(&IH_AdsManager::SmartBanner);
}

void NativeAdsController::OnDisable() {
  if (AdsRemoved()) return;
  NativeAdsManager* permission = NativeAdsManager::Instance();
  if (permission) {
    permission->CheckBanner = true;
    permission->CheckNative = true;
  }
  AddsCalling::Instance()->ShowBanner();
  HidePlacement(&IH_AdsManager::Native);
  if (AdmobAdsManager* admob = AdmobAdsManager::Instance()) admob->HideNativeBanner();
  if (NoBannerType()) HidePlacement(&IH_AdsManager::SmartBanner);
  // Puts the time limit on the flags raised above; without it they would wait for the next window,
  // however late, and hide that one.
  if (permission) permission->Reset();
}

void HideBanner::OnEnable() {
  if (NativeAdsManager* permission = NativeAdsManager::Instance()) permission->CanShowBanner = false;
  if (AdmobAdsManager* admob = AdmobAdsManager::Instance()) admob->HideBanner();
  HidePlacement(&IH_AdsManager::TopBanner);
  HidePlacement(&IH_AdsManager::SmartBanner);
}

void HideBanner::OnDisable() {
  // Permission must be back before the façade is asked for the banner it governs.
  if (NativeAdsManager* permission = NativeAdsManager::Instance()) permission->CanShowBanner = true;
  if (AddsCalling* facade = AddsCalling::Instance()) facade->ShowBanner();
}

void TimelineAdsController::OnEnable() {
  if (AdsRemoved() || !NoBannerType()) return;
  if (AdmobAdsManager* admob = AdmobAdsManager::Instance()) admob->RequestAdaptiveBanner();
}

void TimelineAdsController::OnDisable() {
  if (AdsRemoved() || !NoBannerType()) return;
  if (AdmobAdsManager* admob = AdmobAdsManager::Instance()) admob->HideBanner();
}

void PauseOnShow::PauseApp(bool state) {
  if (state) {
    AudioListener::SetPause(true);
    // With a scale of 0.5, the first pause stores 0.5, a repeated one leaves it alone, and
    // resuming restores 0.5.
    if (!paused_) currentTimeScale = Time::timeScale();
    paused_ = true;
    Time::SetTimeScale(0.0001f);
  } else {
    AudioListener::SetPause(false);
    paused_ = false;
    Time::SetTimeScale(currentTimeScale);
  }
}

void PauseOnShow::OnDisable() { PauseApp(false); }

void LevelsAdsHandler::Awake() {
  if (AdsRemoved()) {
    Destroy(gameObject());
    return;
  }
  // The scroll rect and the sibling index must be read before the item is detached, since both
  // depend on its parent.
  m_ScrollRect = GetComponentInParent<ScrollRect>();
  m_ScrollViewAdd = GetComponent<CrossPromoController>();
  // A window left active in the scene would end WaitForGame's wait at once.
  if (CrossPromoController* promo = m_ScrollViewAdd.get())
    if (GameObject* window = promo->PromoWindow.get()) window->SetActive(false);
  c = transform()->GetSiblingIndex();
  transform()->SetParent(nullptr, false);
  StartCoroutine(WaitForGame());
}

// Looks once per frame; a missing controller or window counts as not shown, so the item stays out
// of the list.
Routine LevelsAdsHandler::WaitForGame() {
  for (;;) {
    CrossPromoController* promo = m_ScrollViewAdd.get();
    GameObject* window = promo ? promo->PromoWindow.get() : nullptr;
    if (window && window->activeInHierarchy()) break;
    co_await NextFrame();
  }
  // Back into the list only when there is a list to go back to.
  ScrollRect* scroll = m_ScrollRect.get();
  RectTransform* content = scroll ? scroll->content.get() : nullptr;
  if (!content) co_return;
  // Parent first: the saved index only has meaning among the content's children.
  transform()->SetParent(content->transform(), false);
  transform()->SetSiblingIndex(c);
  transform()->SetLocalScale(Vector3::one());
}

void ADSB::Start() {
  // From a stored 0, one start saves 1 and shows nothing; the next reaches 2, saves 0 and
  // activates the child.
  int starts = adkeys::ADSs.Get() + 1;
  adkeys::ADSs.Set(starts);
  if (starts > 1) {
    adkeys::ADSs.Set(0);
    if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(true);
  }
}

void ADSB::LinkClick() {
  // An https page of the configured store host, and only for a package identifier: the setting never
  // becomes a scheme or a query of its own.
  if (!IsPackageId(PromotedId)) {
    Log::Error("ADSB: \"", PromotedId, "\" is no package identifier");
    return;
  }
  Application::OpenURL(AddsCalling::StorePage(PromotedId));
}

void ADSB::CloseAds() {
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(false);
}

}  // namespace ads
