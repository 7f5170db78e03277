// The vehicle's looks and sounds: wheel models on the ground (sunk in mud), camber, body lean, the
// cabin steering wheel, tyre mud, exhaust, wheel particles, sound sources, the crash sound and the
// built-in gauges.
#include <cmath>

#include "engine/audio/AudioLowPassFilter.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneBuilder.h"
#include "game/common/VehicleHooks.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

namespace {

// A wheel's extra body drag while it stands in mud; four wheels add 1.8.
constexpr float kMudDrag = 0.45f;
// How far a wheel model sinks into mud, and the share of mud in the ground that counts as mud.
constexpr float kMudSink = 0.2f;
// The test against this is strict, so a wheel on exactly half mud still counts as standing on firm
// ground.
constexpr float kMudWeight = 0.5f;

// A missing wheel, a wheel in the air and a slip that is not finite all read as 0. The last
// matters because driftAngle is blended from its own previous value: a single NaN let in here
// would stay in it for good.
float SidewaysSlip(const Ref<WheelCollider>& w) {
  WheelHit hit;
  if (!w || !w->GetGroundHit(&hit) || !std::isfinite(hit.sidewaysSlip)) return 0;
  return hit.sidewaysSlip;
}

}  // namespace

// Places each wheel model at its collider's pose, chooses a spin factor from the ground, then
// turns the model by the accumulated spin, the steering and the drift. It reads
// groundLayerWeights, which wheel_ground::Sample fills after a physics step, and the collider
// rotation that Camber tilts.
void TolvaCarControllerV2::AlignWheelModels() {
  float s = transform()->lossyScale().y;
  float dt = Time::deltaTime();
  struct Wheel {
    WheelCollider* collider;
    Transform* model;
    float* rotation;
    float* rotator;
    float* drag;  // null for the extra wheels, which add none
    bool front, extra;
  };
  std::vector<Wheel> wheels = {{FrontLeftWheelCollider.get(), FrontLeftWheelTransform.get(),
                                &_rotationValueFL, &FLRotator, &FLD, true, false},
                               {FrontRightWheelCollider.get(), FrontRightWheelTransform.get(),
                                &_rotationValueFR, &FRRotator, &FRD, true, false},
                               {RearLeftWheelCollider.get(), RearLeftWheelTransform.get(), &_rotationValueRL,
                                &RLRotator, &RLD, false, false},
                               {RearRightWheelCollider.get(), RearRightWheelTransform.get(),
                                &_rotationValueRR, &RRRotator, &RRD, false, false}};
  // The extra wheels come as two parallel lists, so only indexes present in both are used: three
  // colliders with two models give two wheels.
  size_t extras = std::min(ExtraRearWheelsCollider.size(), ExtraRearWheelsTransform.size());
  // Both arrays must reach their full size before the loop below takes addresses into them, since
  // a later resize could move the storage and leave the pointers dangling.
  if (RotationValueExtra.size() < extras) RotationValueExtra.resize(extras, 0.0f);
  if (ExtraRotator.size() < extras) ExtraRotator.resize(extras, 0.0f);
  for (size_t i = 0; i < extras; ++i)
    wheels.push_back({ExtraRearWheelsCollider[i].get(), ExtraRearWheelsTransform[i].get(),
                      &RotationValueExtra[i], &ExtraRotator[i], nullptr, false, true});

  for (const Wheel& w : wheels) {
    if (!w.collider || !w.model) continue;  // an empty slot leaves only that wheel unaligned
    Vector3 centre;
    w.collider->GetWorldPose(&centre, nullptr);
    Vector3 up = w.collider->transform()->up();
    WheelHit hit;
    // The physics wheel's own contact (a swept sphere) places the model, so it sits where the wheel
    // stands even on an edge; in the air the pose hangs at full travel.
    if (!w.collider->GetGroundHit(&hit)) {
      // In the air only the position is written; the spin factor, the drag and inMud keep what the
      // last ground contact gave them.
      w.model->SetPosition(centre);
    } else if (!w.extra && hit.collider && hit.collider->gameObject()->layer == LayerMask::kVehicle) {
      // On another vehicle's body the model stays where it was.
    } else {
      // Index 0 is the terrain's first layer, taken as mud by its place in the list, while
      // LayerGrip goes by the texture's name. A terrain has to list its mud first for the two to
      // agree.
      bool mud = w.collider->groundLayerWeights[0] > kMudWeight;
      auto* effects = w.model->gameObject()->GetComponent<WheelMudHook>();
      if (!effects && !missingMudHookLogged_) {
        missingMudHookLogged_ = true;
        Log::Warning("TolvaCarControllerV2: wheel model \"", w.model->gameObject()->name,
                     "\" has no wheel effects: no mud is thrown from it");
      }
      if (mud) {
        // The sink follows the wheel's own up axis and grows with the vehicle's height scale: at
        // scale 1.5 the model goes down 0.3. Without a WheelMudHook the model still sinks; only
        // the inMud flag is left out.
        w.model->SetPosition(centre - up * (kMudSink * s));
        *w.rotator = w.front ? 10.0f : (w.collider->motorTorque > 0 ? 20.0f : 6.0f);
        if (w.drag) *w.drag = kMudDrag;
      } else {
        // On firm ground the factor is 6, which turns revolutions per minute into degrees per
        // second (360 / 60). At 100 rpm and a 0.02 s frame the model turns 12 degrees; the larger
        // factors used in mud make it appear to spin faster than it rolls.
        w.model->SetPosition(centre);
        *w.rotator = 6;
        if (w.drag) *w.drag = 0;
      }
      if (effects) effects->inMud = mud;
    }
    Quaternion base = w.collider->transform()->rotation();
    float yaw = w.front || w.extra ? w.collider->steerAngle + driftAngle / steeringAssistanceDivider : 0.0f;
    float q = base.z;  // the collider's camber, taken as degrees: a hair of lean on the model
    // Front and extra wheels add this frame's spin before the model is turned and the other rear
    // wheels after it, so those rear models show the angle reached in the previous frame.
    if (w.front || w.extra) *w.rotation += w.collider->rpm() * *w.rotator * dt;
    w.model->SetRotation(base * Quaternion::Euler(*w.rotation, yaw, q));
    if (!w.front && !w.extra) *w.rotation += w.collider->rpm() * *w.rotator * dt;
  }
  // Updated after the loop, so the wheels above were turned with the previous frame's drift. A
  // 0.02 s frame closes 4% of the gap to the rear right wheel's slip.
  driftAngle =
      Mathf::Lerp(driftAngle, Mathf::Clamp(SidewaysSlip(RearRightWheelCollider), -35.0f, 35.0f), dt * 2);

  if (SteeringWheel && speed > 0) {
    // The tremor's size drifts towards a random target of up to half the speed, so at speed 50 the
    // target lies between 0 and 25 degrees.
    wrand = Mathf::Lerp(wrand, Random::Range(0.0f, speed * 0.5f), dt);
    // PingPong needs a positive length, hence the test on wrand. Its result runs between 0 and
    // wrand, so the tremor added to the steering below stays within that same range.
    float shake =
        wrand > 0 ? Mathf::PingPong(static_cast<float>(Time::time()) * std::min(speed / 5, 0.9f), wrand) : 0;
    float steer = FrontLeftWheelCollider ? FrontLeftWheelCollider->steerAngle : 0.0f;
    SteeringWheel->SetLocalEulerAngles({0, 0, 2 * steer + wrand - shake});
  }
}

