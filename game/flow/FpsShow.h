#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

// Frame-rate display, smoothed.
class FpsShow : public engine::Component {
 public:
  float deltaTime = 0;
  engine::Ref<engine::Text> mytext;
  float msec = 0;
  float fps = 0;

  void Update() override;
  static void Describe(engine::TypeBuilder<FpsShow>& t) { ENGINE_FIELDS(t, deltaTime, mytext); }
};

// One decimal digit, the integer part in full, no leading zero below 1: 59.66 → "59.7", 0.25 → ".3".
std::string FormatOneDecimal(float value);
