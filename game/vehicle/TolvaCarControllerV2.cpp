/*
 * Drives the player's vehicle from input to wheel torque. Start binds the on-screen controls,
 * camera objects, sounds and rigid body; Update turns input into motorInput, steerInput and
 * boostInput, sets the steering and chooses gears; FixedUpdate turns these into brake,
 * differential, anti-roll and motor forces. The two halves meet only in member fields, so a
 * physics step uses the input of the latest frame. canControl gates both: without it input is no
 * longer read and the vehicle is left to slow down. Other components steer the drive mode by
 * writing fwd, rwd and reversing.
 */
#include "game/vehicle/TolvaCarControllerV2.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/common/GameKeys.h"
#include "game/common/LevelEnd.h"
#include "game/vehicle/WheelGround.h"

using namespace engine;

namespace {

// Logs a missing object and a missing component separately and returns null for both, so callers
// must test the pointer before reading a control.
template <typename C>
C* ControlNamed(const char* name) {
  GameObject* o = GameObject::Find(name);
  if (!o) {
    Log::Error("TolvaCarControllerV2: no object \"", name, "\" in the scene");
    return nullptr;
  }
  C* c = o->GetComponent<C>();
  if (!c) Log::Error("TolvaCarControllerV2: \"", name, "\" has no control component");
  return c;
}

// These four helpers let a wheel slot stay empty: it reads as 0 rpm, and writes to it are dropped.
float Rpm(const Ref<WheelCollider>& w) { return w ? w->rpm() : 0.0f; }
void SetMotor(const Ref<WheelCollider>& w, float torque) {
  if (w) w->motorTorque = torque;
}
void SetBrake(const Ref<WheelCollider>& w, float torque) {
  if (w) w->brakeTorque = torque;
}
void SetSteer(const Ref<WheelCollider>& w, float angle) {
  if (w) w->steerAngle = angle;
}

}  // namespace

// Returns null for an empty path or a failed load. The map is static, so all controllers share it,
// and callers share the clip itself.
std::shared_ptr<AudioClip> TolvaCarControllerV2::CachedClip(const AssetRef& asset) {
  // Decoded once a run: a gear change or a crash then starts its sound without reading a file.
  static std::map<std::string, std::shared_ptr<AudioClip>> clips;
  if (asset.path.empty()) return nullptr;
  std::string path = AudioSource::contentRoot + "/" + asset.path;
  auto it = clips.find(path);
  if (it != clips.end()) return it->second;
  std::string error;
  std::shared_ptr<AudioClip> clip = AudioClip::Load(path, &error);
  if (!clip) Log::Error("TolvaCarControllerV2: ", error);
  clips.emplace(path, clip);  // a clip that failed stays failed, logged once
  return clip;
}

// Leaves out empty slots, so an index into the result need not match ExtraRearWheelsCollider or
// the arrays sized from it.
std::vector<WheelCollider*> TolvaCarControllerV2::Extras() const {
  std::vector<WheelCollider*> out;
  for (auto& w : ExtraRearWheelsCollider)
    if (WheelCollider* c = w.get()) out.push_back(c);
  return out;
}

