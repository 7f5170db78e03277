#pragma once
#include "engine/core/Component.h"

// The part of the vehicle controller that missions and combat switch: `canControl` is the master input
// switch (false holds the vehicle: no torque, braking, no input read). The controller derives from
// this so that the shared operations reach it without depending on the vehicle code.
class VehicleControl : public engine::Component {
 public:
  bool canControl = true;
};
