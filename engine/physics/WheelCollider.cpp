#include "engine/physics/WheelCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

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

// The closest point of triangle abc to p.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  btVector3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  btVector3 bp = p - b;
  float d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  btVector3 cp = p - c;
  float d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// A sphere swept from `from` by `delta` against triangles, in the triangles' frame: the first touch as
// a fraction of `delta`, exactly (faces, then edges as cylinders, then corners as spheres). Each face is
// taken from the side that looks towards the mount (along `up`): ground is never touched from below, so
// a contact cannot push the wheel down into it. A sphere that starts touching hits at 0, on the surface
// it must rise furthest along `up` to clear (`rise`). Replaces a general convex cast, which costs a GJK
// run per triangle.
struct SphereSweep : btTriangleCallback {
  btVector3 from, delta, up;
  float radius;
  float fraction = 1;
  float rise = 0;
  bool hit = false;       // something recorded here
  bool touching = false;  // a touch at the start is known, here or before
  btVector3 point{0, 0, 0}, normal{0, 1, 0};

  SphereSweep(const btVector3& f, const btVector3& d, const btVector3& u, float r)
      : from(f), delta(d), up(u), radius(r) {}

  void Record(float t, const btVector3& at, const btVector3& n) {
    fraction = t;
    hit = true;
    point = at;
    normal = n;
  }

  void processTriangle(btVector3* tri, int, int) override {
    const btVector3 &a = tri[0], &b = tri[1], &c = tri[2];
    btVector3 n = (b - a).cross(c - a);
    float len = n.length();
    if (len < 1e-12f) return;
    n /= len;
    if (n.dot(up) < 0) n = -n;
    float s0 = (from - a).dot(n);
    float r = radius;
    if (s0 < -r) return;  // wholly behind the face: a ceiling, or deeper than the sweep's reach
    if (s0 <= r) {
      btVector3 q = ClosestOnTriangle(from, a, b, c);
      btVector3 off = from - q;
      float d2 = off.length2();
      if (d2 < r * r) {
        // How far the sphere must rise along `up` to leave q: |off + up h| = r.
        float bq = off.dot(up);
        float h = -bq + std::sqrt(std::max(bq * bq - (d2 - r * r), 0.0f));
        if (!touching || h > rise) {
          btVector3 nq = d2 > 1e-12f ? off / std::sqrt(d2) : n;
          Record(0, q, s0 > 0 && nq.dot(up) > 0 ? nq : n);
          rise = h;
          touching = true;
        }
        return;
      }
    } else {
      float dn = delta.dot(n);
      if (dn >= 0) return;  // moving away from the plane, so from the whole triangle
      float t = (s0 - r) / -dn;
      if (t > fraction) return;
      btVector3 onPlane = from + delta * t - n * r;
      if ((b - a).cross(onPlane - a).dot(n) >= 0 && (c - b).cross(onPlane - b).dot(n) >= 0 &&
          (a - c).cross(onPlane - c).dot(n) >= 0) {
        Record(t, onPlane, n);
        return;  // nothing of this triangle comes before its face
      }
    }
    if (touching) return;  // a touch at the start comes first
    float dd = delta.length2();
    if (dd < 1e-12f) return;
    const btVector3* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      const btVector3& p0 = *corners[i];
      const btVector3& p1 = *corners[(i + 1) % 3];
      btVector3 e = p1 - p0, m = from - p0;
      float ee = e.dot(e), md = m.dot(e), nd = delta.dot(e);
      float qa = ee * dd - nd * nd, qb = ee * m.dot(delta) - nd * md, qc = ee * (m.dot(m) - r * r) - md * md;
      if (qa > 1e-12f) {
        float disc = qb * qb - qa * qc;
        if (disc >= 0) {
          float t = (-qb - std::sqrt(disc)) / qa;
          float u = (md + t * nd) / ee;
          if (t >= 0 && t <= fraction && u >= 0 && u <= 1) {
            btVector3 q = p0 + e * u;
            Record(t, q, (from + delta * t - q) / r);
          }
        }
      }
      btVector3 mv = from - p0;
      float vb = mv.dot(delta), vc = mv.dot(mv) - r * r;
      float disc = vb * vb - dd * vc;
      if (disc >= 0) {
        float t = (-vb - std::sqrt(disc)) / dd;
        if (t >= 0 && t <= fraction) Record(t, p0, (from + delta * t - p0) / r);
      }
    }
  }
};

