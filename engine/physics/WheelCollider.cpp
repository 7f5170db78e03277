#include "engine/physics/WheelCollider.h"

#include "engine/physics/PhysicsInternal.h"

namespace engine {
struct WheelCollider::Rows {};
WheelCollider::WheelCollider() = default;
WheelCollider::~WheelCollider() {}
void WheelCollider::OnEnable() {}
void WheelCollider::OnDisable() {}
void WheelCollider::StepAll(PhysicsWorldImpl&, float) {}

}  // namespace engine
