#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/RegisteredInstance.h"

namespace ads {

// Screen logging: a screen's name, normalised into a safe event name, goes to the log.
class DOAnalytics : public engine::Component, public engine::RegisteredInstance<DOAnalytics> {
 public:
  static DOAnalytics* Instance() { return RegisteredInstance<DOAnalytics>::Instance(); }
  void Awake() override { RegisterInstance(this); }

  void LogScreen(const std::string& str);
  // Leading ".", digits and spaces dropped, spaces to "_", every run of other characters outside
  // [a-zA-Z0-9_] to one "_".
  static std::string Filter(std::string_view str);
  void InitCrashlytics() {}

  static void Describe(engine::TypeBuilder<DOAnalytics>&) {}
};

// Markers with no behaviour, kept so the scenes that carry them load.
class DOAdsMenuItem : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DOAdsMenuItem>&) {}
};
class GDPRScript : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<GDPRScript>&) {}
};

}  // namespace ads
