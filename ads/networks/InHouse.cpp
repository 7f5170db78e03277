#include "ads/networks/InHouse.h"

namespace ads::inhouse {

void Show(Slot) {}
void Hide(Slot) {}
bool WindowActive(Slot) { return false; }
void HideEverywhere() {}
bool CanShowBanner() { return true; }

}  // namespace ads::inhouse
