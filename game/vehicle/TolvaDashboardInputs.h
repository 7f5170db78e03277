#pragma once
#include "engine/core/Engine.h"

// What the built-in dashboard shows, filled by the vehicle controller.
class TolvaDashboardInputs : public engine::Component {
 public:
  float RPM = 0;
  float KMH = 0;
  float Gear = 0;

  static void Describe(engine::TypeBuilder<TolvaDashboardInputs>& t) { ENGINE_FIELDS(t, RPM, KMH, Gear); }
};