// The rigid body is fetched near the end, so any earlier return leaves rigid unset; FixedUpdate
// tests for that and then does no physics at all.
void TolvaCarControllerV2::Start() {
  // A missing control object stops the set-up; an object without its control component only leaves that
  // control unread (a level may do without boost).
  for (const char* name : {"GasP", "BrakeP", "LeftP", "RightP", "handBP", "BoostP"})
    if (!GameObject::Find(name)) {
      Log::Error("TolvaCarControllerV2: no object \"", name, "\" in the scene");
      return;
    }
  if (GameObject* canvas = GameObject::Find("GameCanvas")) menu_ = canvas->GetComponent<LevelEndFlags>();
  gasPedalUI = ControlNamed<TolvaUIController>("GasP");
  brakePedalUI = ControlNamed<TolvaUIController>("BrakeP");
  leftArrowUI = ControlNamed<TolvaUIController>("LeftP");
  rightArrowUI = ControlNamed<TolvaUIController>("RightP");
  handbrakeUI = ControlNamed<TolvaUIController>("handBP");
  boostUI = ControlNamed<TolvaUIController>("BoostP");
  if (brakePedalUI) {
    defbrakePedalPosition = brakePedalUI->transform()->localPosition();
    if (auto* rt = brakePedalUI->GetComponent<RectTransform>())
      brakeAnchorMin_ = rt->anchorMin, brakeAnchorMax_ = rt->anchorMax;
  }
  // Selects the touch branch in Update whatever the scene had set; DesktopInputs runs only if this
  // is cleared later.
  mobileController = true;
  GameObject* pad = GameObject::Create("TouchPad");
  myPadO = pad;
  myPad = pad->AddComponent<Image>();
  checkSteer();
  checkSens();
  GameObject* fill = GameObject::Find("FillCamObj");
  if (!fill) {
    Log::Error("TolvaCarControllerV2: no object \"FillCamObj\" in the scene");
    return;
  }
  filtheBlank = fill->GetComponent<Image>();
  GameObject* camObject = GameObject::FindWithTag("CamObject");
  GameObject* camIn = GameObject::FindWithTag("CamInObject");
  if (!camObject || !camIn) {
    Log::Error("TolvaCarControllerV2: no object tagged \"", camObject ? "CamInObject" : "CamObject", "\"");
    return;
  }
  myCamObject = camObject->GetComponent<CamObject>();
  InnerObject = camIn->GetComponent<InnerCamP>();
  // EngineStep overwrites maxspeed with 15 in rwd mode, so the configured top speed is kept here
  // for fwd mode to restore.
  maxRec = maxspeed;
  CreateSounds();
  // One flag is set and the other cleared, because EngineStep tests them independently and would
  // run both branches if both were true.
  if (_wheelTypeChoise == WheelType::FWD) {
    fwd = true;
    rwd = false;
  } else {
    fwd = false;
    rwd = true;
  }
  WidgetDashboard = _dashboardType == DashboardType::WidgetDashboard;
  CanvasDashboard = !WidgetDashboard;
  SteeringWheelInit();
  if (wheelSlipTemplate) CreateWheelParticles();
  rigid = GetComponent<Rigidbody>();
  if (!rigid) {
    Log::Error("TolvaCarControllerV2: \"", gameObject()->name, "\" has no rigid body");
    return;
  }
  // Fifty physics steps a second; EngineStep divides by this step to get the acceleration.
  Time::SetFixedDeltaTime(0.02f);
  rigid->maxAngularVelocity = 5;
  // Sized from the full list, empty slots included, so these arrays share its indices.
  RotationValueExtra.assign(ExtraRearWheelsCollider.size(), 0.0f);
  ExtraRotator.assign(ExtraRearWheelsCollider.size(), 0.0f);
  // EngineStep rewrites steerAngle as speed changes; this copy is the low-speed angle it starts
  // from each time.
  defsteerAngle = steerAngle;
  Dragger = DragVal;
  for (auto& r : myWheelMat)
    if (MeshRenderer* m = r.get()) m->material()->SetFloat("_Blend", 0);
}

// A stored sensitivity of 0 would leave tilt steering dead, so it is replaced by 0.1.
void TolvaCarControllerV2::checkSens() {
  gyroTiltMultiplier = keys::Sensitivity.Get();
  if (gyroTiltMultiplier == 0.0f) gyroTiltMultiplier = 0.1f;
}

void TolvaCarControllerV2::checkSteer() {
  // 0 is tilt, 1 the on-screen wheel and 2 the arrow buttons, which is simply both flags off.
  // Another stored value leaves the flags as they were.
  switch (keys::SteerMethod.Get()) {
    case 0: useAccelerometerForSteer = true, steeringWheelControl = false; break;
    case 1: useAccelerometerForSteer = false, steeringWheelControl = true; break;
    case 2: useAccelerometerForSteer = false, steeringWheelControl = false; break;
    default: break;
  }
}

// Only the start sound is played here. The running sound follows canControl by itself: FixedUpdate
// fades it out without control, and EngineStep brings it back.
void TolvaCarControllerV2::KillOrStartEngine(bool on) {
  canControl = on;
  if (on) StartEngineSound();
}

void TolvaCarControllerV2::StartEngineSound() {
  engineStartSound = CreateAudioSource("engineStartAudio", 5, 1, engineStartClip, false, true, true);
}

// Builds the sound on its own child object, so it travels with the vehicle and can be destroyed
// without touching other sources. The caller gets a pointer that is good only as long as that
// object, which is short when destroyAfterFinished is set.
AudioSource* TolvaCarControllerV2::CreateAudioSource(const std::string& audioName, float minDistance,
                                                     float volume, const AssetRef& audioClip, bool loop,
                                                     bool playNow, bool destroyAfterFinished) {
  GameObject* o = GameObject::Create(audioName);
  o->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
  o->transform()->SetParent(transform());
  auto* source = o->AddComponent<AudioSource>();
  source->minDistance = minDistance;
  source->volume = volume;
  source->loop = loop;
  // Fully positional, so the loudness depends on the distance to the listener.
  source->spatialBlend = 1.0f;
  if (!audioClip.path.empty()) {
    source->clipAsset = audioClip;
    source->clip = CachedClip(audioClip);
  }
  if (playNow) source->Play();
  // The clip's length is the delay, so the sound plays out first; without a clip the delay is 0
  // and the silent object goes at once.
  if (destroyAfterFinished) Destroy(o, source->clip ? source->clip->length() : 0.0f);
  return source;
}

