#pragma once
#include "engine/core/Component.h"

namespace engine {

// Scales its element, evenly and at most to maxScale, so that its rectangle (sizeDelta) fits inside its
// parent's less the margins kept free (canvas units of the parent): a panel as large as the screen allows,
// from a wide phone held sideways to one held upright. Applied each frame after the frame's work.
class ScaleToFit : public Component {
 public:
  float maxScale = 1.0f;
  float top = 0, bottom = 0, sides = 0;

  void LateUpdate() override { Fit(); }
  void Fit();
  static void Describe(TypeBuilder<ScaleToFit>& t) { ENGINE_FIELDS(t, maxScale, top, bottom, sides); }
};

}  // namespace engine
