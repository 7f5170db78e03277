#pragma once
#include "engine/core/Engine.h"

// First run: writes the default settings and picks the quality level the device can carry.
class Quality : public engine::Component {
 public:
  float Value = 0;  // system plus graphics memory, MB

  void Start() override;
  static void Describe(engine::TypeBuilder<Quality>& t) { ENGINE_FIELDS(t, Value); }

  // Device class 0..3 from memory (MB) and processor count; the comparisons are strict.
  static int DeviceClass(float memoryMB, int processors);
  // The first run's settings, when "Quality" is absent: whichever scene starts first writes them (the
  // start-up scene, the menu, or a level's set-up), so a start straight into a level is a first start
  // too. A setting already in the store is the player's and stays. False when it was not a first run.
  static bool FirstRun();
};