// Holds changingGear for half a second and changes currentGear only at the end. Meanwhile the
// input methods ignore the gas, Braking applies no idle brake and AutomaticShifting starts no
// further change.
Routine TolvaCarControllerV2::ChangingGear(int gear) {
  changingGear = true;
  if (!gearShiftingClips.empty()) {
    const AssetRef& clip = gearShiftingClips[Random::Range(0, static_cast<int>(gearShiftingClips.size()))];
    gearShiftingSound = CreateAudioSource("gearShiftingAudio", 5, 0.3f, clip, false, true, true);
  }
  co_await WaitForSeconds(0.5f);
  changingGear = false;
  currentGear = gear;
}

// ---- frame work ------------------------------------------------------------------------------

void TolvaCarControllerV2::Update() {
  CameraDragging();
  // By the list's own index, so an empty slot does not shift which extra wheels steer.
  for (size_t i = 2; i < ExtraRearWheelsCollider.size(); ++i)
    if (WheelCollider* extra = ExtraRearWheelsCollider[i].get(); extra && FrontLeftWheelCollider)
      extra->steerAngle = FrontLeftWheelCollider->steerAngle * 0.5f;
  CameraCountdown();
  TyreMudTint();
  Exhaust();
  // Input, the overturn check and shifting need control; the wheel models, camber and chassis lean
  // below go on without it, so a stalled vehicle still looks right while it rolls.
  if (canControl) {
    if (mobileController) {
      HeldKeysPressControls();
      if (_mobileControllerType == MobileGUIType::WidgetController)
        WidgetControlling();
      else
        UIControlling();
      // Must follow the pedal methods above, which set steerInput from the arrows; placed before
      // them it would steer with the previous frame's value.
      MobileSteeringInputs();
      if (steeringWheelControl && !MenuShown()) SteeringWheelControlling();  // hidden under a menu
    } else {
      DesktopInputs();
    }
    OverturnCheck();
    AutomaticShifting();
  }
  AlignWheelModels();
  Camber();
  if (chassis) ChassisLean();
  if (dashBoard && canControl) Gauges();
}

void TolvaCarControllerV2::DesktopInputs() {
  motorInput = Input::GetAxis("Vertical");
  // During a gear change the gas is cut but the negative half, the brake, still passes.
  if (changingGear) motorInput = Mathf::Clamp(motorInput, -1.0f, 0.0f);
  steerInput = Mathf::Lerp(steerInput, Input::GetAxis("Horizontal"), Time::deltaTime() * 10);
  // Boost multiplies the engine torque, so 1 is neutral and 1.25 adds a quarter.
  boostInput = Input::GetButton("Fire2") ? 1.25f : 1.0f;
  SetSteer(FrontLeftWheelCollider, steerInput * steerAngle);
  SetSteer(FrontRightWheelCollider, steerInput * steerAngle);
}

// Joins both pedals into one signed value: gas 1 and brake 0.4 give 0.6, and during a gear change
// -0.4. If one of the three required controls is missing, the earlier inputs stand.
void TolvaCarControllerV2::UIControlling() {
  if (!gasPedalUI || !brakePedalUI || !handbrakeUI) return;
  motorInput = (changingGear ? 0.0f : gasPedalUI->input) - brakePedalUI->input;
  // The arrows count only when neither other steering method is active, or they would overwrite
  // the tilt value with 0.
  if (!useAccelerometerForSteer && !steeringWheelControl && leftArrowUI && rightArrowUI)
    steerInput = rightArrowUI->input - leftArrowUI->input;
  mobileHandbrake = handbrakeUI->input > 0.1f;
  // A press up to 0.5 stays at the neutral 1; from 0.625 upward the full 1.25 applies.
  if (boostUI) boostInput = Mathf::Clamp(boostUI->input * 2, 1.0f, 1.25f);
}

// The same mapping as UIControlling for the other set of controls; a change to one belongs in
// both.
void TolvaCarControllerV2::WidgetControlling() {
  if (!gasPedal || !brakePedal || !handbrakeGui) return;
  motorInput = (changingGear ? 0.0f : gasPedal->input) - brakePedal->input;
  if (!useAccelerometerForSteer && !steeringWheelControl && leftArrow && rightArrow)
    steerInput = rightArrow->input - leftArrow->input;
  mobileHandbrake = handbrakeGui->input > 0.1f;
  if (boostGui) boostInput = Mathf::Clamp(boostGui->input * 2, 1.0f, 1.25f);
}

