#include "ads/AdsRegistration.h"

#include "ads/core/Adds.h"
#include "engine/core/Component.h"

namespace ads {

void RegisterAdsTypes() {
  using engine::RegisterComponent;
  RegisterComponent<Adds>();
}

}  // namespace ads