// The height field's triangle whose footprint (across its up axis, Y) holds a point: its first corner
// and its upward normal.
struct TriangleUnder : btTriangleCallback {
  btVector3 p;
  bool found = false;
  btVector3 corner{0, 0, 0}, normal{0, 1, 0};
  explicit TriangleUnder(const btVector3& at) : p(at) {}
  void processTriangle(btVector3* tri, int, int) override {
    if (found) return;
    float ax = tri[0].x(), az = tri[0].z();
    float e1x = tri[1].x() - ax, e1z = tri[1].z() - az, e2x = tri[2].x() - ax, e2z = tri[2].z() - az;
    float det = e1x * e2z - e2x * e1z;
    if (std::fabs(det) < 1e-12f) return;
    float px = p.x() - ax, pz = p.z() - az;
    float u = (px * e2z - e2x * pz) / det, v = (e1x * pz - px * e1z) / det;
    constexpr float kEps = -1e-5f;
    if (u < kEps || v < kEps || u + v > 1 - kEps) return;
    btVector3 n = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
    if (n.y() < 0) n = -n;
    found = true;
    corner = tri[0];
    normal = n.normalized();
  }
};

// Convex and compound shapes, which are few: Bullet's convex cast.
struct ConvexSweep : btCollisionWorld::ClosestConvexResultCallback {
  int child = -1;
  ConvexSweep(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex
                                                                        : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// What a vehicle's wheels may stand on: one broadphase query for all of them. Nothing the vehicle carries
// (a load in its bed, a seated driver: bodies of their own below its body's object) is ground: the sweep
// starts above the mounts, where a load over the rear axle sits.
struct Candidates : btBroadphaseAabbCallback {
  const Rigidbody* self;
  std::vector<const btCollisionObject*>* out;
  bool Carried(const PhysicsPart* p) const {
    const Transform* vehicle = self->transform();
    for (const Transform* t = p->owner->transform()->parent(); t; t = t->parent())
      if (t == vehicle) return true;
    return false;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const PhysicsPart* p = PartOf(o);
    if (p && !p->trigger && p->body != self && !Carried(p)) out->push_back(o);
    return true;
  }
};

struct GroundHit {
  float fraction = 1;
  float rise = 0;  // at fraction 0: how much further than the sweep's start the wheel is inside
  btVector3 point{0, 0, 0}, normal{0, 1, 0};
  const btCollisionObject* object = nullptr;
  int child = -1;
};

// A terrain is met where the wheel's own footprint is: its surface under the wheel centre, taken as
// the plane of the height field's triangle there. The sphere touches that plane where its centre is a
// radius above it; a centre that starts closer than that is inside by the difference. Of the planes
// under the centre now and where it will be a step later (`ahead`), the one the wheel meets first there
// is taken for the step, so a wheel running into a slope at speed meets the slope's face before its
// centre is over it (the substeps close on the plane as the wheel moves).
void SweepTerrain(const btCollisionObject* o, const btHeightfieldTerrainShape* shape, const btVector3& from,
                  const btVector3& to, const btVector3& ahead, float r, GroundHit& best) {
  const btTransform& pose = o->getWorldTransform();
  btTransform inv = pose.inverse();
  btVector3 a = inv * from, d = inv * to - a, step = pose.getBasis().transpose() * ahead;
  btVector3 down = d.normalized();
  struct Plane {
    btVector3 corner, n;
  };
  auto under = [&](const btVector3& p, Plane* plane) {
    TriangleUnder cb(p);
    btVector3 lo(p.x() - 1e-3f, -BT_LARGE_FLOAT, p.z() - 1e-3f),
        hi(p.x() + 1e-3f, BT_LARGE_FLOAT, p.z() + 1e-3f);
    shape->processAllTriangles(&cb, lo, hi);
    if (!cb.found || d.dot(cb.normal) > -1e-6f) return false;  // none, or the sweep runs along it
    *plane = {cb.corner, cb.normal};
    return true;
  };
  // Where along the sweep from `origin` the sphere meets the plane, and how far past the start it is in.
  auto touch = [&](const Plane& plane, const btVector3& origin, float* rise) {
    float gap = (origin - plane.corner).dot(plane.n) - r;
    float t = gap / -d.dot(plane.n);
    *rise = t < 0 ? gap / down.dot(plane.n) : 0;
    return std::max(t, 0.0f);
  };
  Plane plane, next;
  float rise, rise2;
  // Under the centre at full droop first, then under the centre where it touches.
  if (!under(a + d, &plane)) return;
  float t = touch(plane, a, &rise);
  btVector3 centre = a + d * std::min(t, 1.0f);
  if (!under(centre, &plane)) return;
  if (step.length2() > 1e-8f && under(centre + step, &next)) {
    float mine = touch(plane, a + step, &rise), theirs = touch(next, a + step, &rise2);
    if (theirs < mine || (theirs == 0 && mine == 0 && rise2 > rise)) plane = next;
  }
  t = touch(plane, a, &rise);
  // Past the sweep's end is still ground the wheel closes on within the step, along a slope it runs
  // into: the substeps take it up when they reach it.
  float later;
  if (t > 1 && touch(plane, a + step, &later) > 1) return;
  if ((best.object && (t > best.fraction || (t == 0 && best.fraction == 0 && rise <= best.rise)))) return;
  best.fraction = t;
  best.rise = rise;
  centre = a + d * t;  // its foot on the plane: the touch, or under a centre already in
  best.point = pose * (centre - plane.n * (centre - plane.corner).dot(plane.n));
  best.normal = pose.getBasis() * plane.n;
  best.object = o;
  best.child = -1;
}

// A sphere that starts overlapping a box leaves it through the nearest face that does not look away
// from the mount (along `up`). A box it would have to rise more than `maxRise` past the sweep's start to
// leave is a wall the wheel runs into (a trunk, a post), not ground: it is no contact at all, and true is
// returned so that no sweep from inside it is tried either.
bool InsideBox(const btCollisionObject* o, const btBoxShape* box, const btVector3& from, const btVector3& up,
               float r, float maxRise, GroundHit& best) {
  const btTransform& pose = o->getWorldTransform();
  btVector3 c = pose.invXform(from), u = pose.getBasis().transpose() * up;
  btVector3 half = box->getHalfExtentsWithMargin();
  btVector3 clamped(std::clamp(c.x(), -half.x(), half.x()), std::clamp(c.y(), -half.y(), half.y()),
                    std::clamp(c.z(), -half.z(), half.z()));
  if ((c - clamped).length2() >= r * r) return false;
  float nearest = BT_LARGE_FLOAT;
  btVector3 normal(0, 0, 0), point;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      btVector3 face(0, 0, 0);
      face[axis] = side;
      float facing = face.dot(u);
      if (facing < 0.1f) continue;
      // How far the centre must rise along `up` to sit a radius out of this face.
      float need = (half[axis] - side * c[axis] + r) / facing;
      if (need < nearest) {
        nearest = need;
        normal = face;
        point = c;
        point[axis] = side * half[axis];
      }
    }
  if (nearest == BT_LARGE_FLOAT) return false;
  if (nearest - r > maxRise) return true;
  if (best.object && best.fraction == 0 && nearest <= best.rise) return true;
  best.fraction = 0;
  best.rise = nearest - r;
  best.point = pose * point;
  best.normal = pose.getBasis() * normal;
  best.object = o;
  best.child = -1;
  return true;
}

// The sphere of radius r swept from `from` to `to` against one object; `up` points to the mount, `ahead`
// is how far the wheel moves in the step.
void Sweep(const btCollisionObject* o, const btVector3& from, const btVector3& to, const btVector3& up,
           const btVector3& ahead, float r, GroundHit& best) {
  const btCollisionShape* shape = o->getCollisionShape();
  const btTransform& pose = o->getWorldTransform();
  if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
    SweepTerrain(o, static_cast<const btHeightfieldTerrainShape*>(shape), from, to, ahead, r, best);
    return;
  }
  if (shape->isConcave()) {
    btTransform inv = pose.inverse();
    btVector3 a = inv * from, b = inv * to;
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    hi.setMax(b);
    lo -= btVector3(r, r, r);
    hi += btVector3(r, r, r);
    SphereSweep cb(a, b - a, pose.getBasis().transpose() * up, r);
    cb.fraction = std::min(best.fraction, 1.0f);
    if (best.object && best.fraction == 0) cb.rise = best.rise, cb.touching = true;
    static_cast<const btConcaveShape*>(shape)->processAllTriangles(&cb, lo, hi);
    if (cb.hit) {
      best.fraction = cb.fraction;
      best.rise = cb.rise;
      best.point = pose * cb.point;
      best.normal = pose.getBasis() * cb.normal;
      best.object = o;
      best.child = -1;
    }
    return;
  }
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
      InsideBox(o, static_cast<const btBoxShape*>(shape), from, up, r, 2 * r /* the sweep's lead */, best))
    return;
  btSphereShape sphere(r);
  btTransform f(btQuaternion::getIdentity(), from), t(btQuaternion::getIdentity(), to);
  ConvexSweep cb(from, to);
  cb.m_closestHitFraction = best.object ? std::min(best.fraction, 1.0f) : 1;
  btCollisionWorld::objectQuerySingle(&sphere, f, t, const_cast<btCollisionObject*>(o), shape, pose, cb, 0);
  if (cb.hasHit() && (cb.m_closestHitFraction < best.fraction || !best.object)) {
    btVector3 n = cb.m_hitNormalWorld;
    best.fraction = cb.m_closestHitFraction;
    best.rise = 0;
    best.point = cb.m_hitPointWorld;
    best.normal = n.length2() > 1e-12f ? n.normalized() : up;
    best.object = o;
    best.child = cb.child;
  }
}

