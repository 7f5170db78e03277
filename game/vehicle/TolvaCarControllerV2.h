#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/CachedFind.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "game/camera/CamObject.h"
#include "game/camera/InnerCamP.h"
#include "game/common/LevelEnd.h"
#include "game/common/VehicleControl.h"
#include "game/vehicle/TolvaDashboardInputs.h"
#include "game/vehicle/TolvaUIController.h"
#include "game/vehicle/TolvaWidgetController.h"

// The drivable vehicle: input to motor, brake and steer on the wheel colliders, a simple engine with
// per-gear torque curves and automatic gears, three drive modes, differential, anti-roll bars,
// speed-dependent drag and the overturn check that fails the level. `speed` is m/s × 3.
class TolvaCarControllerV2 : public VehicleControl {
 public:
  enum class MobileGUIType { WidgetController, UIController };
  enum class DashboardType { CanvasDashboard, WidgetDashboard };
  enum class WheelType { FWD, RWD };

  std::vector<engine::Ref<engine::MeshRenderer>> myWheelMat;
  bool mobileController = false;
  MobileGUIType _mobileControllerType = MobileGUIType::WidgetController;
  bool WidgetDashboard = false;
  bool CanvasDashboard = true;
  DashboardType _dashboardType = DashboardType::CanvasDashboard;
  bool useAccelerometerForSteer = false;
  bool steeringWheelControl = false;
  float gyroTiltMultiplier = 2.0f;
  bool demoGUI = false;
  bool dashBoard = false;
  engine::Ref<TolvaWidgetController> gasPedal, brakePedal, leftArrow, rightArrow, handbrakeGui, boostGui;
  engine::Ref<TolvaUIController> gasPedalUI, brakePedalUI, leftArrowUI, rightArrowUI, handbrakeUI, boostUI;
  engine::Ref<engine::Transform> FrontLeftWheelTransform, FrontRightWheelTransform, RearLeftWheelTransform,
      RearRightWheelTransform;
  engine::Ref<engine::WheelCollider> FrontLeftWheelCollider, FrontRightWheelCollider, RearLeftWheelCollider,
      RearRightWheelCollider;
  std::vector<engine::Ref<engine::Transform>> ExtraRearWheelsTransform;
  std::vector<engine::Ref<engine::WheelCollider>> ExtraRearWheelsCollider;
  engine::Ref<engine::Transform> SteeringWheel;
  bool rwd = false;
  bool fwd = true;
  WheelType _wheelTypeChoise = WheelType::FWD;
  engine::Ref<engine::Transform> COM;
  int steeringAssistanceDivider = 5;
  float driftAngle = 0;
  bool driftMode = false;
  bool autoReverse = false;
  bool automaticGear = true;
  bool canGoReverseNow = false;
  std::vector<engine::AnimationCurve> engineTorqueCurve;
  std::vector<float> gearSpeed;
  float engineTorque = 2500;
  float maxEngineRPM = 6000;
  float minEngineRPM = 1000;
  float steerAngle = 40;
  float highspeedsteerAngle = 10;
  float highspeedsteerAngleAtspeed = 100;
  float antiRoll = 10000;
  float speed = 0;
  float brake = 4000;
  float maxspeed = 180;
  float maxRec = 0;
  bool useDifferantial = true;
  float differantialRatioRight = 0, differantialRatioLeft = 0, differantialDifference = 0;
  float resetTime = 0;
  int currentGear = 0;
  int totalGears = 6;
  bool changingGear = false;
  float gearShiftRate = 10;
  float _rotationValueFL = 0, _rotationValueFR = 0, _rotationValueRL = 0, _rotationValueRR = 0;
  std::vector<float> RotationValueExtra;
  std::vector<float> ExtraRotator;
  float defsteerAngle = 0;
  float _forwardStiffnessFL = 0, _forwardStiffnessFR = 0, _forwardStiffnessRL = 0, _forwardStiffnessRR = 0;
  float _stiffnessFL = 0, _stiffnessFR = 0, _stiffnessRL = 0, _stiffnessRR = 0;
  float FLRotator = 0, FRRotator = 0, RLRotator = 0, RRRotator = 0;
  bool reversing = false;
  bool headLightsOn = false;
  float acceleration = 0;
  float lastVelocity = 0;
  float gearTimeMultiplier = 0;
  engine::Ref<engine::AudioSource> skidSound;
  engine::AssetRef skidClip;
  engine::Ref<engine::AudioSource> crashSound;
  std::vector<engine::AssetRef> crashClips;
  engine::Ref<engine::AudioSource> engineStartSound;
  engine::AssetRef engineStartClip;
  engine::Ref<engine::AudioSource> engineSound;
  engine::AssetRef engineClip;
  engine::Ref<engine::AudioSource> gearShiftingSound;
  std::vector<engine::AssetRef> gearShiftingClips;
  int collisionForceLimit = 5;
  float motorInput = 0;
  float steerInput = 0;
  float boostInput = 1.0f;
  float EngineRPM = 0;
  engine::Ref<TolvaDashboardInputs> UIInputs;
  engine::Ref<engine::Transform> RPMNeedle, KMHNeedle;
  float RPMNeedleRotation = 0, KMHNeedleRotation = 0, smoothedNeedleRotation = 0;
  engine::Ref<TolvaDashboardInputs> WidgetInputs;
  engine::Ref<engine::GameObject> WidgetRPMNeedle, WidgetKMHNeedle;
  float minimumRPMNeedleAngle = 20, maximumRPMNeedleAngle = 160;
  float minimumKMHNeedleAngle = -25, maximumKMHNeedleAngle = 155;
  engine::TemplateRef wheelSlipTemplate;
  std::string wheelSlipTemplateName;
  std::vector<engine::Ref<engine::GameObject>> _wheelParticles;
  engine::Ref<engine::GameObject> chassis;
  float chassisVerticalLean = 4, chassisHorizontalLean = 4;
  float horizontalLean = 0, verticalLean = 0;
  std::vector<engine::Ref<engine::GameObject>> headLights, brakeLights, reverseLights;
  float steeringWheelMaximumsteerAngle = 180;
  float steeringWheelGuiScale = 256;
  float steeringWheelXOffset = 30;
  float steeringWheelYOffset = 30;
  engine::Vector2 steeringWheelPivotPos;
  float steeringWheelResetPosspeed = 200;
  engine::AssetRef steeringWheelTexture{"textures/ui/steering_wheel.png"};
  float steeringWheelsteerAngle = 0;
  bool steeringWheelIsTouching = false;
  engine::Rect steeringWheelTextureRect;
  engine::Vector2 steeringWheelWheelCenter;
  float steeringWheelOldAngle = 0;
  int touchId = -1;
  engine::Vector2 touchPos;
  engine::Ref<engine::GameObject> Egzos, Egzos2;
  float FLD = 0, FRD = 0, RLD = 0, RRD = 0;
  float Dragger = 0;
  float DragVal = 0;
  float HeatLimit = 0;
  engine::Ref<CamObject> myCamObject;
  engine::Ref<InnerCamP> InnerObject;
  engine::Ref<engine::Image> filtheBlank;  // empties while the dragged camera waits to swing back
  engine::Ref<engine::GameObject> myPadO;
  engine::Ref<engine::Image> myPad;
  bool OnceGetMan = false;
  engine::Vector2 ClickPos, DropPos, deltaPos;
  engine::Vector3 TempoOut;
  float Counter = 0;
  float wrand = 0;

