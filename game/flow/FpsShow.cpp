#include "game/flow/FpsShow.h"

#include <cmath>
#include <cstdio>

using namespace engine;

std::string FormatOneDecimal(float value) {
  // Halves round away from zero, as the display format does (0.25 shows as .3).
  double rounded = std::round(static_cast<double>(value) * 10.0) / 10.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", rounded);
  std::string s = buf;
  if (s.rfind("0.", 0) == 0) return s.substr(1);
  if (s.rfind("-0.", 0) == 0) return "-" + s.substr(2);
  return s;
}

void FpsShow::Update() {
  if (!mytext) {
    // Without a text element there is nothing to show, every frame: remove the display instead.
    Destroy(gameObject());
    return;
  }
  deltaTime += (Time::unscaledDeltaTime() - deltaTime) * 0.1f;
  fps = 1.0f / deltaTime;
  msec = deltaTime * 1000.0f;
  mytext->text = FormatOneDecimal(fps);
}