float InverseMass(btRigidBody* rb, const btVector3& rAt, const btVector3& rPush, const btVector3& d) {
  return rb->getInvMass() + (rb->getInvInertiaTensorWorld() * rPush.cross(d)).dot(rAt.cross(d));
}

// The mass an impulse along d at rPush meets, as seen in the velocity at rAt. Where the two points make
// that ill-posed, the one-point value.
float EffectiveMass(btRigidBody* rb, const btVector3& rAt, const btVector3& rPush, const btVector3& d) {
  float inv = InverseMass(rb, rAt, rPush, d);
  if (inv < 0.5f * rb->getInvMass()) inv = InverseMass(rb, rAt, rAt, d);
  return inv > 0 ? 1.0f / inv : 0.0f;
}

// Splits `mass` among wheels at body-frame ground positions (x, z) about the centre of mass so that
// their weights balance about it: the split nearest an even one with zero moment about both axes
// (exact front/rear lever-arm shares for two axles). Directions the layout cannot balance (one axle, a
// single track) are left even; a centre of mass outside the wheels gives the far wheels nothing.
void SplitSprungMass(const float* x, const float* z, int n, float mass, float* out) {
  double N = n, sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sz += z[i];
    sxx += x[i] * x[i];
    szz += z[i] * z[i];
    sxz += x[i] * z[i];
  }
  double even = mass / N;
  // A[μ0 μ1 μ2] = b; the small ridge leaves unbalanceable directions at zero.
  double ridge = 1e-6 * (N + sxx + szz);
  double A[3][3] = {{N + ridge, sx, sz}, {sx, sxx + ridge, sxz}, {sz, sxz, szz + ridge}};
  double b[3] = {0, -even * sx, -even * sz};
  auto det3 = [](double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  double det = det3(A);
  double mu[3] = {0, 0, 0};
  if (std::fabs(det) > 1e-12) {
    for (int k = 0; k < 3; ++k) {
      double M[3][3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) M[r][c] = c == k ? b[r] : A[r][c];
      mu[k] = det3(M) / det;
    }
  }
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    out[i] = static_cast<float>(std::max(0.0, even + mu[0] + mu[1] * x[i] + mu[2] * z[i]));
    sum += out[i];
  }
  for (int i = 0; i < n; ++i)
    out[i] = sum > 0 ? static_cast<float>(out[i] * mass / sum) : static_cast<float>(even);
}

