#pragma once
#include "engine/core/Engine.h"

// The inside view's pivot: its yaw eases towards `Roty`, which is held within about 90 degrees each way.
class InnerCamP : public engine::Component {
 public:
  float Roty = 0;  // target yaw
  float yrot = 0;  // current yaw

  void Update() override;
  static void Describe(engine::TypeBuilder<InnerCamP>& t) { ENGINE_FIELDS(t, Roty, yrot); }
};