void TolvaCarControllerV2::MobileSteeringInputs() {
  float angle;
  if (useAccelerometerForSteer) {
    steerInput = Input::acceleration().x * gyroTiltMultiplier;
    angle = Mathf::Clamp(steerAngle * steerInput, -steerAngle, steerAngle);
  } else if (steeringWheelControl) {
    // The wheel's angle has the opposite sign to the steering: with a steerAngle of 40 and a
    // maximum of 180, a wheel at -90 gives 40 * 0.5 = 20. The maximum must not be 0.
    angle = steerAngle * (-steeringWheelsteerAngle / steeringWheelMaximumsteerAngle);
  } else {
    angle = Mathf::Clamp(steerAngle * steerInput, -steerAngle, steerAngle);
  }
  SetSteer(FrontLeftWheelCollider, angle);
  SetSteer(FrontRightWheelCollider, angle);
}

// Fails the level when a slow vehicle has lain tipped for more than 4 s in total. Moving at 5 or
// faster, or being kinematic, suspends the count.
void TolvaCarControllerV2::OverturnCheck() {
  if (speed >= 5 || !rigid || rigid->isKinematic) return;
  Vector3 e = transform()->eulerAngles();
  auto tipped = [this](float angle) {
    // Euler angles run from 0 to 360, so a lean of 30 the other way reads 330 and passes, while
    // one of 70 reads 290 and counts as tipped.
    if (angle <= 60 || angle >= 300) return;
    resetTime += Time::deltaTime();
    if (resetTime <= 4) return;
    level_end::Fail("TolvaCarControllerV2");
  };
  tipped(e.z);
  tipped(e.x);
}

// Shifts up within 1000 of the top RPM and down below 500 above the minimum. The wide band between
// them matters because a shift itself changes EngineRPM, and close thresholds would make the gears
// hunt.
void TolvaCarControllerV2::AutomaticShifting() {
  if (!automaticGear) return;
  // Gears count from 0, so totalGears - 1 is the last. The sign of the rear wheel's rpm matters
  // because EngineRPM uses its absolute value: rolling backward fast would otherwise shift up.
  if (currentGear < totalGears - 1 && !changingGear && EngineRPM > maxEngineRPM - 1000 &&
      Rpm(RearLeftWheelCollider) >= 0)
    StartCoroutine(ChangingGear(currentGear + 1));
  if (currentGear > 0 && EngineRPM < minEngineRPM + 500 && !changingGear)
    StartCoroutine(ChangingGear(currentGear - 1));
}

// ---- physics work ----------------------------------------------------------------------------

void TolvaCarControllerV2::FixedUpdate() {
  if (!rigid) return;  // set-up did not finish
  // The ground under each wheel sets its grip for the coming step.
  for (auto* w :
       {&FrontLeftWheelCollider, &FrontRightWheelCollider, &RearLeftWheelCollider, &RearRightWheelCollider})
    if (WheelCollider* c = w->get()) wheel_ground::Sample(*c);
  for (WheelCollider* c : Extras()) wheel_ground::Sample(*c);
  // The order counts: Differential sets the ratios that EngineStep multiplies into the torque, and
  // AntiRollBars uses the ground contact of this same step.
  Braking();
  Differential();
  AntiRollBars();
  if (!canControl) {
    for (auto* w : {&FrontLeftWheelCollider, &FrontRightWheelCollider, &RearLeftWheelCollider,
                    &RearRightWheelCollider}) {
      // A wheel collider keeps its last torque until told otherwise, so losing control has to
      // clear it; the light brake then brings the vehicle to rest gradually.
      SetMotor(*w, 0);
      SetBrake(*w, brake / 12);
    }
    if (engineSound) {
      float k = Mathf::Clamp01(Time::deltaTime());
      engineSound->volume = Mathf::Lerp(engineSound->volume, 0, k);
      engineSound->pitch = Mathf::Lerp(engineSound->pitch, 0, k);
    }
    return;
  }
  EngineStep();
}

void TolvaCarControllerV2::SetStopLights(bool on) {
  GameObject* lights = stopLights_.Get();
  if (!lights) return;
  // Switches the children and leaves the holder itself active.
  for (Transform* c : lights->transform()->children()) c->gameObject()->SetActive(on);
}