// The registered wheels' bodies, or null for wheels that push nothing (off, bodiless or kinematic).
void FindOwners(const PhysicsWorldImpl& world, WheelScratch& sc) {
  sc.owners.clear();
  for (WheelCollider* w : world.wheels) {
    Rigidbody* rb = nullptr;
    if (w->isActiveAndEnabled()) {
      rb = w->attachedRigidbody();
      if (rb && (!rb->bulletBody() || rb->isKinematic)) rb = nullptr;
    }
    sc.owners.push_back({rb, 0});
  }
}

using Wheel = WheelScratch::Wheel;

// How far above its mount a wheel's sweep starts: a wheel pushed that far past its full travel still
// finds the top of what it is in.
float Lead(const WheelCollider& w) { return 2 * w.radius; }
// The least a contact normal leans towards the mount.
constexpr float kLeastFacing = 0.1f;
// A wheel inside the ground leaves it at this rate per metre inside (1/s), at most this fast (m/s).
constexpr float kPushOutRate = 10.0f;
constexpr float kPushOutSpeed = 1.0f;
// How far below a hanging wheel the sweep looks beyond its fall in a step, m.
constexpr float kLook = 0.05f;

// What every wheel's substep shares: its length and the body the wheels push.
struct Substep {
  float h, gMag, invM;
  const btMatrix3x3* invI;
  btVector3 up;
};