  int _totalGears() const { return totalGears - 1; }

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnGUI() override;

  void checkSens();
  void checkSteer();
  void DragHigher(float v) { Dragger = v; }
  void DragReduce() { Dragger = DragVal; }
  void KillOrStartEngine(bool on);
  void StartEngineSound();
  void MobileGUI() {}
  engine::AudioSource* CreateAudioSource(const std::string& audioName, float minDistance, float volume,
                                         const engine::AssetRef& audioClip, bool loop, bool playNow,
                                         bool destroyAfterFinished);
  engine::Routine ChangingGear(int gear);
  // A clip of content/ by its asset path, decoded on first use and kept for the run (null, logged
  // once, when it cannot be read).
  static std::shared_ptr<engine::AudioClip> CachedClip(const engine::AssetRef& asset);

  // Steps of the frame and physics work, public so each can be driven on its own.
  void UIControlling();
  void WidgetControlling();
  void MobileSteeringInputs();
  void SteeringWheelInit();
  void SteeringWheelControlling();
  void CameraDragging();
  void CameraCountdown();
  // Keyboard, gamepad and script axes hold the on-screen controls down like a finger would.
  void HeldKeysPressControls();
  void DesktopInputs();
  void OverturnCheck();
  void AutomaticShifting();
  void Braking();
  void Differential();
  // The share of drive each wheel of a pair gets from the pair's wheel speeds (rpm, either sign): the
  // faster wheel keeps full drive, the slower one gives up to 50 rpm's worth of it.
  struct DiffRatios {
    float left, right, difference;
  };
  static DiffRatios DifferentialRatios(float leftRpm, float rightRpm);
  // The controller of the active vehicle (the object tagged "Player"), if any.
  static TolvaCarControllerV2* OfPlayer();
  void AntiRollBars();
  void EngineStep();
  // The looks and sounds, each frame after the input.
  void AlignWheelModels();
  void Camber();
  void ChassisLean();
  void TyreMudTint();
  void Exhaust();
  void Gauges();
  void OnCollisionEnter(const engine::Collision& collision) override;
  engine::Rigidbody* body() const { return rigid.get(); }

  static void Describe(engine::TypeBuilder<TolvaCarControllerV2>& t);

 private:
  engine::Ref<engine::Rigidbody> rigid;
  engine::Vector3 defbrakePedalPosition;
  bool mobileHandbrake = false;
  std::shared_ptr<engine::Texture2D> steeringWheelImage_;
  bool keyHeld_[6] = {};
  engine::Vector2 brakeAnchorMin_, brakeAnchorMax_;
  engine::Ref<LevelEndFlags> menu_;
  bool dragFree_ = false;  // the first pointer went down on the scene, not on a control or a menu

  std::vector<engine::WheelCollider*> Extras() const;
  void CreateSounds();
  void CreateWheelParticles();
  bool missingMudHookLogged_ = false;
  void SetStopLights(bool on);
  engine::CachedFind stopLights_{"StopLights"};  // set every physics step
  float WheelAngleOf(engine::Vector2 p) const;
  void PressControl(int index, bool on);
  void ShowControl(engine::Component* control, bool shown);
  void DemoGUI();
  // The pause, options, finish or fail panel is up: the immediate-mode controls make way for it.
  bool MenuShown() const { return menu_ && (menu_->pause || menu_->GameFinished || menu_->GameFailed); }
};
