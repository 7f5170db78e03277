#include "ads/AdsRegistration.h"

#include "ads/core/Adds.h"
#include "ads/core/AddsCalling.h"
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
}

}  // namespace ads