// The body's velocity as the wheels push it, one after another, and the sum of their impulses, which
// reaches the body itself once the substeps are done.
struct Motion {
  btVector3 v, wv;
  btVector3 impulse{0, 0, 0}, torque{0, 0, 0};
};

// An airborne wheel: motor, bearings and brake alone.
void SpinFree(Wheel& s, float h) {
  const WheelCollider* w = s.w;
  float inertia = s.inertia;
  float om = (s.spin + h * w->motorTorque / inertia) / (1 + h * w->wheelDampingRate / inertia);
  s.spin = Mathf::MoveTowards(om, 0, h * w->brakeTorque / inertia);
}

// The tyre's inputs that hold for the whole step.
void PrepareTyre(Wheel& s, float h) {
  const WheelCollider* w = s.w;
  TyreInput& in = s.tyre;
  in.radius = w->radius;
  in.inertia = s.inertia;
  in.motorTorque = w->motorTorque;
  in.brakeTorque = w->brakeTorque;
  in.dampingRate = w->wheelDampingRate;
  in.forwardMass = s.mFwd;
  in.sidewaysMass = s.mSide;
  in.dt = h;
  // What the wheel stands on scales its grip.
  float grip = std::max(w->groundGrip, 0.0f);
  s.forward = w->forwardFriction;
  s.sideways = w->sidewaysFriction;
  s.forward.stiffness *= grip;
  s.sideways.stiffness *= grip;
}

// The spring's force for this substep, from the compression it moves to.
float Suspension(Wheel& s, Vector3 mount, const Substep& k) {
  const WheelCollider* w = s.w;
  float D = w->suspensionDistance;
  // The approach to the ground's plane, as the spring sees it along its axis: a wheel running into a
  // slope compresses as fast as it closes on the slope's face.
  float facing = Vector3::Dot(s.normal, FromBt(k.up));
  float rate = -Vector3::Dot(mount, s.normal) / facing;
  s.reach += rate * k.h;
  s.compression = Mathf::Clamp(s.reach, 0.0f, D);
  if (s.reach < 0) return 0;  // still hanging clear of the ground
  const JointSpring& sp = w->suspensionSpring;
  float Fs = s.sprung * k.gMag + sp.spring * (s.compression - sp.targetPosition * D) + sp.damper * rate;
  Fs = std::max(Fs, 0.0f);
  return Fs;
}

// An impulse on the body at the wheel's force point, and back on a dynamic ground.
void Apply(const Wheel& s, const btVector3& J, const Substep& k, Motion& m) {
  btVector3 torque = s.rPush.cross(J);
  m.v += J * k.invM;
  m.wv += *k.invI * torque;
  m.impulse += J;
  m.torque += torque;
  if (s.ground && s.ground->bulletBody() && !s.ground->isKinematic)
    s.ground->AddForceAtPosition(-FromBt(J), s.point, ForceMode::Impulse);
}

// The bump stops of the wheels that have run out of travel, solved together: a few passes of impulses,
// each taking out the approach left at a stop (and lifting a wheel that is inside the ground back out
// over a few steps), never pulling. A single pass in a fixed order lets the first stop's kick roll the
// body down onto the next one.
void BumpStops(std::vector<Wheel>& wheels, const Substep& k, Motion& m, bool reverse) {
  constexpr int kPasses = 4;
  int n = static_cast<int>(wheels.size());
  for (Wheel& s : wheels) s.stop = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int i = 0; i < n; ++i) {
      Wheel& s = wheels[static_cast<size_t>(reverse != (pass % 2 == 1) ? n - 1 - i : i)];
      float D = s.w->suspensionDistance;
      if (!s.grounded || s.reach < D) continue;
      Vector3 rel = FromBt(m.v + m.wv.cross(s.rContact));
      if (s.ground) rel -= s.ground->GetPointVelocity(s.point);
      float vn = Vector3::Dot(rel, s.normal);
      float facing = Vector3::Dot(s.normal, FromBt(k.up));
      float out = std::min((s.reach - D) * facing * kPushOutRate, kPushOutSpeed);
      float total = std::max(s.stop + (out - vn) * s.mNormal, 0.0f);
      float j = total - s.stop;
      s.stop = total;
      if (j != 0) Apply(s, ToBt(s.normal * j), k, m);
    }
  }
  for (Wheel& s : wheels) s.forceSum += s.stop / k.h;
}

