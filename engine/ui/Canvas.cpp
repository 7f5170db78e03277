/*
 * Takes the scale from a CanvasScaler on the same object, or 1 without one.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/CanvasScaler.h"

namespace engine {

float Canvas::scaleFactor() const {
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  return s ? s->Effective() : 1.0f;
}

}  // namespace engine