// Tries three cases in order: the handbrake, a pedal or gear change, and finally no input. The
// first that applies returns, so the handbrake outranks the gas.
void TolvaCarControllerV2::Braking() {
  std::vector<WheelCollider*> extras = Extras();
  if (Input::GetButton("Jump") || mobileHandbrake) {
    SetBrake(RearLeftWheelCollider, brake);
    SetBrake(RearRightWheelCollider, brake);
    return;
  }
  // Input within 0.05 of zero counts as released. A gear change also enters here, with its gas cut
  // to 0, so the wheels run free instead of taking the idle brake.
  if (std::fabs(motorInput) > 0.05f || changingGear) {
    if (motorInput >= 0) {
      for (auto* w : {&FrontLeftWheelCollider, &FrontRightWheelCollider, &RearLeftWheelCollider,
                      &RearRightWheelCollider})
        SetBrake(*w, 0);
      for (WheelCollider* w : extras) w->brakeTorque = 0;
      SetStopLights(false);
    } else {
      SetBrake(FrontLeftWheelCollider, brake * std::fabs(motorInput));
      SetBrake(FrontRightWheelCollider, brake * std::fabs(motorInput));
      // The rear brakes at half strength: with a brake of 1000 and motorInput at -0.8 the front
      // wheels get 800 each and the rear 400.
      float rear = brake * std::fabs(motorInput * 0.5f);
      SetBrake(RearLeftWheelCollider, rear);
      SetBrake(RearRightWheelCollider, rear);
      for (WheelCollider* w : extras) w->brakeTorque = rear;
      SetStopLights(true);
    }
    return;
  }
  // With no pedal pressed, a twenty-fifth of the brake acts as rolling resistance, so the vehicle
  // slows down on its own.
  for (auto* w :
       {&FrontLeftWheelCollider, &FrontRightWheelCollider, &RearLeftWheelCollider, &RearRightWheelCollider})
    SetBrake(*w, brake / 25);
  SetStopLights(false);
}

// Null when no object is tagged "Player" or it has no controller. This can change during set-up,
// so callers that start early ask again.
TolvaCarControllerV2* TolvaCarControllerV2::OfPlayer() {
  GameObject* player = GameObject::FindWithTag("Player");
  return player ? player->GetComponent<TolvaCarControllerV2>() : nullptr;
}

// Splits drive by wheel speed. Right 120 and left 80 rpm give a difference of 40 and a sum of 200:
// left gets (205 - 40) / 200 = 0.825, right 1.225, clamped to 1. At equal speeds the added 5 puts
// both above 1, so both drive fully.
TolvaCarControllerV2::DiffRatios TolvaCarControllerV2::DifferentialRatios(float leftRpm, float rightRpm) {
  float r = std::fabs(rightRpm), l = std::fabs(leftRpm);
  // The limit of 50 caps the loss at higher speeds: with a sum of 400 the lower share is at least
  // 355 / 400, about 0.89.
  float difference = Mathf::Clamp(r - l, -50.0f, 50.0f);
  // At standstill both sums are zero: the quotient is +inf and clamps to full drive on both sides.
  float sum = r + l;
  if (!(sum > 0)) return {1.0f, 1.0f, difference};
  return {Mathf::Clamp01((sum + 5 - difference) / sum), Mathf::Clamp01((sum + 5 + difference) / sum),
          difference};
}

void TolvaCarControllerV2::Differential() {
  if (!useDifferantial) {
    differantialRatioLeft = differantialRatioRight = 1;
    return;
  }
  auto pair = [this](const Ref<WheelCollider>& left, const Ref<WheelCollider>& right) {
    DiffRatios d = DifferentialRatios(Rpm(left), Rpm(right));
    differantialDifference = d.difference;
    differantialRatioLeft = d.left;
    differantialRatioRight = d.right;
  };
  // Both calls write the same three fields, so the rear pair would win if fwd and rwd were both
  // set.
  if (fwd) pair(FrontLeftWheelCollider, FrontRightWheelCollider);
  if (rwd) pair(RearLeftWheelCollider, RearRightWheelCollider);
}

