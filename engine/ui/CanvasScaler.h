#pragma once
#include <functional>

#include "engine/core/Component.h"

namespace engine {

// Scales every element of its canvas by one factor: scaleFactor, or with followScreen the factor the
// installed screen rule gives for the screen's size at the moment of layout, so a resized window or a
// turned phone lays out afresh.
class CanvasScaler : public Component {
 public:
  float scaleFactor = 1.0f;
  bool followScreen = false;

  // Pixels per canvas unit for a screen of width × height pixels; the game installs its rule at start.
  static inline std::function<float(float width, float height)> screenRule;

  // The factor the canvas lays out with now.
  float Effective() const;

  static void Describe(TypeBuilder<CanvasScaler>& t) { ENGINE_FIELDS(t, scaleFactor, followScreen); }
};

}  // namespace engine
