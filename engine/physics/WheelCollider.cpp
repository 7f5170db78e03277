#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

// A ray-cast wheel: a ray from the mount finds the ground, a spring and damper give the load, and the
// tyre's spin is integrated in substeps against the slip curve, since the spin is far stiffer than the
// body at a 0.02 s step.

float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::fabs(slip);
  float v;
  if (s <= extremumSlip)
    v = extremumSlip > 0 ? extremumValue * s / extremumSlip : extremumValue;
  else if (s < asymptoteSlip)
    v = extremumValue +
        (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
  else
    v = asymptoteValue;
  return v * stiffness;
}

struct WheelCollider::Rows {
  float lastCompression = 0;
};

WheelCollider::WheelCollider() : rows_(std::make_unique<Rows>()) {}
WheelCollider::~WheelCollider() {
  if (registered_ && PhysicsWorld::current()) PhysicsWorld::current()->impl().RemoveWheel(this);
}
void WheelCollider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().AddWheel(this);
}
void WheelCollider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().RemoveWheel(this);
  grounded_ = false;
}

Rigidbody* WheelCollider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

bool WheelCollider::GetGroundHit(WheelHit* hit) const {
  if (!grounded_) return false;
  if (hit) {
    *hit = hit_;
    hit->collider = groundCollider_.get();
  }
  return true;
}

void WheelCollider::GetWorldPose(Vector3* position, Quaternion* rotation) const {
  const Transform* t = transform();
  Quaternion q = t->rotation();
  Vector3 up = q * Vector3::up();
  if (position) *position = t->TransformPoint(center) - up * (suspensionDistance - compression_);
  if (rotation) *rotation = q * Quaternion::Euler(spin_, steerAngle, 0);
}

namespace {

// The nearest solid thing under the wheel that is not its own vehicle.
struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
  PhysicsWorldImpl* world;
  const Rigidbody* own;
  int layer;
  int childIndex = -1;
  GroundRay(const btVector3& from, const btVector3& to, PhysicsWorldImpl* w, const Rigidbody* body, int l)
      : ClosestRayResultCallback(from, to), world(w), own(body), layer(l) {
    // The default sub-simplex cast misses by centimetres on large boxes; the wheel needs exact ground.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const PhysicsPart* p = PartOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!p || p->trigger || (own && p->body == own)) return false;
    return world->LayersTouch(layer, p->layer);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return f;
  }
};

constexpr int kSubsteps = 20;
// Of a wheel's share of the motion, the part its grip cancels in one step. The body also turns about
// the contact, so cancelling it all would overshoot and rock the vehicle.
constexpr float kHoldFraction = 0.3f;

}  // namespace

