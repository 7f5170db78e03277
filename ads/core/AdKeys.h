#pragma once
#include "engine/core/Store.h"

// The ad layer's keys in the saved-progress store. All are integers and read as 0 when never written;
// the ad layer reads and writes the store only through these.
namespace ads::adkeys {

struct AdKey {
  const char* name;
  int Get() const { return engine::Prefs::GetInt(name, 0); }
  bool Set(int v) const { return engine::Prefs::SetInt(name, v); }
};

inline constexpr AdKey Show_Ads{"Show_Ads"};              // 1 once armed; the app-open ad needs exactly 1
inline constexpr AdKey AdsEnabled{"AdsEnabled"};          // a stored 1 arms the ads at start
inline constexpr AdKey Miss_Second_Ad{"Miss_Second_Ad"};  // second arming step; stays 1 once set
inline constexpr AdKey LessAds{"LessAds"};                // P50: 1 = skip the next interstitial
inline constexpr AdKey IsRussia{"IsRussia"};              // region flag: 0 normal, 1 region rules
inline constexpr AdKey adspur{"adspur"};                  // non-zero: ads removed
inline constexpr AdKey ToggleAO{"ToggleAO"};              // test panel: app-open test id off
inline constexpr AdKey Banner{"Banner"};                  // test panel: 0 none, 1 top, 2 smart
inline constexpr AdKey ADSs{"ADSs"};                      // start counter of the promotion panel

}  // namespace ads::adkeys
