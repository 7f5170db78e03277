/*
 * Hands the ad layer's component types to the engine's component registry, one template call per
 * type. RegisterAdsTypes is the single entry point. It keeps no state and reads no settings, so
 * the work is just the list itself, and it has to run before a scene that names one of these types
 * is loaded or checked.
 */
#include "ads/AdsRegistration.h"

#include "ads/core/Adds.h"
#include "ads/core/AddsCalling.h"
#include "ads/core/AdsProvider.h"
#include "ads/core/DOAdsTest.h"
#include "ads/core/IH_AdsManager.h"
#include "ads/core/NativeAdsManager.h"
#include "ads/core/Singleton.h"
#include "ads/core/VisibilityControllers.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "ads/networks/AdmobAdsManager.h"
#include "ads/networks/AdmobNativeAds.h"
#include "ads/networks/AppLovinAdsManager.h"
#include "ads/services/AppTracking.h"
#include "ads/services/DOAnalytics.h"
#include "ads/services/GetRegion.h"
#include "ads/services/Notifications.h"
#include "engine/core/Component.h"

namespace ads {

// The list is kept by hand and nothing derives it from the includes, so a new component needs its
// header above and its own call here. Without the call the type compiles, but scene files cannot
// find it by name.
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
  RegisterComponent<AdsProvider>();
  RegisterComponent<NativeAdsController>();
  RegisterComponent<HideBanner>();
  RegisterComponent<TimelineAdsController>();
  RegisterComponent<PauseOnShow>();
  RegisterComponent<LevelsAdsHandler>();
  RegisterComponent<ADSB>();
  RegisterComponent<AppstoreHandler>();
  RegisterComponent<DOAdsTest>();
  RegisterComponent<DOAdsTestKey>();
  RegisterComponent<AppTracking>();
  RegisterComponent<GDPRScript>();
  RegisterComponent<GetRegion>();
  RegisterComponent<DOAnalytics>();
  RegisterComponent<DOAppNotifications>();
  RegisterComponent<NotificationController>();
  RegisterComponent<AppNotifications>();
  RegisterComponent<DOAdsMenuItem>();
}

}  // namespace ads
