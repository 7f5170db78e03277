#include "game/vehicle/TolvaCarControllerV2.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/common/GameKeys.h"
#include "game/common/LevelEnd.h"

using namespace engine;

namespace {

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

std::vector<WheelCollider*> TolvaCarControllerV2::Extras() const {
  std::vector<WheelCollider*> out;
  for (auto& w : ExtraRearWheelsCollider)
    if (WheelCollider* c = w.get()) out.push_back(c);
  return out;
}

void TolvaCarControllerV2::Start() {
  // A missing control object stops the set-up; an object without its control component only leaves that
  // control unread (a level may do without boost).
  for (const char* name : {"GasP", "BrakeP", "LeftP", "RightP", "handBP", "BoostP"})
    if (!GameObject::Find(name)) {
      Log::Error("TolvaCarControllerV2: no object \"", name, "\" in the scene");
      return;
    }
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
  maxRec = maxspeed;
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
  rigid = GetComponent<Rigidbody>();
  if (!rigid) {
    Log::Error("TolvaCarControllerV2: \"", gameObject()->name, "\" has no rigid body");
    return;
  }
  Time::SetFixedDeltaTime(0.02f);
  rigid->maxAngularVelocity = 5;
  RotationValueExtra.assign(ExtraRearWheelsCollider.size(), 0.0f);
  ExtraRotator.assign(ExtraRearWheelsCollider.size(), 0.0f);
  defsteerAngle = steerAngle;
  Dragger = DragVal;
  for (auto& r : myWheelMat)
    if (MeshRenderer* m = r.get()) m->material()->SetFloat("_Blend", 0);
}

void TolvaCarControllerV2::checkSens() {
  gyroTiltMultiplier = keys::Sensitivity.Get();
  if (gyroTiltMultiplier == 0.0f) gyroTiltMultiplier = 0.1f;
}

void TolvaCarControllerV2::checkSteer() {
  switch (keys::SteerMethod.Get()) {
    case 0: useAccelerometerForSteer = true, steeringWheelControl = false; break;
    case 1: useAccelerometerForSteer = false, steeringWheelControl = true; break;
    case 2: useAccelerometerForSteer = false, steeringWheelControl = false; break;
    default: break;
  }
}

void TolvaCarControllerV2::KillOrStartEngine(bool on) {
  canControl = on;
  if (on) StartEngineSound();
}

void TolvaCarControllerV2::StartEngineSound() {
  engineStartSound = CreateAudioSource("engineStartAudio", 5, 1, engineStartClip, false, true, true);
}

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
  source->spatialBlend = 1.0f;
  if (!audioClip.path.empty()) {
    source->clipAsset = audioClip;
    std::string error;
    source->clip = AudioClip::Load(AudioSource::contentRoot + "/" + audioClip.path, &error);
    if (!source->clip) Log::Error(error);
  }
  if (playNow) source->Play();
  if (destroyAfterFinished) Destroy(o, source->clip ? source->clip->length() : 0.0f);
  return source;
}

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
  if (canControl) {
    if (mobileController) {
      HeldKeysPressControls();
      if (_mobileControllerType == MobileGUIType::WidgetController)
        WidgetControlling();
      else
        UIControlling();
      MobileSteeringInputs();
      if (steeringWheelControl) SteeringWheelControlling();
    } else {
      DesktopInputs();
    }
    OverturnCheck();
    AutomaticShifting();
  }
  AlignWheelModels();
}

void TolvaCarControllerV2::DesktopInputs() {
  motorInput = Input::GetAxis("Vertical");
  if (changingGear) motorInput = Mathf::Clamp(motorInput, -1.0f, 0.0f);
  steerInput = Mathf::Lerp(steerInput, Input::GetAxis("Horizontal"), Time::deltaTime() * 10);
  boostInput = Input::GetButton("Fire2") ? 1.25f : 1.0f;
  SetSteer(FrontLeftWheelCollider, steerInput * steerAngle);
  SetSteer(FrontRightWheelCollider, steerInput * steerAngle);
}