// Tilts each wheel collider by its load, from 1 degree one way when unloaded to 1 degree the other
// way at a force of 8000 or more, mirrored between left and right. A left wheel carrying 4000
// stands at 0 and one in the air at 1. AlignWheelModels carries the tilt over to the models.
void TolvaCarControllerV2::Camber() {
  auto tilt = [](const Ref<WheelCollider>& w, bool left) {
    if (!w) return;
    WheelHit hit;
    float t = w->GetGroundHit(&hit) ? Mathf::Clamp01(hit.force / 8000) : 0.0f;
    Vector3 e = w->transform()->localEulerAngles();
    w->transform()->SetLocalEulerAngles({e.x, e.y, left ? Mathf::Lerp(1, -1, t) : Mathf::Lerp(-1, 1, t)});
  };
  tilt(FrontLeftWheelCollider, true);
  tilt(FrontRightWheelCollider, false);
  tilt(RearLeftWheelCollider, true);
  tilt(RearRightWheelCollider, false);
}

// Eases the body's pitch and roll towards values taken from the rigid body's spin, each held
// within 3 degrees, then keeps the centre of mass on the COM marker. A set rigid requires a set
// chassis.
void TolvaCarControllerV2::ChassisLean() {
  if (!rigid) return;
  float k = Mathf::Clamp01(Time::deltaTime() * 3);
  Vector3 spin = rigid->angularVelocity();
  verticalLean = Mathf::Clamp(Mathf::Lerp(verticalLean, spin.x * chassisVerticalLean, k), -3.0f, 3.0f);
  // Only the sign of this slip is used: it picks the side of the roll, while the yaw rate gives
  // its size. A slip of 0 falls on the positive side.
  float side = Mathf::Clamp(SidewaysSlip(RearRightWheelCollider), -1.0f, 1.0f);
  float yawRate = std::fabs(transform()->InverseTransformDirection(spin).y);
  horizontalLean = Mathf::Clamp(
      Mathf::Lerp(horizontalLean, chassisHorizontalLean * (side > 0 ? -1.0f : 1.0f) * yawRate, k), -3.0f,
      3.0f);
  // The body mesh pitches and rolls on its mount; its heading stays the vehicle's.
  Transform* body = chassis->transform();
  body->SetLocalEulerAngles({verticalLean, body->localEulerAngles().y, horizontalLean});
  if (COM) {
    // The marker's local position is multiplied by the vehicle's scale, so a marker at y -0.5 on a
    // vehicle scaled by 2 gives -1. The rigid body is written only when the result differs.
    Vector3 c = COM->localPosition(), scale = transform()->localScale();
    Vector3 com{c.x * scale.x, c.y * scale.y, c.z * scale.z};
    if ((rigid->centerOfMass - com).SqrMagnitude() > 0) rigid->centerOfMass = com;
  }
}

