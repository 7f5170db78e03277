/*
 * Start launches a routine that, after its short wait, activates NativeAds if it is set.
 */
#include "ads/networks/AdmobNativeAds.h"

using namespace engine;

namespace ads {

void AdmobNativeAds::Start() { StartCoroutine(Reveal()); }

Routine AdmobNativeAds::Reveal() {
  co_await WaitForSeconds(0.1f);
  if (NativeAds) NativeAds->SetActive(true);
}

}  // namespace ads
