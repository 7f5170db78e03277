#include "engine/ui/Canvas.h"

#include "engine/ui/CanvasScaler.h"

namespace engine {

float Canvas::scaleFactor() const {
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  return s && s->scaleFactor > 0 ? s->scaleFactor : 1.0f;
}

}  // namespace engine
