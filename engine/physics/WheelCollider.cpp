#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

struct WheelCollider::Rows {};

float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::fabs(slip);
  float v;
  if (s <= extremumSlip) {
    v = extremumSlip > 0 ? extremumValue * s / extremumSlip : extremumValue;
  } else if (s < asymptoteSlip) {
    float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    v = extremumValue + (asymptoteValue - extremumValue) * t;
  } else {
    v = asymptoteValue;
  }
  return v * stiffness;
}

WheelCollider::WheelCollider() = default;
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
  Transform* t = transform();
  Quaternion body = t->rotation();
  Vector3 top = t->TransformPoint(center);
  if (position) *position = top - body * Vector3::up() * (suspensionDistance - compression_);
  if (rotation)
    *rotation = body * Quaternion::AngleAxis(steerAngle, Vector3::up()) *
                Quaternion::AngleAxis(spin_, Vector3::right());
}

namespace {

struct WheelSweep : btCollisionWorld::ClosestConvexResultCallback {
  const Rigidbody* self;
  const PhysicsWorldImpl* world;
  int layer;
  int child = -1;
  WheelSweep(const btVector3& a, const btVector3& b, const Rigidbody* s, const PhysicsWorldImpl* w, int l)
      : ClosestConvexResultCallback(a, b), self(s), world(w), layer(l) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const PhysicsPart* p = PartOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return p && !p->trigger && p->body != self && world->LayersTouch(p->layer, layer);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex
                                                                        : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Below this forward speed tyre slip is meaningless; grip comes from bounded velocity rows instead.
constexpr float kLowSpeed = 1.0f;
constexpr float kSlipFloor = 1.0f;  // m/s, keeps slip ratios finite near rest

float EffectiveMass(btRigidBody* rb, const btVector3& r, const btVector3& d) {
  btVector3 rd = r.cross(d);
  float inv = rb->getInvMass() + rd.dot(rb->getInvInertiaTensorWorld() * rd);
  return inv > 0 ? 1.0f / inv : 0.0f;
}

}  // namespace

void WheelCollider::StepAll(PhysicsWorldImpl& world, float dt) {
  // Wheels by body, in creation order of their first wheel.
  std::vector<std::pair<Rigidbody*, std::vector<WheelCollider*>>> vehicles;
  for (WheelCollider* w : world.wheels) {
    if (!w->isActiveAndEnabled()) continue;
    Rigidbody* rb = w->attachedRigidbody();
    if (!rb || !rb->bulletBody() || rb->isKinematic) continue;
    auto it = std::find_if(vehicles.begin(), vehicles.end(), [rb](auto& v) { return v.first == rb; });
    if (it == vehicles.end()) {
      vehicles.push_back({rb, {}});
      it = vehicles.end() - 1;
    }
    it->second.push_back(w);
  }
  Vector3 g = world.gravity;
  for (auto& [body, wheels] : vehicles) {
    btRigidBody* rb = body->bulletBody();
    bool input = false;
    for (WheelCollider* w : wheels) {
      if (w->motorTorque != 0 || w->motorTorque != w->lastMotor_ || w->brakeTorque != w->lastBrake_ ||
          w->steerAngle != w->lastSteer_)
        input = true;
      w->lastMotor_ = w->motorTorque;
      w->lastBrake_ = w->brakeTorque;
      w->lastSteer_ = w->steerAngle;
    }
    if (input) rb->activate(true);
    if (!rb->isActive()) continue;

    Quaternion rot = body->rotation();
    Vector3 up = rot * Vector3::up();
    Vector3 com = FromBt(rb->getCenterOfMassPosition());
    float sprung = body->mass / wheels.size();
    struct State {
      WheelCollider* w;
      bool grounded = false;
      Vector3 top, point, normal, fwd, side, r;
      Rigidbody* ground = nullptr;
      float forceSum = 0;
      float mFwd = 0, mSide = 0, mNormal = 0;
    };
    std::vector<State> states;
    for (WheelCollider* w : wheels) {
      State s;
      s.w = w;
      w->sprungMass_ = sprung;
      s.top = w->transform()->TransformPoint(w->center);
      float travel = w->suspensionDistance;
      btSphereShape sphere(w->radius);
      btTransform from(btQuaternion::getIdentity(), ToBt(s.top));
      btTransform to(btQuaternion::getIdentity(), ToBt(s.top - up * travel));
      WheelSweep cb(from.getOrigin(), to.getOrigin(), body, &world, w->gameObject()->layer);
      world.world->convexSweepTest(&sphere, from, to, cb, 0.0f);
      if (cb.hasHit()) {
        s.grounded = true;
        s.point = FromBt(cb.m_hitPointWorld);
        s.normal = FromBt(cb.m_hitNormalWorld.normalized());
        w->compression_ = travel * (1.0f - cb.m_closestHitFraction);
        PhysicsPart* p = PartOf(cb.m_hitCollisionObject);
        w->groundCollider_ = p->ColliderAt(cb.child);
        s.ground = p->body;
        Vector3 heading = rot * (Quaternion::AngleAxis(w->steerAngle, Vector3::up()) * Vector3::forward());
        s.fwd = Vector3::ProjectOnPlane(heading, s.normal).Normalized();
        s.side = Vector3::Cross(s.normal, s.fwd);
        s.r = s.point - com;
        s.mFwd = EffectiveMass(rb, ToBt(s.r), ToBt(s.fwd));
        s.mSide = EffectiveMass(rb, ToBt(s.r), ToBt(s.side));
        s.mNormal = EffectiveMass(rb, ToBt(s.r), ToBt(s.normal));
      } else {
        w->compression_ = 0;
        w->groundCollider_ = nullptr;
      }
      w->grounded_ = s.grounded;
      states.push_back(s);
    }

    // Substeps: more at low speed, where slip and the parking rows need the finer resolution.
    Vector3 v = FromBt(rb->getLinearVelocity()), wv = FromBt(rb->getAngularVelocity());
    int n = v.Magnitude() < 3 ? 10 : 5;
    float h = dt / n;
    btMatrix3x3 invI = rb->getInvInertiaTensorWorld();
    float invM = rb->getInvMass();
    Vector3 external = FromBt(rb->getTotalForce()) * invM + (body->useGravity ? g : Vector3());
    Vector3 totalImpulse, totalTorque;
    std::vector<std::pair<Rigidbody*, std::pair<Vector3, Vector3>>> reactions;
    float gMag = g.Magnitude();
    for (int step = 0; step < n; ++step) {
      v += external * h;
      for (State& s : states) {
        WheelCollider* w = s.w;
        float inertia = std::max(0.5f * w->mass * w->radius * w->radius, 1e-4f);
        float R = w->radius;
        if (!s.grounded) {
          float om =
              (w->angularVelocity_ + h * w->motorTorque / inertia) / (1 + h * w->wheelDampingRate / inertia);
          w->angularVelocity_ = Mathf::MoveTowards(om, 0, h * w->brakeTorque / inertia);
          continue;
        }
        Vector3 vg = s.ground ? s.ground->GetPointVelocity(s.point) : Vector3();
        Vector3 rel = v + Vector3::Cross(wv, s.r) - vg;
        float D = w->suspensionDistance;
        float rate = -Vector3::Dot(rel, up);
        w->compression_ = Mathf::Clamp(w->compression_ + rate * h, 0.0f, D);
        const JointSpring& sp = w->suspensionSpring;
        float Fs = sprung * gMag + sp.spring * (w->compression_ - sp.targetPosition * D) + sp.damper * rate;
        Fs = std::max(Fs, 0.0f);
        float vn = Vector3::Dot(rel, s.normal);
        // Bottomed out: the stop takes whatever stops the approach.
        if (w->compression_ >= D && vn < 0) Fs = std::max(Fs, -vn * s.mNormal / h);
        float load = Fs;
        s.forceSum += Fs;
        float vx = Vector3::Dot(rel, s.fwd), vy = Vector3::Dot(rel, s.side);
        float denom = std::max(std::fabs(vx), kSlipFloor);
        const WheelFrictionCurve& fc = w->forwardFriction;
        const WheelFrictionCurve& sc = w->sidewaysFriction;
        float muX = fc.extremumValue * fc.stiffness, muY = sc.extremumValue * sc.stiffness;
        // Spin, implicit in the road torque: linearised by the curve's secant so it never overshoots.
        float om = w->angularVelocity_;
        float slip = (om * R - vx) / denom;
        float fx0 = Mathf::Sign(slip) * fc.Evaluate(slip) * load;
        float secant = fc.extremumSlip > 0 ? fc.extremumValue * fc.stiffness / fc.extremumSlip * load : 0;
        if (std::fabs(slip) > 1e-4f) secant = std::fabs(fx0 / slip);
        float k = secant * R * R / denom;
        float omNew = om + h * (w->motorTorque - fx0 * R - w->wheelDampingRate * om) /
                               (inertia + h * (k + w->wheelDampingRate));
        omNew = Mathf::MoveTowards(omNew, 0, h * w->brakeTorque / inertia);
        // A braked wheel that stands still stays still.
        if (w->brakeTorque > 0 && om == 0 && std::fabs(omNew) < h * w->brakeTorque / inertia) omNew = 0;
        w->angularVelocity_ = omNew;
        slip = (omNew * R - vx) / denom;
        float Fx = Mathf::Sign(slip) * fc.Evaluate(slip) * load;
        float sideSlip = vy / denom;
        float Fy = -Mathf::Sign(sideSlip) * sc.Evaluate(sideSlip) * load;
        bool locked = w->brakeTorque > 0 && omNew == 0;
        float jx = Fx * h, jy = Fy * h;
        if (locked) {
          // A held wheel: a velocity row bounded by μ × load (static grip at rest, sliding above).
          float mu = std::fabs(vx) < 0.1f ? muX : fc.Evaluate(1.0f);
          float bound = std::min(mu * load, w->brakeTorque / R) * h;
          jx = Mathf::Clamp(-vx * s.mFwd, -bound, bound);
        }
        if (std::fabs(vx) < kLowSpeed) {
          float bound = muY * load * h;
          jy = Mathf::Clamp(-vy * s.mSide, -bound, bound);
        }
        // Friction ellipse.
        float ex = muX * load * h, ey = muY * load * h;
        if (ex > 0 && ey > 0) {
          float e = (jx / ex) * (jx / ex) + (jy / ey) * (jy / ey);
          if (e > 1) {
            float f = 1 / std::sqrt(e);
            jx *= f;
            jy *= f;
          }
        }
        Vector3 J = s.normal * (Fs * h) + s.fwd * jx + s.side * jy;
        v += J * invM;
        wv += FromBt(invI * ToBt(Vector3::Cross(s.r, J)));
        totalImpulse += J;
        totalTorque += Vector3::Cross(s.r, J);
        if (s.ground && s.ground->bulletBody() && !s.ground->isKinematic)
          s.ground->AddForceAtPosition(-J, s.point, ForceMode::Impulse);
        w->hit_.forwardSlip = -slip;
        w->hit_.sidewaysSlip = sideSlip;
      }
    }
    rb->applyCentralImpulse(ToBt(totalImpulse));
    rb->applyTorqueImpulse(ToBt(totalTorque));
    for (State& s : states) {
      WheelCollider* w = s.w;
      w->spin_ = std::fmod(w->spin_ + w->angularVelocity_ * dt * Mathf::Rad2Deg, 360.0f);
      if (!s.grounded) continue;
      w->hit_.point = s.point;
      w->hit_.normal = s.normal;
      w->hit_.forwardDir = s.fwd;
      w->hit_.sidewaysDir = s.side;
      w->hit_.force = s.forceSum / n;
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
      .Field("steerAngle", &WheelCollider::steerAngle)
      .Field("suspensionSpring.spring", &WheelCollider::suspensionSpring, &JointSpring::spring)
      .Field("suspensionSpring.damper", &WheelCollider::suspensionSpring, &JointSpring::damper)
      .Field("suspensionSpring.targetPosition", &WheelCollider::suspensionSpring,
             &JointSpring::targetPosition);
  for (auto [name, curve] : {std::pair{"forwardFriction", &WheelCollider::forwardFriction},
                             std::pair{"sidewaysFriction", &WheelCollider::sidewaysFriction}}) {
    std::string n = name;
    t.Field(n + ".extremumSlip", curve, &WheelFrictionCurve::extremumSlip)
        .Field(n + ".extremumValue", curve, &WheelFrictionCurve::extremumValue)
        .Field(n + ".asymptoteSlip", curve, &WheelFrictionCurve::asymptoteSlip)
        .Field(n + ".asymptoteValue", curve, &WheelFrictionCurve::asymptoteValue)
        .Field(n + ".stiffness", curve, &WheelFrictionCurve::stiffness);
  }
}

REGISTER_COMPONENT(WheelCollider);

}  // namespace engine