void TolvaCarControllerV2::TyreMudTint() {
  // The first renderer stands for the whole set: if it is empty nothing is tinted, and once its
  // blend reaches 1 the work stops for all of them.
  if (myWheelMat.empty() || !myWheelMat[0] || speed == 0) return;
  if (myWheelMat[0]->material()->GetFloat("_Blend") >= 1) return;
  // At speed 50 the blend grows by 0.5 a second, so fresh tyres are fully covered after two
  // seconds of driving.
  float step = Time::deltaTime() * speed / 100;
  for (auto& r : myWheelMat)
    if (MeshRenderer* m = r.get()) {
      Material* mat = m->material();
      mat->SetFloat("_Blend", Mathf::MoveTowards(mat->GetFloat("_Blend"), 1, step));
    }
}

// Below gear 1 the smoke follows the throttle directly, half throttle giving a rate of 40; from
// gear 1 up the rate fades towards 0 instead.
void TolvaCarControllerV2::Exhaust() {
  float k = Mathf::Clamp01(Time::deltaTime());
  for (auto* pipe : {&Egzos, &Egzos2}) {
    if (!*pipe) continue;
    auto* smoke = (*pipe)->GetComponent<ParticleSystem>();
    if (!smoke) continue;
    // Braking gives no negative rate: the pipe just goes quiet.
    if (currentGear < 1)
      smoke->emissionRate = std::max(motorInput * 80, 0.0f);
    else
      smoke->emissionRate = Mathf::Lerp(smoke->emissionRate, 0, k);
    // With the throttle at exactly 0 the colour jumps to opaque black, so the next press starts
    // with a dark puff that thins to pale grey, four times faster from gear 1 up.
    if (motorInput == 0)
      smoke->startColor = {0, 0, 0, 1};
    else
      smoke->startColor = Color::Lerp(smoke->startColor, {0.3f, 0.3f, 0.35f, 0.1f},
                                      currentGear < 1 ? k : Mathf::Clamp01(Time::deltaTime() * 4));
  }
}

void TolvaCarControllerV2::CreateWheelParticles() {
  wheelSlipTemplateName = wheelSlipTemplate.name + "(Clone)";
  _wheelParticles.clear();
  // This vehicle's four, not every object of that name: two vehicles may share the template.
  const Ref<WheelCollider>* at[] = {&FrontRightWheelCollider, &FrontLeftWheelCollider,
                                    &RearRightWheelCollider, &RearLeftWheelCollider};
  for (const Ref<WheelCollider>* w : at) {
    GameObject* o = Instantiate(wheelSlipTemplate, transform()->position(), transform()->rotation());
    if (!o) return;
    // Added even when the wheel slot is empty, so an index in the list keeps meaning the same
    // wheel.
    _wheelParticles.push_back(o);
    if (WheelCollider* c = w->get()) {
      o->transform()->SetPosition(c->transform()->position());
      o->transform()->SetParent(c->transform());
    }
  }
}