void WheelCollider::StepAll(PhysicsWorldImpl& world, float dt) {
  const Vector3 g = world.gravity;
  const float gLength = g.Magnitude();
  for (WheelCollider* w : world.wheels) {
    if (!w->isActiveAndEnabled()) continue;
    Rigidbody* body = w->attachedRigidbody();
    btRigidBody* rb = body ? body->bulletBody() : nullptr;
    float inertia = std::max(0.5f * w->mass * w->radius * w->radius, 1e-3f);
    if (!rb || body->isKinematic) {
      w->grounded_ = false;
      continue;
    }
    int siblings = 0;
    for (WheelCollider* o : world.wheels)
      if (o->isActiveAndEnabled() && o->attachedRigidbody() == body) ++siblings;
    float share = body->mass / static_cast<float>(std::max(siblings, 1));
    w->sprungMass_ = share;

    Transform* t = w->transform();
    Quaternion q = t->rotation();
    Vector3 up = q * Vector3::up();
    Vector3 mount = t->TransformPoint(w->center);
    float reach = w->suspensionDistance + w->radius;
    GroundRay ray(ToBt(mount), ToBt(mount - up * reach), &world, body, w->gameObject()->layer);
    world.world->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);

    if (!ray.hasHit()) {
      w->grounded_ = false;
      w->compression_ = 0;
      w->rows_->lastCompression = 0;
      w->groundCollider_ = nullptr;
      float omega = w->angularVelocity_;
      omega += (w->motorTorque - w->wheelDampingRate * omega) / inertia * dt;
      float stop = w->brakeTorque / inertia * dt;
      omega = std::fabs(omega) <= stop ? 0.0f : omega - std::copysign(stop, omega);
      w->angularVelocity_ = omega;
      w->spin_ = std::fmod(w->spin_ + omega * Mathf::Rad2Deg * dt, 360.0f);
      continue;
    }
    const PhysicsPart* groundPart = PartOf(ray.m_collisionObject);
    Vector3 point = FromBt(ray.m_hitPointWorld);
    Vector3 normal = FromBt(ray.m_hitNormalWorld).Normalized();
    float distance = ray.m_closestHitFraction * reach;
    float compression = Mathf::Clamp(reach - distance, 0.0f, w->suspensionDistance);

    // Suspension: weight share plus spring about the rest point, plus damper; never pulls.
    float rest = w->suspensionSpring.targetPosition * w->suspensionDistance;
    // The damper reads the mount's own speed along the suspension, not the change of compression,
    // which jumps when a falling wheel first touches.
    Vector3 groundVelocity;
    if (groundPart && groundPart->body && groundPart->body->bulletBody())
      groundVelocity = groundPart->body->GetPointVelocity(point);
    float compressionSpeed = -Vector3::Dot(body->GetPointVelocity(mount) - groundVelocity, up);
    w->rows_->lastCompression = compression;
    float upright = std::max(0.0f, Vector3::Dot(up, g * (-1.0f / std::max(gLength, 1e-6f))));
    float load = share * gLength * upright + w->suspensionSpring.spring * (compression - rest) +
                 w->suspensionSpring.damper * compressionSpeed;
    if (compression >= w->suspensionDistance && distance < w->radius) load += share * gLength;  // bump stop
    load = std::max(load, 0.0f);

    Vector3 heading = q * (Quaternion::Euler(0, w->steerAngle, 0) * Vector3::forward());
    Vector3 forward = Vector3::ProjectOnPlane(heading, normal).Normalized();
    Vector3 side = Vector3::Cross(normal, forward).Normalized();
    Vector3 v = body->GetPointVelocity(point) - groundVelocity;
    float vLong = Vector3::Dot(v, forward);
    float vLat = Vector3::Dot(v, side);

    // Longitudinal: spin against slip in substeps; the averaged force acts on the body.
    float h = dt / kSubsteps;
    float omega = w->angularVelocity_;
    float vRef = std::max(std::fabs(vLong), 1.0f);
    float fxSum = 0;
    float slip = 0;
    for (int i = 0; i < kSubsteps; ++i) {
      slip = (omega * w->radius - vLong) / vRef;
      float fx = std::copysign(load * w->forwardFriction.Evaluate(slip), slip);
      omega += (w->motorTorque - fx * w->radius - w->wheelDampingRate * omega) / inertia * h;
      float stop = w->brakeTorque / inertia * h;
      omega = std::fabs(omega) <= stop ? 0.0f : omega - std::copysign(stop, omega);
      fxSum += fx;
    }
    float fx = fxSum / kSubsteps;
    float fxMax = load * w->forwardFriction.extremumValue * w->forwardFriction.stiffness;
    // A braked, still wheel holds like static friction: it cancels this wheel's share of motion and
    // of the downhill pull, within grip.
    bool held = omega == 0.0f && w->brakeTorque > std::fabs(w->motorTorque) && std::fabs(vLong) < 0.5f;
    if (held)
      fx = Mathf::Clamp(-share * (kHoldFraction * vLong / dt + Vector3::Dot(g, forward)), -fxMax, fxMax);

    // Lateral: slip curve at speed, static hold when slow; never more than stops this wheel's share.
    float fyMax = load * w->sidewaysFriction.extremumValue * w->sidewaysFriction.stiffness;
    float latSlip = vLat / std::max(std::fabs(vLong), 2.0f);
    float fy;
    if (std::fabs(vLong) < 1.0f) {
      fy = Mathf::Clamp(-share * (kHoldFraction * vLat / dt + Vector3::Dot(g, side)), -fyMax, fyMax);
    } else {
      fy = -std::copysign(load * w->sidewaysFriction.Evaluate(latSlip), vLat);
      float cap = kHoldFraction * share * std::fabs(vLat) / dt;
      fy = Mathf::Clamp(fy, -cap, cap);
    }
    // Friction ellipse.
    if (fxMax > 0 && fyMax > 0) {
      float k = std::sqrt((fx / fxMax) * (fx / fxMax) + (fy / fyMax) * (fy / fyMax));
      if (k > 1) fx /= k, fy /= k;
    }

    w->angularVelocity_ = omega;
    w->spin_ = std::fmod(w->spin_ + omega * Mathf::Rad2Deg * dt, 360.0f);
    w->compression_ = compression;
    w->grounded_ = true;
    w->groundCollider_ = groundPart ? groundPart->ColliderAt(ray.childIndex) : nullptr;
    w->hit_.point = point;
    w->hit_.normal = normal;
    w->hit_.forwardDir = forward;
    w->hit_.sidewaysDir = side;
    w->hit_.force = load;
    w->hit_.forwardSlip = -slip;
    w->hit_.sidewaysSlip = latSlip;

    btVector3 com = rb->getCenterOfMassPosition();
    Vector3 suspension = up * load;
    Vector3 tyre = forward * fx + side * fy;
    Vector3 tyrePoint = point + up * w->forceAppPointDistance;
    rb->activate(true);
    rb->applyForce(ToBt(suspension), ToBt(point) - com);
    rb->applyForce(ToBt(tyre), ToBt(tyrePoint) - com);
    if (groundPart && groundPart->body && !groundPart->body->isKinematic) {
      if (btRigidBody* other = groundPart->body->bulletBody()) {
        other->activate(true);
        other->applyForce(ToBt((suspension + tyre) * -1.0f), ToBt(point) - other->getCenterOfMassPosition());
      }
    }
  }
}

