#include "ads/core/BannerSpace.h"

#include <algorithm>

#include "ads/core/IH_AdsManager.h"
#include "engine/core/Application.h"
#include "engine/platform/SimulatedPlatform.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace ads {

namespace {

// A strip counts when it touches the top edge (a pixel of slack for rounding).
constexpr float kSlack = 1.0f;

float InHouseBottom(const Ref<CrossPromoController>& placement) {
  CrossPromoController* c = placement.get();
  GameObject* window = c ? c->PromoWindow.get() : nullptr;
  if (!window || !window->activeInHierarchy()) return 0;
  ScreenRect r = LayoutOf(window).rect;  // origin bottom left
  float screenH = static_cast<float>(Screen::height());
  if (r.width <= 0 || r.y + r.height < screenH - kSlack) return 0;
  return screenH - r.y;
}

}  // namespace

float TopBannerBottom() {
  float bottom = 0;
  if (SimulatedPlatform* platform = SimulatedPlatform::current())
    for (const auto& ad : platform->visibleAds())  // origin top left
      if (!ad.fullScreen && ad.y <= kSlack) bottom = std::max(bottom, ad.y + ad.height);
  if (IH_AdsManager* registry = IH_AdsManager::Instance())
    bottom = std::max({bottom, InHouseBottom(registry->TopBanner), InHouseBottom(registry->SmartBanner)});
  return bottom;
}

}  // namespace ads