void TolvaCarControllerV2::CreateSounds() {
  // Every clip is requested here, including the crash and gear sounds that get no source yet.
  for (const AssetRef* clip : {&engineClip, &skidClip, &engineStartClip}) CachedClip(*clip);
  for (auto* list : {&crashClips, &gearShiftingClips})
    for (const AssetRef& clip : *list) CachedClip(clip);
  engineSound = CreateAudioSource("MyengineSound", 5, 0, engineClip, true, true, false);
  engineSound->gameObject()->AddComponent<AudioLowPassFilter>();
  skidSound = CreateAudioSource("skidSounder", 5, 0, skidClip, true, true, false);
  skidSound->gameObject()->AddComponent<AudioLowPassFilter>();
}

void TolvaCarControllerV2::OnCollisionEnter(const Collision& collision) {
  if (collision.contacts.empty() || collision.relativeVelocity.Magnitude() <= collisionForceLimit ||
      crashClips.empty())
    return;
  // Only the first contact decides: a hit taken by a collider on the parent object makes no sound.
  const Collider* own = collision.contacts[0].thisCollider;
  Transform* parent = transform()->parent();
  if (own && parent && own->gameObject() == parent->gameObject()) return;
  const AssetRef& clip =
      crashClips[static_cast<size_t>(Random::Range(0, static_cast<int>(crashClips.size())))];
  crashSound = CreateAudioSource("crashSound", 5, 1, clip, false, true, true);
}

// Feeds the dashboard record picked by WidgetDashboard, then turns that dashboard's needles.
// Without a record it stops before any needle moves.
void TolvaCarControllerV2::Gauges() {
  TolvaDashboardInputs* record = WidgetDashboard ? WidgetInputs.get() : UIInputs.get();
  if (!record) {
    Log::Error("TolvaCarControllerV2: no TolvaDashboardInputs for the ",
               WidgetDashboard ? "widget dashboard (WidgetInputs)" : "canvas dashboard (UIInputs)");
    return;
  }
  record->RPM = EngineRPM;
  record->KMH = speed;
  // Reverse shows as -1 once the front left wheel rolls backwards at 10 rpm or more, whatever
  // currentGear says.
  record->Gear = FrontLeftWheelCollider && FrontLeftWheelCollider->rpm() <= -10
                     ? -1.0f
                     : static_cast<float>(currentGear);
  // The sweep starts at two thirds of minEngineRPM. With limits of 1000 and 7000, 4000 rpm gives
  // (4000 - 667) / 8000, about 0.42 of the way.
  RPMNeedleRotation = Mathf::Lerp(minimumRPMNeedleAngle, maximumRPMNeedleAngle,
                                  (EngineRPM - minEngineRPM / 1.5f) / (minEngineRPM + maxEngineRPM));
  KMHNeedleRotation =
      Mathf::Lerp(minimumKMHNeedleAngle, maximumKMHNeedleAngle, maxspeed != 0 ? speed / maxspeed : 0);
  // Only the RPM needle is smoothed; the speed needle takes its angle directly.
  smoothedNeedleRotation = Mathf::Lerp(smoothedNeedleRotation, RPMNeedleRotation, Time::deltaTime() * 5);
  auto turn = [](Transform* needle, float angle) {
    if (!needle) return;
    Vector3 e = needle->eulerAngles();
    needle->SetEulerAngles({e.x, e.y, -angle});
  };
  if (WidgetDashboard) {
    turn(WidgetRPMNeedle ? WidgetRPMNeedle->transform() : nullptr, smoothedNeedleRotation);
    turn(WidgetKMHNeedle ? WidgetKMHNeedle->transform() : nullptr, KMHNeedleRotation);
  } else {
    turn(RPMNeedle.get(), smoothedNeedleRotation);
    turn(KMHNeedle.get(), KMHNeedleRotation);
  }
}