// Resists body roll by comparing the suspension on both sides of an axle and pushing it level.
// Left at 0.2, right at 0.7 and antiRoll 5000 give a force of -2500: the compressed left side is
// pushed up by 2500 and the right side down by as much.
void TolvaCarControllerV2::AntiRollBars() {
  auto bar = [this](const Ref<WheelCollider>& left, const Ref<WheelCollider>& right) {
    if (!left || !right) return;
    // Gives the suspension's extension, from 0 compressed to 1 hanging free; a wheel off the
    // ground counts as 1.
    auto travel = [](WheelCollider* w, bool* grounded) {
      WheelHit hit;
      *grounded = w->GetGroundHit(&hit);
      if (!*grounded) return 1.0f;
      // The contact's depth below the hub less the radius is the extension: y = -0.5, radius 0.4
      // and suspensionDistance 0.2 give 0.1 / 0.2 = 0.5.
      float y = w->transform()->InverseTransformPoint(hit.point).y;
      return (-y - w->radius) / w->suspensionDistance;
    };
    bool groundedL, groundedR;
    float travelL = travel(left.get(), &groundedL);
    float travelR = travel(right.get(), &groundedR);
    float force = (travelL - travelR) * antiRoll;
    // Only a wheel on the ground is pushed, as an airborne one has nothing to brace against.
    if (groundedL) rigid->AddForceAtPosition(left->transform()->up() * -force, left->transform()->position());
    if (groundedR)
      rigid->AddForceAtPosition(right->transform()->up() * force, right->transform()->position());
  };
  bar(FrontLeftWheelCollider, FrontRightWheelCollider);
  bar(RearLeftWheelCollider, RearRightWheelCollider);
  // The extra turning torque needs both rear wheels on the ground; otherwise steering would spin
  // the vehicle in the air.
  if (RearLeftWheelCollider && RearRightWheelCollider && RearLeftWheelCollider->isGrounded() &&
      RearRightWheelCollider->isGrounded())
    rigid->AddRelativeTorque({0, steerInput * 5000, 0});
}

