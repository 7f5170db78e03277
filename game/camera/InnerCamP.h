#pragma once
#include "engine/core/Engine.h"

// The inside-view pivot's target yaw.
class InnerCamP : public engine::Component {
 public:
  float Roty = 0;

  static void Describe(engine::TypeBuilder<InnerCamP>& t) { t.Field("Roty", &InnerCamP::Roty); }
};

REGISTER_COMPONENT(InnerCamP);
