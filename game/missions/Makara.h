#pragma once
#include "engine/core/Engine.h"

// The vehicle's winch. For now only its attached flag, which the tutorial's hook hint reads; the search,
// the cable and the pull come with towing.
class Makara : public engine::Component {
 public:
  bool baglan = false;  // attached to a target

  static void Describe(engine::TypeBuilder<Makara>& t) { ENGINE_FIELDS(t, baglan); }
};