void TolvaCarControllerV2::UIControlling() {
  if (!gasPedalUI || !brakePedalUI || !handbrakeUI) return;
  motorInput = (changingGear ? 0.0f : gasPedalUI->input) - brakePedalUI->input;
  if (!useAccelerometerForSteer && !steeringWheelControl && leftArrowUI && rightArrowUI)
    steerInput = rightArrowUI->input - leftArrowUI->input;
  mobileHandbrake = handbrakeUI->input > 0.1f;
  if (boostUI) boostInput = Mathf::Clamp(boostUI->input * 2, 1.0f, 1.25f);
}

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
    angle = steerAngle * (-steeringWheelsteerAngle / steeringWheelMaximumsteerAngle);
  } else {
    angle = Mathf::Clamp(steerAngle * steerInput, -steerAngle, steerAngle);
  }
  SetSteer(FrontLeftWheelCollider, angle);
  SetSteer(FrontRightWheelCollider, angle);
}

void TolvaCarControllerV2::OverturnCheck() {
  if (speed >= 5 || !rigid || rigid->isKinematic) return;
  Vector3 e = transform()->eulerAngles();
  auto tipped = [this](float angle) {
    if (angle <= 60 || angle >= 300) return;
    resetTime += Time::deltaTime();
    if (resetTime <= 4) return;
    level_end::Fail("TolvaCarControllerV2");
  };
  tipped(e.z);
  tipped(e.x);
}

void TolvaCarControllerV2::AutomaticShifting() {
  if (!automaticGear) return;
  if (currentGear < totalGears - 1 && !changingGear && EngineRPM > maxEngineRPM - 1000 &&
      Rpm(RearLeftWheelCollider) >= 0)
    StartCoroutine(ChangingGear(currentGear + 1));
  if (currentGear > 0 && EngineRPM < minEngineRPM + 500 && !changingGear)
    StartCoroutine(ChangingGear(currentGear - 1));
}

void TolvaCarControllerV2::AlignWheelModels() {
  auto follow = [](const Ref<Transform>& model, const Ref<WheelCollider>& wheel) {
    if (!model || !wheel) return;
    Vector3 p;
    Quaternion q;
    wheel->GetWorldPose(&p, &q);
    model->SetPositionAndRotation(p, q);
  };
  follow(FrontLeftWheelTransform, FrontLeftWheelCollider);
  follow(FrontRightWheelTransform, FrontRightWheelCollider);
  follow(RearLeftWheelTransform, RearLeftWheelCollider);
  follow(RearRightWheelTransform, RearRightWheelCollider);
  for (size_t i = 0; i < ExtraRearWheelsTransform.size() && i < ExtraRearWheelsCollider.size(); ++i)
    follow(ExtraRearWheelsTransform[i], ExtraRearWheelsCollider[i]);
}

// ---- physics work ----------------------------------------------------------------------------

void TolvaCarControllerV2::FixedUpdate() {
  if (!rigid) return;  // set-up did not finish
  Braking();
  Differential();
  AntiRollBars();
  if (!canControl) {
    for (auto* w : {&FrontLeftWheelCollider, &FrontRightWheelCollider, &RearLeftWheelCollider,
                    &RearRightWheelCollider}) {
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
  GameObject* lights = GameObject::Find("StopLights");
  if (!lights) return;
  for (Transform* c : lights->transform()->children()) c->gameObject()->SetActive(on);
}

void TolvaCarControllerV2::Braking() {
  std::vector<WheelCollider*> extras = Extras();
  if (Input::GetButton("Jump") || mobileHandbrake) {
    SetBrake(RearLeftWheelCollider, brake);
    SetBrake(RearRightWheelCollider, brake);
    return;
  }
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
      float rear = brake * std::fabs(motorInput * 0.5f);
      SetBrake(RearLeftWheelCollider, rear);
      SetBrake(RearRightWheelCollider, rear);
      for (WheelCollider* w : extras) w->brakeTorque = rear;
      SetStopLights(true);
    }
    return;
  }
  for (auto* w :
       {&FrontLeftWheelCollider, &FrontRightWheelCollider, &RearLeftWheelCollider, &RearRightWheelCollider})
    SetBrake(*w, brake / 25);
  SetStopLights(false);
}

TolvaCarControllerV2* TolvaCarControllerV2::OfPlayer() {
  GameObject* player = GameObject::FindWithTag("Player");
  return player ? player->GetComponent<TolvaCarControllerV2>() : nullptr;
}