// Computes speed, drag, steering range and EngineRPM first, then the sound, and last the motor
// torque of each wheel. The torque part sets a value or clears it on purpose, because a wheel
// keeps what it was last given.
void TolvaCarControllerV2::EngineStep() {
  float dt = Time::fixedDeltaTime();
  // The limits compared with speed use this tripled scale: 5 units a second reads as 15, which is
  // the rwd cap.
  speed = rigid->velocity().Magnitude() * 3.0f;
  // In the vehicle's own axes z is forward, so v.z is negative while it rolls backward.
  Vector3 v = transform()->InverseTransformDirection(rigid->velocity());
  acceleration = (v.z - lastVelocity) / dt;
  lastVelocity = v.z;
  // Speeding up adds drag, 0.5 at an acceleration of 25 and at most 1; slowing down clamps to 0
  // and adds none.
  rigid->drag = Mathf::Clamp01(acceleration / 50) + Dragger + FRD + FLD + RRD + RLD;
  // Narrows the steering with speed: from 40 at rest to 10 at a speed of 100, a speed of 50 gives
  // 25. Starting from defsteerAngle matters, since starting from steerAngle would shrink it
  // further each step.
  steerAngle = Mathf::Lerp(defsteerAngle, highspeedsteerAngle, speed / highspeedsteerAngleAtspeed);
  float rearRpm = Rpm(RearLeftWheelCollider) + Rpm(RearRightWheelCollider);
  // RPM is derived from the rear wheels and divided by the gear: with a minimum of 1000, a rate of
  // 10 and 600 rpm summed, gear 0 gives 7000 and gear 1 gives 3500.
  EngineRPM = Mathf::Clamp((minEngineRPM + gearShiftRate * std::fabs(rearRpm)) / (currentGear + 1),
                           minEngineRPM, maxEngineRPM);
  // When none of the three conditions holds, for example at speed with the gas down, the flag
  // keeps its last value.
  if (autoReverse)
    canGoReverseNow = true;
  else if (motorInput >= -0.1f && speed < 5)
    canGoReverseNow = true;
  else if (motorInput < 0 && v.z > 1)
    canGoReverseNow = false;
  if (engineSound) {
    // In rwd reverse the size of the input sets the loudness, whatever its sign; elsewhere a
    // negative input falls to the quiet floor of 0.35.
    float m = (rwd && reversing) ? std::fabs(motorInput) : motorInput;
    float k = Mathf::Clamp01(Time::deltaTime() * 5);
    engineSound->volume = Mathf::Lerp(engineSound->volume, Mathf::Clamp(m, 0.35f, 0.85f), k);
    engineSound->pitch =
        Mathf::Lerp(engineSound->pitch,
                    1 + Mathf::Clamp01((EngineRPM - minEngineRPM / 1.5f) / (minEngineRPM + maxEngineRPM)), k);
  }

  // A gear without a curve gives a null pointer and a factor of 0, so forward drive stops instead
  // of reading past the list.
  const AnimationCurve* curve = currentGear >= 0 && currentGear < static_cast<int>(engineTorqueCurve.size())
                                    ? &engineTorqueCurve[static_cast<size_t>(currentGear)]
                                    : nullptr;
  float curveValue = curve ? curve->Evaluate(speed) : 0.0f;
  // Forward torque for one side. The clamp turns negative input into 0, so braking never drives
  // backward, and the curve is read by speed, not by RPM.
  auto T = [&](float ratio) {
    return engineTorque * boostInput * Mathf::Clamp01(motorInput * ratio) * curveValue;
  };
  // Reverse torque is plain input times engineTorque with the sign turned, without boost, curve or
  // differential: half gas at 2000 gives -1000.
  float R = -(motorInput * engineTorque);
  std::vector<WheelCollider*> extras = Extras();
  // Tests the list and not the filled slots, so a list of empty slots still counts as having extra
  // wheels and leaves the front pair undriven.
  bool noExtras = ExtraRearWheelsCollider.empty();
  auto rearAndExtras = [&](float torque) {
    SetMotor(RearLeftWheelCollider, torque);
    SetMotor(RearRightWheelCollider, torque);
    for (WheelCollider* w : extras) w->motorTorque = torque;
  };
  // A four-wheel vehicle drives its front pair in High and Reverse, so the cut-offs must release it
  // too, or the front wheels keep their last torque and the vehicle runs past the cap.
  auto cutDriven = [&] {
    rearAndExtras(0);
    if (noExtras) {
      SetMotor(FrontLeftWheelCollider, 0);
      SetMotor(FrontRightWheelCollider, 0);
    }
  };

  if (rwd) {
    maxspeed = 15;
    // The rpm limit catches wheels that spin freely while the vehicle itself is still slow.
    if (speed > 15 || std::fabs(Rpm(RearLeftWheelCollider)) > 3000 ||
        std::fabs(Rpm(RearRightWheelCollider)) > 3000) {
      cutDriven();
    } else if (!reversing) {
      SetMotor(RearLeftWheelCollider, T(differantialRatioLeft));
      SetMotor(RearRightWheelCollider, T(differantialRatioRight));
      // A negative local x is the left side, so each extra wheel takes the ratio of the side it
      // sits on.
      for (WheelCollider* w : extras)
        w->motorTorque =
            w->transform()->localPosition().x < 0 ? T(differantialRatioLeft) : T(differantialRatioRight);
      if (noExtras) {
        SetMotor(FrontLeftWheelCollider, T(differantialRatioLeft));
        SetMotor(FrontRightWheelCollider, T(differantialRatioRight));
      }
    }
    // Comes after the forward part and has the last word: reversing at a speed of 20 is cut by the
    // cap of 15 above, then driven again here up to 30.
    if (reversing) {
      if (speed < 30 && std::fabs(Rpm(RearLeftWheelCollider)) < 3000 &&
          std::fabs(Rpm(RearRightWheelCollider)) < 3000) {
        rearAndExtras(R);
        if (noExtras) {
          SetMotor(FrontLeftWheelCollider, R);
          SetMotor(FrontRightWheelCollider, R);
        }
      } else {
        cutDriven();
      }
    }
  }
  // Despite the flag's name the rear pair is driven here; the front pair only supplies the rpm
  // that is checked.
  if (fwd) {
    maxspeed = maxRec;
    if (speed > maxRec || std::fabs(Rpm(FrontLeftWheelCollider)) > 3000 ||
        std::fabs(Rpm(FrontRightWheelCollider)) > 3000) {
      SetMotor(RearLeftWheelCollider, 0);
      SetMotor(RearRightWheelCollider, 0);
    } else if (!reversing) {
      SetMotor(RearLeftWheelCollider, T(differantialRatioLeft));
      SetMotor(RearRightWheelCollider, T(differantialRatioRight));
      // The rwd mode drives these wheels, so a switch to this one has to clear the torque left in
      // them.
      for (WheelCollider* w : extras) w->motorTorque = 0;
      if (noExtras) {
        SetMotor(FrontLeftWheelCollider, 0);
        SetMotor(FrontRightWheelCollider, 0);
      }
    }
    // As in the rwd part, this follows the forward case and decides last, with its own limit of 30
    // in place of maxRec.
    if (reversing) {
      if (speed < 30 && std::fabs(Rpm(FrontLeftWheelCollider)) < 3000 &&
          std::fabs(Rpm(FrontRightWheelCollider)) < 3000) {
        SetMotor(RearLeftWheelCollider, R);
        SetMotor(RearRightWheelCollider, R);
        for (WheelCollider* w : extras) w->motorTorque = 0;
      } else {
        rearAndExtras(0);
      }
    }
  }
}

// ---- scene files and messages -----------------------------------------------------------------

