#include "ads/AdsRegistration.h"

#include "ads/core/Adds.h"
#include "ads/core/IH_AdsManager.h"
#include "ads/core/NativeAdsManager.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "engine/core/Component.h"

namespace ads {

void RegisterAdsTypes() {
  using engine::RegisterComponent;
  RegisterComponent<Adds>();
  RegisterComponent<CrossPromoController>();
  RegisterComponent<IH_AdsManager>();
  RegisterComponent<NativeAdsManager>();
}

}  // namespace ads
