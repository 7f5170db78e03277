#include "ads/AdsRegistration.h"

#include "ads/core/Adds.h"
#include "ads/core/AddsCalling.h"
#include "ads/core/IH_AdsManager.h"
#include "ads/core/NativeAdsManager.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "ads/networks/AdmobAdsManager.h"
#include "ads/networks/AdmobNativeAds.h"
#include "ads/networks/AppLovinAdsManager.h"
#include "engine/core/Component.h"

namespace ads {

void RegisterAdsTypes() {
  using engine::RegisterComponent;
  RegisterComponent<Adds>();
  RegisterComponent<AddsCalling>();
  RegisterComponent<AdmobAdsManager>();
  RegisterComponent<AppLovinAdsManager>();
  RegisterComponent<AdmobNativeAds>();
  RegisterComponent<CrossPromoController>();
  RegisterComponent<IH_AdsManager>();
  RegisterComponent<NativeAdsManager>();
}

}  // namespace ads
