/*
 * Prefers the screen rule when followScreen is set and a rule is installed; zero, negative or NaN
 * factors become 1.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/Application.h"

namespace engine {

float CanvasScaler::Effective() const {
  float s = scaleFactor;
  if (followScreen && screenRule)
    s = screenRule(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  return s > 0 ? s : 1.0f;
}

}  // namespace engine
