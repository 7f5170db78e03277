#pragma once
#include "engine/core/Component.h"

namespace engine {

// Scales every element of its canvas by one factor.
class CanvasScaler : public Component {
 public:
  float scaleFactor = 1.0f;
  static void Describe(TypeBuilder<CanvasScaler>& t) { ENGINE_FIELDS(t, scaleFactor); }
};

}  // namespace engine