// A grounded wheel's spring pushing the body this substep; its force is the tyre's load.
void Spring(Wheel& s, const Substep& k, Motion& m) {
  // The spring follows the mount, the point its axis hangs from, as the body turns.
  Vector3 mount = FromBt(m.v + m.wv.cross(s.rTop));
  if (s.ground) mount -= s.ground->GetPointVelocity(s.point);
  s.load = Suspension(s, mount, k);
  s.forceSum += s.load;
  if (s.load > 0) Apply(s, ToBt(s.normal * (s.load * k.h)), k, m);
}

// A grounded wheel's tyre this substep, gripping the body as every spring and stop has left it: were
// each tyre to follow its own spring, it would meet the roll that spring alone gave the body and push
// back against it sideways, a push the other springs never undo (a parked vehicle creeps so).
void Grip(Wheel& s, const Substep& k, Motion& m) {
  Vector3 rel = FromBt(m.v + m.wv.cross(s.rContact));
  if (s.ground) rel -= s.ground->GetPointVelocity(s.point);
  TyreInput in = s.tyre;
  in.forwardSpeed = Vector3::Dot(rel, s.fwd);
  in.sidewaysSpeed = Vector3::Dot(rel, s.side);
  in.load = s.load + s.stop / k.h;
  in.spin = s.spin;
  TyreResult tyre = SolveTyre(in, s.forward, s.sideways);
  s.spin = tyre.spin;
  Apply(s, ToBt(s.fwd * tyre.forwardImpulse + s.side * tyre.sidewaysImpulse), k, m);
  s.forwardSlip = tyre.forwardSlip;
  s.sidewaysSlip = tyre.sidewaysSlip;
}

}  // namespace

// One vehicle's wheels through one step, phase by phase: where they hang and what weight each carries
// (PlaceWheels), what they stand on (SweepGround), the substeps of suspension and tyres pushing the body
// (Substeps), and what each wheel keeps and reports (Report). The substeps work on the scratch copies of
// the wheels' spin and compression; Report hands them back.
struct WheelStep {
  PhysicsWorldImpl& world;
  WheelScratch& sc;
  Rigidbody* body;
  btRigidBody* rb;
  float dt;
  Vector3 g;
  float gMag;
  // The body's frame as the step starts.
  Quaternion rot, toBody;
  Vector3 up, com;
  int steps = 0;

  WheelStep(PhysicsWorldImpl& w, WheelScratch& scratch, Rigidbody* b, float step)
      : world(w), sc(scratch), body(b), rb(b->bulletBody()), dt(step), g(w.gravity), gMag(g.Magnitude()) {
    rot = body->rotation();
    toBody = Quaternion::Inverse(rot);
    up = rot * Vector3::up();
    com = FromBt(rb->getCenterOfMassPosition());
  }

  // The body's velocity at a point.
  btVector3 Velocity(Vector3 at) const {
    return rb->getLinearVelocity() + rb->getAngularVelocity().cross(ToBt(at - com));
  }

  // Gathers the wheels of the body that owns wheel `first` (in their order) and marks them taken.
  // Changed wheel input wakes the body; false while it sleeps on.
  static bool TakeWheels(const PhysicsWorldImpl& world, WheelScratch& sc, size_t first, Rigidbody* body) {
    sc.states.clear();
    bool input = false;
    for (size_t i = first; i < world.wheels.size(); ++i) {
      if (sc.owners[i].first != body) continue;
      sc.owners[i].second = 1;  // taken
      WheelCollider* w = world.wheels[i];
      if (w->motorTorque != 0 || w->motorTorque != w->lastMotor_ || w->brakeTorque != w->lastBrake_ ||
          w->steerAngle != w->lastSteer_)
        input = true;
      w->lastMotor_ = w->motorTorque;
      w->lastBrake_ = w->brakeTorque;
      w->lastSteer_ = w->steerAngle;
      Wheel s;
      s.w = w;
      s.spin = w->angularVelocity_;
      sc.states.push_back(s);
    }
    btRigidBody* rb = body->bulletBody();
    if (input) rb->activate(true);
    return rb->isActive();
  }

  void Run() {
    PlaceWheels();
    for (size_t i = 0; i < sc.states.size(); ++i) SweepGround(sc.states[i], sc.split[i]);
    Substeps();
    Report();
  }

