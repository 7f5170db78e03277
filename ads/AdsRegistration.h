#pragma once

namespace ads {

// Makes the ad layer's component types known by name to scene files and the scene checker.
void RegisterAdsTypes();

}  // namespace ads
