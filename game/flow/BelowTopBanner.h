#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Keeps a screen's title readable while a banner shows at the top of the screen: the element (a title
// band's heading) moves down to start just below the banner's strip and, where the room from there
// down to `bottom` (canvas units below the top of the screen) is less than its height, shrinks to fit,
// never below half its size (past that it reaches below `bottom`: a title stays one a player can read).
// Without a banner, or one that leaves it clear, it stands as the scene put it.
class BelowTopBanner : public engine::Component {
 public:
  float bottom = 160;
  float gap = 4;  // canvas units between the strip and the element

  void Awake() override;
  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<BelowTopBanner>& t) { ENGINE_FIELDS(t, bottom, gap); }

 private:
  engine::Vector3 position_, scale_;  // as the scene put it
  // What the placement was worked out for: it is redone only when the banner or the screen changes.
  bool placed_ = false;
  float banner_ = 0;
  int width_ = 0, height_ = 0;
};