  // Weight shares from where the wheels stand about the centre of mass, and what they may stand on.
  void PlaceWheels() {
    int n = static_cast<int>(sc.states.size());
    sc.x.resize(n);
    sc.z.resize(n);
    sc.split.resize(n);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < n; ++i) {
      Wheel& s = sc.states[i];
      WheelCollider* w = s.w;
      s.top = w->transform()->TransformPoint(w->center);
      Vector3 local = toBody * (s.top - com);
      sc.x[i] = local.x;
      sc.z[i] = local.z;
      // Beyond the travel, as far as the mount falls in the step: the ground it will reach by the step's
      // end is known at its start, and the substeps meet it when it comes.
      s.fall = std::max(0.0f, -Velocity(s.top).dot(ToBt(up))) * dt;
      btVector3 a = ToBt(s.top + up * Lead(*w)),
                b = ToBt(s.top - up * (w->suspensionDistance + s.fall + kLook));
      btVector3 r(w->radius, w->radius, w->radius);
      lo.setMin(a - r);
      lo.setMin(b - r);
      hi.setMax(a + r);
      hi.setMax(b + r);
    }
    SplitSprungMass(sc.x.data(), sc.z.data(), n, body->mass, sc.split.data());
    sc.candidates.clear();
    Candidates gather;
    gather.self = body;
    gather.out = &sc.candidates;
    world.world->getBroadphase()->aabbTest(lo, hi, gather);
  }

  // The wheel's sphere swept down its travel, from a lead above its mount so that a wheel already in
  // the ground still finds the surface it must stand on: the first touch among the candidates.
  void SweepGround(Wheel& s, float sprung) {
    WheelCollider* w = s.w;
    s.sprung = w->sprungMass_ = sprung;
    float travel = w->suspensionDistance, lead = Lead(*w);
    float reachBelow = travel + s.fall + kLook;
    btVector3 v = Velocity(s.top);
    btVector3 from = ToBt(s.top + up * lead), to = ToBt(s.top - up * reachBelow);
    btVector3 r(w->radius, w->radius, w->radius);
    btVector3 sweepLo = from, sweepHi = from;
    sweepLo.setMin(to);
    sweepHi.setMax(to);
    sweepLo -= r;
    sweepHi += r;
    int layer = w->gameObject()->layer;
    GroundHit hit;
    for (const btCollisionObject* o : sc.candidates) {
      const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
      if (!proxy || !TestAabbAgainstAabb2(sweepLo, sweepHi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
      if (!world.LayersTouch(PartOf(o)->layer, layer)) continue;
      Sweep(o, from, to, ToBt(up), v * dt, w->radius, hit);
    }
    if (hit.object) {
      // How far the spring is pushed in: past its full travel where the wheel is inside the ground,
      // below zero where the ground is still that far beneath the hanging wheel.
      float reach = travel + lead + hit.rise - hit.fraction * (reachBelow + lead);
      StandOn(s, hit, reach);
    } else {
      s.compression = s.reach = 0;
      w->groundCollider_ = nullptr;
    }
    w->grounded_ = s.grounded;
  }

  // The contact's frame, where forces act and the masses they meet.
  void StandOn(Wheel& s, const GroundHit& hit, float reach) {
    WheelCollider* w = s.w;
    float travel = w->suspensionDistance;
    s.grounded = true;
    s.point = FromBt(hit.point);
    // Never away from the mount: a touch on the wheel's upper half cannot hold the body up.
    Vector3 n = FromBt(hit.normal);
    float facing = Vector3::Dot(n, up);
    if (facing < kLeastFacing) n = (n + up * (kLeastFacing - facing)).Normalized();
    s.normal = n;
    s.reach = reach;
    s.compression = Mathf::Clamp(reach, 0.0f, travel);
    PhysicsPart* p = PartOf(hit.object);
    w->groundCollider_ = p->ColliderAt(hit.child);
    s.ground = p->body;
    Vector3 heading = rot * (Quaternion::AngleAxis(w->steerAngle, Vector3::up()) * Vector3::forward());
    s.fwd = Vector3::ProjectOnPlane(heading, s.normal).Normalized();
    s.side = Vector3::Cross(s.normal, s.fwd);
    // Forces act at forceAppPointDistance above the wheel's base at rest (the suspension at its
    // target), below the wheel's mount: raised towards the centre of mass, tyre forces roll and
    // pitch the body less. Slip and suspension speed are measured at the contact itself.
    const JointSpring& sp = w->suspensionSpring;
    float restDrop = travel * (1.0f - sp.targetPosition) + w->radius;
    Vector3 push = s.top - up * (restDrop - w->forceAppPointDistance);
    s.rContact = ToBt(s.point - com);
    s.rTop = ToBt(s.top - com);
    s.rPush = ToBt(push - com);
    s.mFwd = EffectiveMass(rb, s.rContact, s.rPush, ToBt(s.fwd));
    s.mSide = EffectiveMass(rb, s.rContact, s.rPush, ToBt(s.side));
    s.mNormal = EffectiveMass(rb, s.rContact, s.rPush, ToBt(s.normal));
  }

  // Substeps: more at low speed, where slip and the parking rows need the finer resolution.
  void Substeps() {
    Motion m{rb->getLinearVelocity(), rb->getAngularVelocity()};
    steps = m.v.length() < 3 ? 10 : 5;
    float invM = rb->getInvMass();
    Substep k{dt / steps, gMag, invM, &rb->getInvInertiaTensorWorld(), ToBt(up)};
    btVector3 external = rb->getTotalForce() * invM + (body->useGravity ? ToBt(g) : btVector3(0, 0, 0));
    for (Wheel& s : sc.states) {
      const WheelCollider* w = s.w;
      s.inertia = std::max(0.5f * w->mass * w->radius * w->radius, 1e-4f);
      if (s.grounded) PrepareTyre(s, k.h);
    }
    // Springs first, then the stops of the wheels out of travel, then the tyres. Each wheel pushes the
    // body as the wheels before it left it; every other substep takes them in the reverse order, so
    // that neither side of the vehicle always goes first.
    int n = static_cast<int>(sc.states.size());
    for (int step = 0; step < steps; ++step) {
      m.v += external * k.h;
      bool reverse = step % 2 == 1;
      auto at = [&](int i) -> Wheel& { return sc.states[static_cast<size_t>(reverse ? n - 1 - i : i)]; };
      for (int i = 0; i < n; ++i)
        if (at(i).grounded) Spring(at(i), k, m);
      BumpStops(sc.states, k, m, reverse);
      for (int i = 0; i < n; ++i) {
        Wheel& s = at(i);
        if (s.grounded)
          Grip(s, k, m);
        else
          SpinFree(s, k.h);
      }
    }
    rb->applyCentralImpulse(m.impulse);
    rb->applyTorqueImpulse(m.torque);
  }

  void Report() const {
    for (const Wheel& s : sc.states) {
      WheelCollider* w = s.w;
      w->angularVelocity_ = s.spin;
      w->compression_ = s.compression;
      w->spin_ = std::fmod(w->spin_ + w->angularVelocity_ * dt * Mathf::Rad2Deg, 360.0f);
      // Grounded as the step ends: a wheel whose ground was still beneath it never touched.
      w->grounded_ = s.grounded && s.reach >= 0;
      if (!w->grounded_) continue;
      w->hit_.point = s.point;
      w->hit_.normal = s.normal;
      w->hit_.forwardDir = s.fwd;
      w->hit_.sidewaysDir = s.side;
      w->hit_.force = s.forceSum / steps;
      w->hit_.forwardSlip = s.forwardSlip;
      w->hit_.sidewaysSlip = s.sidewaysSlip;
    }
  }
};

// Wheels by body, in creation order of their first wheel.
void WheelCollider::StepAll(PhysicsWorldImpl& world, float dt) {
  WheelScratch& sc = world.wheelScratch;
  FindOwners(world, sc);
  for (size_t first = 0; first < world.wheels.size(); ++first) {
    Rigidbody* body = sc.owners[first].first;
    if (!body || sc.owners[first].second) continue;
    if (!WheelStep::TakeWheels(world, sc, first, body)) continue;
    WheelStep(world, sc, body, dt).Run();
  }
}

void WheelCollider::Describe(TypeBuilder<WheelCollider>& t) {
  ENGINE_FIELDS(t, center, radius, suspensionDistance, forceAppPointDistance, mass, wheelDampingRate,
                motorTorque, brakeTorque, steerAngle);
  ENGINE_STRUCT_FIELDS(t, suspensionSpring, spring, damper, targetPosition);
  ENGINE_STRUCT_FIELDS(t, forwardFriction, extremumSlip, extremumValue, asymptoteSlip, asymptoteValue,
                       stiffness);
  ENGINE_STRUCT_FIELDS(t, sidewaysFriction, extremumSlip, extremumValue, asymptoteSlip, asymptoteValue,
                       stiffness);
}

}  // namespace engine
