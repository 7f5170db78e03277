/*
 * Turns a slot into the cross-promotion controller registered for it and forwards show, hide and
 * visibility requests there. The registry is read on each call, so nothing here holds a controller
 * between calls.
 */
#include "ads/networks/InHouse.h"

#include "ads/core/IH_AdsManager.h"
#include "ads/core/NativeAdsManager.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace ads::inhouse {

namespace {
// Null means no registry, an empty placement or a value outside the enum; callers treat all three
// alike.
CrossPromoController* Placement(Slot slot) {
  IH_AdsManager* registry = IH_AdsManager::Instance();
  if (!registry) return nullptr;
  switch (slot) {
    case Slot::Big: return registry->Big.get();
    case Slot::Native: return registry->Native.get();
    case Slot::TopBanner: return registry->TopBanner.get();
    case Slot::SmartBanner: return registry->SmartBanner.get();
    case Slot::InHouseAd: return registry->InHouseAd.get();
  }
  return nullptr;
}
}  // namespace

void Show(Slot slot) {
  if (CrossPromoController* c = Placement(slot)) c->ShowAd();
}

void Hide(Slot slot) {
  if (CrossPromoController* c = Placement(slot)) c->HideInhouseAd();
}

bool WindowActive(Slot slot) {
  CrossPromoController* c = Placement(slot);
  // Tests the hierarchy, so a window under an inactive parent counts as not shown.
  return c && c->PromoWindow && c->PromoWindow->activeInHierarchy();
}

void HideEverywhere() {
  Engine* engine = Engine::currentOrNull();
  if (!engine) return;
  // Walks the scene roots instead of the registry, which also reaches controllers that fill no
  // slot.
  for (GameObject* root : engine->roots())
    for (CrossPromoController* c : root->GetComponentsInChildren<CrossPromoController>()) c->HideInhouseAd();
}

bool CanShowBanner() {
  NativeAdsManager* permission = NativeAdsManager::Instance();
  return !permission || permission->CanShowBanner;
}

}  // namespace ads::inhouse