void TolvaCarControllerV2::Describe(TypeBuilder<TolvaCarControllerV2>& t) {
  using C = TolvaCarControllerV2;
  ENGINE_FIELDS(
      t, myWheelMat, mobileController, WidgetDashboard, CanvasDashboard, useAccelerometerForSteer,
      steeringWheelControl, gyroTiltMultiplier, demoGUI, dashBoard, gasPedal, brakePedal, leftArrow,
      rightArrow, handbrakeGui, boostGui, gasPedalUI, brakePedalUI, leftArrowUI, rightArrowUI, handbrakeUI,
      boostUI, FrontLeftWheelTransform, FrontRightWheelTransform, RearLeftWheelTransform,
      RearRightWheelTransform, FrontLeftWheelCollider, FrontRightWheelCollider, RearLeftWheelCollider,
      RearRightWheelCollider, ExtraRearWheelsTransform, ExtraRearWheelsCollider, SteeringWheel, rwd, fwd, COM,
      steeringAssistanceDivider, driftAngle, canControl, driftMode, autoReverse, automaticGear,
      canGoReverseNow, engineTorqueCurve, gearSpeed, engineTorque, maxEngineRPM, minEngineRPM, steerAngle,
      highspeedsteerAngle, highspeedsteerAngleAtspeed, antiRoll, speed, brake, maxspeed, maxRec,
      useDifferantial, differantialRatioRight, differantialRatioLeft, differantialDifference, resetTime,
      currentGear, totalGears, changingGear, gearShiftRate, _rotationValueFL, _rotationValueFR,
      _rotationValueRL, _rotationValueRR, RotationValueExtra, ExtraRotator, defsteerAngle,
      _forwardStiffnessFL, _forwardStiffnessFR, _forwardStiffnessRL, _forwardStiffnessRR, _stiffnessFL,
      _stiffnessFR, _stiffnessRL, _stiffnessRR, FLRotator, FRRotator, RLRotator, RRRotator, reversing,
      headLightsOn, acceleration, lastVelocity, gearTimeMultiplier, skidSound, skidClip, crashSound,
      crashClips, engineStartSound, engineStartClip, engineSound, engineClip, gearShiftingSound,
      gearShiftingClips, collisionForceLimit, motorInput, steerInput, boostInput, EngineRPM, UIInputs,
      RPMNeedle, KMHNeedle, RPMNeedleRotation, KMHNeedleRotation, smoothedNeedleRotation, WidgetInputs,
      WidgetRPMNeedle, WidgetKMHNeedle, minimumRPMNeedleAngle, maximumRPMNeedleAngle, minimumKMHNeedleAngle,
      maximumKMHNeedleAngle, wheelSlipTemplate, wheelSlipTemplateName, _wheelParticles, chassis,
      chassisVerticalLean, chassisHorizontalLean, horizontalLean, verticalLean, headLights, brakeLights,
      reverseLights, steeringWheelMaximumsteerAngle, steeringWheelGuiScale, steeringWheelXOffset,
      steeringWheelYOffset, steeringWheelPivotPos, steeringWheelResetPosspeed, steeringWheelTexture,
      steeringWheelsteerAngle, steeringWheelIsTouching, steeringWheelWheelCenter, steeringWheelOldAngle,
      touchId, touchPos, Egzos, Egzos2, FLD, FRD, RLD, RRD, Dragger, DragVal, HeatLimit, myCamObject,
      InnerObject, filtheBlank, myPadO, myPad, OnceGetMan, ClickPos, DropPos, deltaPos, TempoOut, Counter,
      wrand);
  // Each enum value is paired with its name as text, so reordering the enumerators leaves these
  // names valid.
  ENGINE_ENUM(t, _mobileControllerType,
              {{"WidgetController", C::MobileGUIType::WidgetController},
               {"UIController", C::MobileGUIType::UIController}});
  ENGINE_ENUM(t, _dashboardType,
              {{"CanvasDashboard", C::DashboardType::CanvasDashboard},
               {"WidgetDashboard", C::DashboardType::WidgetDashboard}});
  ENGINE_ENUM(t, _wheelTypeChoise, {{"FWD", C::WheelType::FWD}, {"RWD", C::WheelType::RWD}});
  // Other objects call these methods by text through SendMessage, so renaming a string here also
  // means changing its senders.
  t.Message("checkSens", &C::checkSens)
      .Message("checkSteer", &C::checkSteer)
      .Message("DragHigher", &C::DragHigher)
      .Message("DragReduce", &C::DragReduce)
      .Message("KillOrStartEngine", &C::KillOrStartEngine)
      .Message("StartEngineSound", &C::StartEngineSound)
      .Message("MobileGUI", &C::MobileGUI);
  // These are the names that Start looks up; a lookup added or renamed there needs the same change
  // here.
  for (const char* name :
       {"GasP", "BrakeP", "LeftP", "RightP", "handBP", "BoostP", "FillCamObj", "GameCanvas"})
    t.LooksUpObject(name);
  t.LooksUpTag("CamObject").LooksUpTag("CamInObject");
}