TolvaCarControllerV2::DiffRatios TolvaCarControllerV2::DifferentialRatios(float leftRpm, float rightRpm) {
  float r = std::fabs(rightRpm), l = std::fabs(leftRpm);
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
  if (fwd) pair(FrontLeftWheelCollider, FrontRightWheelCollider);
  if (rwd) pair(RearLeftWheelCollider, RearRightWheelCollider);
}

void TolvaCarControllerV2::AntiRollBars() {
  auto bar = [this](const Ref<WheelCollider>& left, const Ref<WheelCollider>& right) {
    if (!left || !right) return;
    auto travel = [](WheelCollider* w, bool* grounded) {
      WheelHit hit;
      *grounded = w->GetGroundHit(&hit);
      if (!*grounded) return 1.0f;
      float y = w->transform()->InverseTransformPoint(hit.point).y;
      return (-y - w->radius) / w->suspensionDistance;
    };
    bool groundedL, groundedR;
    float travelL = travel(left.get(), &groundedL);
    float travelR = travel(right.get(), &groundedR);
    float force = (travelL - travelR) * antiRoll;
    if (groundedL) rigid->AddForceAtPosition(left->transform()->up() * -force, left->transform()->position());
    if (groundedR)
      rigid->AddForceAtPosition(right->transform()->up() * force, right->transform()->position());
  };
  bar(FrontLeftWheelCollider, FrontRightWheelCollider);
  bar(RearLeftWheelCollider, RearRightWheelCollider);
  if (RearLeftWheelCollider && RearRightWheelCollider && RearLeftWheelCollider->isGrounded() &&
      RearRightWheelCollider->isGrounded())
    rigid->AddRelativeTorque({0, steerInput * 5000, 0});
}

