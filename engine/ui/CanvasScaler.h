#pragma once
#include "engine/core/Component.h"

namespace engine {

// Scales every element of its canvas by one factor.
class CanvasScaler : public Component {
 public:
  float scaleFactor = 1.0f;
};

}  // namespace engine