void WheelCollider::Describe(TypeBuilder<WheelCollider>& t) {
  t.Field("center", &WheelCollider::center)
      .Field("radius", &WheelCollider::radius)
      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
      .Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
      .Field("mass", &WheelCollider::mass)
      .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
      .Field("motorTorque", &WheelCollider::motorTorque)
      .Field("brakeTorque", &WheelCollider::brakeTorque)
      .Field("steerAngle", &WheelCollider::steerAngle);
  // The spring and the friction curves are plain structs: their members are set as "struct.member".
  auto nested = [&t](const std::string& name, auto pick) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldKind::Float;
    f.write = [pick](Component& c, const std::vector<FieldValue>& values) {
      pick(static_cast<WheelCollider&>(c)) = std::get<float>(values.at(0));
    };
    t.type().fields.push_back(std::move(f));
  };
  nested("suspensionSpring.spring", [](WheelCollider& w) -> float& { return w.suspensionSpring.spring; });
  nested("suspensionSpring.damper", [](WheelCollider& w) -> float& { return w.suspensionSpring.damper; });
  nested("suspensionSpring.targetPosition",
         [](WheelCollider& w) -> float& { return w.suspensionSpring.targetPosition; });
  auto curve = [&nested](const std::string& prefix, WheelFrictionCurve WheelCollider::*member) {
    nested(prefix + ".extremumSlip",
           [member](WheelCollider& w) -> float& { return (w.*member).extremumSlip; });
    nested(prefix + ".extremumValue",
           [member](WheelCollider& w) -> float& { return (w.*member).extremumValue; });
    nested(prefix + ".asymptoteSlip",
           [member](WheelCollider& w) -> float& { return (w.*member).asymptoteSlip; });
    nested(prefix + ".asymptoteValue",
           [member](WheelCollider& w) -> float& { return (w.*member).asymptoteValue; });
    nested(prefix + ".stiffness", [member](WheelCollider& w) -> float& { return (w.*member).stiffness; });
  };
  curve("forwardFriction", &WheelCollider::forwardFriction);
  curve("sidewaysFriction", &WheelCollider::sidewaysFriction);
}

REGISTER_COMPONENT(WheelCollider);

}  // namespace engine
