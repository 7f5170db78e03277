#pragma once

// The in-house side of the registries, as the adapters and the façade use it: the five placements and
// the banner permission. Each call does nothing while the registry or the placement is missing, so a
// scene without in-house windows still runs its network ads.
namespace ads::inhouse {

enum class Slot { Big, Native, TopBanner, SmartBanner, InHouseAd };

void Show(Slot slot);
void Hide(Slot slot);
// The placement's window is on the screen.
bool WindowActive(Slot slot);
// Hides every active in-house window of the loaded scenes (ads removed).
void HideEverywhere();
// NativeAdsManager.CanShowBanner; true while no registry says otherwise.
bool CanShowBanner();

}  // namespace ads::inhouse
