#include "ads/AdsRegistration.h"

#include "engine/core/Registry.h"

namespace ads {

void RegisterAdsTypes() {}

}  // namespace ads