void TolvaCarControllerV2::EngineStep() {
  float dt = Time::fixedDeltaTime();
  speed = rigid->velocity().Magnitude() * 3.0f;
  Vector3 v = transform()->InverseTransformDirection(rigid->velocity());
  acceleration = (v.z - lastVelocity) / dt;
  lastVelocity = v.z;
  rigid->drag = Mathf::Clamp01(acceleration / 50) + Dragger + FRD + FLD + RRD + RLD;
  steerAngle = Mathf::Lerp(defsteerAngle, highspeedsteerAngle, speed / highspeedsteerAngleAtspeed);
  float rearRpm = Rpm(RearLeftWheelCollider) + Rpm(RearRightWheelCollider);
  EngineRPM = Mathf::Clamp((minEngineRPM + gearShiftRate * std::fabs(rearRpm)) / (currentGear + 1),
                           minEngineRPM, maxEngineRPM);
  if (autoReverse)
    canGoReverseNow = true;
  else if (motorInput >= -0.1f && speed < 5)
    canGoReverseNow = true;
  else if (motorInput < 0 && v.z > 1)
    canGoReverseNow = false;
  if (engineSound) {
    float m = (rwd && reversing) ? std::fabs(motorInput) : motorInput;
    float k = Mathf::Clamp01(Time::deltaTime() * 5);
    engineSound->volume = Mathf::Lerp(engineSound->volume, Mathf::Clamp(m, 0.35f, 0.85f), k);
    engineSound->pitch =
        Mathf::Lerp(engineSound->pitch,
                    1 + Mathf::Clamp01((EngineRPM - minEngineRPM / 1.5f) / (minEngineRPM + maxEngineRPM)), k);
  }

  const AnimationCurve* curve = currentGear >= 0 && currentGear < static_cast<int>(engineTorqueCurve.size())
                                    ? &engineTorqueCurve[static_cast<size_t>(currentGear)]
                                    : nullptr;
  float curveValue = curve ? curve->Evaluate(speed) : 0.0f;
  auto T = [&](float ratio) {
    return engineTorque * boostInput * Mathf::Clamp01(motorInput * ratio) * curveValue;
  };
  float R = -(motorInput * engineTorque);
  std::vector<WheelCollider*> extras = Extras();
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
    if (speed > 15 || std::fabs(Rpm(RearLeftWheelCollider)) > 3000 ||
        std::fabs(Rpm(RearRightWheelCollider)) > 3000) {
      cutDriven();
    } else if (!reversing) {
      SetMotor(RearLeftWheelCollider, T(differantialRatioLeft));
      SetMotor(RearRightWheelCollider, T(differantialRatioRight));
      for (WheelCollider* w : extras)
        w->motorTorque =
            w->transform()->localPosition().x < 0 ? T(differantialRatioLeft) : T(differantialRatioRight);
      if (noExtras) {
        SetMotor(FrontLeftWheelCollider, T(differantialRatioLeft));
        SetMotor(FrontRightWheelCollider, T(differantialRatioRight));
      }
    }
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
  if (fwd) {
    maxspeed = maxRec;
    if (speed > maxRec || std::fabs(Rpm(FrontLeftWheelCollider)) > 3000 ||
        std::fabs(Rpm(FrontRightWheelCollider)) > 3000) {
      SetMotor(RearLeftWheelCollider, 0);
      SetMotor(RearRightWheelCollider, 0);
    } else if (!reversing) {
      SetMotor(RearLeftWheelCollider, T(differantialRatioLeft));
      SetMotor(RearRightWheelCollider, T(differantialRatioRight));
      for (WheelCollider* w : extras) w->motorTorque = 0;
      if (noExtras) {
        SetMotor(FrontLeftWheelCollider, 0);
        SetMotor(FrontRightWheelCollider, 0);
      }
    }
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
  t.Field("myWheelMat", &C::myWheelMat);
  t.Field("mobileController", &C::mobileController);
  t.Field("WidgetDashboard", &C::WidgetDashboard);
  t.Field("CanvasDashboard", &C::CanvasDashboard);
  t.Field("useAccelerometerForSteer", &C::useAccelerometerForSteer);
  t.Field("steeringWheelControl", &C::steeringWheelControl);
  t.Field("gyroTiltMultiplier", &C::gyroTiltMultiplier);
  t.Field("demoGUI", &C::demoGUI);
  t.Field("dashBoard", &C::dashBoard);
  t.Field("gasPedal", &C::gasPedal);
  t.Field("brakePedal", &C::brakePedal);
  t.Field("leftArrow", &C::leftArrow);
  t.Field("rightArrow", &C::rightArrow);
  t.Field("handbrakeGui", &C::handbrakeGui);
  t.Field("boostGui", &C::boostGui);
  t.Field("gasPedalUI", &C::gasPedalUI);
  t.Field("brakePedalUI", &C::brakePedalUI);
  t.Field("leftArrowUI", &C::leftArrowUI);
  t.Field("rightArrowUI", &C::rightArrowUI);
  t.Field("handbrakeUI", &C::handbrakeUI);
  t.Field("boostUI", &C::boostUI);
  t.Field("FrontLeftWheelTransform", &C::FrontLeftWheelTransform);
  t.Field("FrontRightWheelTransform", &C::FrontRightWheelTransform);
  t.Field("RearLeftWheelTransform", &C::RearLeftWheelTransform);
  t.Field("RearRightWheelTransform", &C::RearRightWheelTransform);
  t.Field("FrontLeftWheelCollider", &C::FrontLeftWheelCollider);
  t.Field("FrontRightWheelCollider", &C::FrontRightWheelCollider);
  t.Field("RearLeftWheelCollider", &C::RearLeftWheelCollider);
  t.Field("RearRightWheelCollider", &C::RearRightWheelCollider);
  t.Field("ExtraRearWheelsTransform", &C::ExtraRearWheelsTransform);
  t.Field("ExtraRearWheelsCollider", &C::ExtraRearWheelsCollider);
  t.Field("SteeringWheel", &C::SteeringWheel);
  t.Field("rwd", &C::rwd);
  t.Field("fwd", &C::fwd);
  t.Field("COM", &C::COM);
  t.Field("steeringAssistanceDivider", &C::steeringAssistanceDivider);
  t.Field("driftAngle", &C::driftAngle);
  t.Field("canControl", &C::canControl);
  t.Field("driftMode", &C::driftMode);
  t.Field("autoReverse", &C::autoReverse);
  t.Field("automaticGear", &C::automaticGear);
  t.Field("canGoReverseNow", &C::canGoReverseNow);
  t.Field("engineTorqueCurve", &C::engineTorqueCurve);
  t.Field("gearSpeed", &C::gearSpeed);
  t.Field("engineTorque", &C::engineTorque);
  t.Field("maxEngineRPM", &C::maxEngineRPM);
  t.Field("minEngineRPM", &C::minEngineRPM);
  t.Field("steerAngle", &C::steerAngle);
  t.Field("highspeedsteerAngle", &C::highspeedsteerAngle);
  t.Field("highspeedsteerAngleAtspeed", &C::highspeedsteerAngleAtspeed);
  t.Field("antiRoll", &C::antiRoll);
  t.Field("speed", &C::speed);
  t.Field("brake", &C::brake);
  t.Field("maxspeed", &C::maxspeed);
  t.Field("maxRec", &C::maxRec);
  t.Field("useDifferantial", &C::useDifferantial);
  t.Field("differantialRatioRight", &C::differantialRatioRight);
  t.Field("differantialRatioLeft", &C::differantialRatioLeft);
  t.Field("differantialDifference", &C::differantialDifference);
  t.Field("resetTime", &C::resetTime);
  t.Field("currentGear", &C::currentGear);
  t.Field("totalGears", &C::totalGears);
  t.Field("changingGear", &C::changingGear);
  t.Field("gearShiftRate", &C::gearShiftRate);
  t.Field("_rotationValueFL", &C::_rotationValueFL);
  t.Field("_rotationValueFR", &C::_rotationValueFR);
  t.Field("_rotationValueRL", &C::_rotationValueRL);
  t.Field("_rotationValueRR", &C::_rotationValueRR);
  t.Field("RotationValueExtra", &C::RotationValueExtra);
  t.Field("ExtraRotator", &C::ExtraRotator);
  t.Field("defsteerAngle", &C::defsteerAngle);
  t.Field("_forwardStiffnessFL", &C::_forwardStiffnessFL);
  t.Field("_forwardStiffnessFR", &C::_forwardStiffnessFR);
  t.Field("_forwardStiffnessRL", &C::_forwardStiffnessRL);
  t.Field("_forwardStiffnessRR", &C::_forwardStiffnessRR);
  t.Field("_stiffnessFL", &C::_stiffnessFL);
  t.Field("_stiffnessFR", &C::_stiffnessFR);
  t.Field("_stiffnessRL", &C::_stiffnessRL);
  t.Field("_stiffnessRR", &C::_stiffnessRR);
  t.Field("FLRotator", &C::FLRotator);
  t.Field("FRRotator", &C::FRRotator);
  t.Field("RLRotator", &C::RLRotator);
  t.Field("RRRotator", &C::RRRotator);
  t.Field("reversing", &C::reversing);
  t.Field("headLightsOn", &C::headLightsOn);
  t.Field("acceleration", &C::acceleration);
  t.Field("lastVelocity", &C::lastVelocity);
  t.Field("gearTimeMultiplier", &C::gearTimeMultiplier);
  t.Field("skidSound", &C::skidSound);
  t.Field("skidClip", &C::skidClip);
  t.Field("crashSound", &C::crashSound);
  t.Field("crashClips", &C::crashClips);
  t.Field("engineStartSound", &C::engineStartSound);
  t.Field("engineStartClip", &C::engineStartClip);
  t.Field("engineSound", &C::engineSound);
  t.Field("engineClip", &C::engineClip);
  t.Field("gearShiftingSound", &C::gearShiftingSound);
  t.Field("gearShiftingClips", &C::gearShiftingClips);
  t.Field("collisionForceLimit", &C::collisionForceLimit);
  t.Field("motorInput", &C::motorInput);
  t.Field("steerInput", &C::steerInput);
  t.Field("boostInput", &C::boostInput);
  t.Field("EngineRPM", &C::EngineRPM);
  t.Field("UIInputs", &C::UIInputs);
  t.Field("RPMNeedle", &C::RPMNeedle);
  t.Field("KMHNeedle", &C::KMHNeedle);
  t.Field("RPMNeedleRotation", &C::RPMNeedleRotation);
  t.Field("KMHNeedleRotation", &C::KMHNeedleRotation);
  t.Field("smoothedNeedleRotation", &C::smoothedNeedleRotation);
  t.Field("WidgetInputs", &C::WidgetInputs);
  t.Field("WidgetRPMNeedle", &C::WidgetRPMNeedle);
  t.Field("WidgetKMHNeedle", &C::WidgetKMHNeedle);
  t.Field("minimumRPMNeedleAngle", &C::minimumRPMNeedleAngle);
  t.Field("maximumRPMNeedleAngle", &C::maximumRPMNeedleAngle);
  t.Field("minimumKMHNeedleAngle", &C::minimumKMHNeedleAngle);
  t.Field("maximumKMHNeedleAngle", &C::maximumKMHNeedleAngle);
  t.Field("wheelSlipTemplate", &C::wheelSlipTemplate);
  t.Field("wheelSlipTemplateName", &C::wheelSlipTemplateName);
  t.Field("_wheelParticles", &C::_wheelParticles);
  t.Field("chassis", &C::chassis);
  t.Field("chassisVerticalLean", &C::chassisVerticalLean);
  t.Field("chassisHorizontalLean", &C::chassisHorizontalLean);
  t.Field("horizontalLean", &C::horizontalLean);
  t.Field("verticalLean", &C::verticalLean);
  t.Field("headLights", &C::headLights);
  t.Field("brakeLights", &C::brakeLights);
  t.Field("reverseLights", &C::reverseLights);
  t.Field("steeringWheelMaximumsteerAngle", &C::steeringWheelMaximumsteerAngle);
  t.Field("steeringWheelGuiScale", &C::steeringWheelGuiScale);
  t.Field("steeringWheelXOffset", &C::steeringWheelXOffset);
  t.Field("steeringWheelYOffset", &C::steeringWheelYOffset);
  t.Field("steeringWheelPivotPos", &C::steeringWheelPivotPos);
  t.Field("steeringWheelResetPosspeed", &C::steeringWheelResetPosspeed);
  t.Field("steeringWheelTexture", &C::steeringWheelTexture);
  t.Field("steeringWheelsteerAngle", &C::steeringWheelsteerAngle);
  t.Field("steeringWheelIsTouching", &C::steeringWheelIsTouching);
  t.Field("steeringWheelWheelCenter", &C::steeringWheelWheelCenter);
  t.Field("steeringWheelOldAngle", &C::steeringWheelOldAngle);
  t.Field("touchId", &C::touchId);
  t.Field("touchPos", &C::touchPos);
  t.Field("Egzos", &C::Egzos);
  t.Field("Egzos2", &C::Egzos2);
  t.Field("FLD", &C::FLD);
  t.Field("FRD", &C::FRD);
  t.Field("RLD", &C::RLD);
  t.Field("RRD", &C::RRD);
  t.Field("Dragger", &C::Dragger);
  t.Field("DragVal", &C::DragVal);
  t.Field("HeatLimit", &C::HeatLimit);
  t.Field("myCamObject", &C::myCamObject);
  t.Field("InnerObject", &C::InnerObject);
  t.Field("filtheBlank", &C::filtheBlank);
  t.Field("myPadO", &C::myPadO);
  t.Field("myPad", &C::myPad);
  t.Field("OnceGetMan", &C::OnceGetMan);
  t.Field("ClickPos", &C::ClickPos);
  t.Field("DropPos", &C::DropPos);
  t.Field("deltaPos", &C::deltaPos);
  t.Field("TempoOut", &C::TempoOut);
  t.Field("Counter", &C::Counter);
  t.Field("wrand", &C::wrand);
  t.Enum("_mobileControllerType", &C::_mobileControllerType,
         {{"WidgetController", C::MobileGUIType::WidgetController},
          {"UIController", C::MobileGUIType::UIController}});
  t.Enum("_dashboardType", &C::_dashboardType,
         {{"CanvasDashboard", C::DashboardType::CanvasDashboard},
          {"WidgetDashboard", C::DashboardType::WidgetDashboard}});
  t.Enum("_wheelTypeChoise", &C::_wheelTypeChoise, {{"FWD", C::WheelType::FWD}, {"RWD", C::WheelType::RWD}});
  t.Message("checkSens", &C::checkSens)
      .Message("checkSteer", &C::checkSteer)
      .Message("DragHigher", &C::DragHigher)
      .Message("DragReduce", &C::DragReduce)
      .Message("KillOrStartEngine", &C::KillOrStartEngine)
      .Message("StartEngineSound", &C::StartEngineSound)
      .Message("MobileGUI", &C::MobileGUI);
  for (const char* name :
       {"GasP", "BrakeP", "LeftP", "RightP", "handBP", "BoostP", "FillCamObj", "GameCanvas"})
    t.LooksUpObject(name);
  t.LooksUpTag("CamObject").LooksUpTag("CamInObject");
}
