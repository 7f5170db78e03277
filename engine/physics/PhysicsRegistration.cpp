/*
 * Hands the physics component types to RegisterComponent, one template call per type, wheel and
 * joints included; a new component needs its own line here before it can be found by name.
 */
#include "engine/physics/PhysicsRegistration.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

void RegisterPhysicsTypes() {
  RegisterComponent<BoxCollider>();
  RegisterComponent<SphereCollider>();
  RegisterComponent<CapsuleCollider>();
  RegisterComponent<MeshCollider>();
  RegisterComponent<TerrainCollider>();
  RegisterComponent<WheelCollider>();
  RegisterComponent<Rigidbody>();
  RegisterComponent<HingeJoint>();
  RegisterComponent<FixedJoint>();
  RegisterComponent<ConfigurableJoint>();
}

}  // namespace engine
