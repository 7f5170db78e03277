#pragma once
#include <string>

// The game's short way to the ad façade. Every call is guarded: whatever fails inside the ad layer is
// swallowed here and never reaches the menu or level code that asked.
class AdsManager {
 public:
  static void Interstitial_Ad();
  static void Rewarded_Ad();
  // Screen-name logging belongs to the analytics service, which this build does not have yet.
  static void Analytics(const std::string& str);
  static void Rate_Us();
  static void MoreGames();
  // Nothing is garbage collected here and assets are freed with their last user, so there is nothing
  // left to release.
  static void Unload_Resources() {}
};
