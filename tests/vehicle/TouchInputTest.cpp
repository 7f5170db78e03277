// Touch driving: the press-and-hold ramp, reading the on-screen controls, tilt, the on-screen steering
// wheel, the camera orbit by dragging, and keys and gamepad holding the on-screen controls.
#include <cmath>
#include <functional>
#include <tuple>

#include "engine/core/Application.h"
#include "engine/core/Store.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"
#include "game/common/GameKeys.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {
using Control = Ref<TolvaUIController> TolvaCarControllerV2::*;
}

// Fixture for the touch tests: SetUp spawns a truck with its touch controls on and waits half a
// second, then each test moves scripted fingers through axes and runs frames to see what the car
// makes of them. Positions count from the bottom left, y up.
class TouchInput : public VehicleWorld {
 protected:
  TolvaCarControllerV2* car = nullptr;

  void SetUp() override {
    // The arrows and the brake pedal in opposite bottom corners of the canvas.
    for (auto [name, anchor, x] : {std::tuple{"LeftP", 0.0f, 120.0f}, {"BrakeP", 1.0f, -300.0f}}) {
      // LeftP and BrakeP get real places because the steering methods move the brake:
      // EachSteeringMethodShowsItsControls expects it either here at x -300 or at the left arrow's
      // x 120.
      GameObject* o = GameObject::Find(name);
      auto* rt = o->AddComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = {anchor, 0};
      o->transform()->SetLocalPosition({x, 110, 0});
    }
    car = Spawn("Truck");
    ASSERT_NE(car, nullptr);
    Seconds(0.5f);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a truck
    // that lacks touch control or a camera pivot.
    ASSERT_TRUE(car->mobileController);
    // The vehicle may bring its own camera pivots; these are the ones it drives.
    camObject = car->myCamObject.get();
    innerCam = car->InnerObject.get();
    ASSERT_NE(camObject, nullptr);
    ASSERT_NE(innerCam, nullptr);
  }
  Vector2 Centre() const { return car->steeringWheelWheelCenter; }
  // A point on a circle round the wheel's centre, `degrees` clockwise from straight up.
  Vector2 OnWheel(float degrees, float radius) const {
    // Sine goes to x and cosine to y, so 0 degrees is straight up and 90 is to the right:
    // OnWheel(90, r) is Centre() + (r, 0).
    float r = degrees * Mathf::Deg2Rad;
    return Centre() + Vector2(std::sin(r), std::cos(r)) * radius;
  }
  // Stores steering method 1 and has the car read it again; the stored value alone is not what the
  // tests rely on, so checkSteer must follow each change.
  void UseSteeringWheel() {
    keys::SteerMethod.Set(1);
    car->checkSteer();
    ASSERT_TRUE(car->steeringWheelControl);
  }
};

TEST_F(TouchInput, PressAndHoldRampsAtItsRateAndStaysWithinZeroAndOne) {
  auto* ui = GameObject::Create("Ui")->AddComponent<TolvaUIController>();
  auto* widget = GameObject::Create("Widget")->AddComponent<TolvaWidgetController>();
  // Both kinds of control get the same rate, so one table of expected values serves for the two.
  widget->sensitivity = ui->sensitivity = 3;
  struct Step {
    bool pressed;
    int frames;
    float expected;
  };
  // 3 a second at 60 frames a second: 0.05 a frame.
  const Step steps[] = {{true, 10, 0.5f}, {true, 10, 1}, {true, 30, 1}, {false, 10, 0.5f}, {false, 30, 0}};
  // The steps carry on from one another. Held for 50 frames in all, the input would reach 2.5
  // without the upper limit; released for 40 from 1, it would reach -1 without the lower one.
  for (const Step& s : steps) {
    if (s.pressed)
      ui->OnPointerDown({});
    else
      ui->OnPointerUp({});
    widget->OnPress(s.pressed);
    engine.RunFrames(s.frames);
    EXPECT_NEAR(ui->input, s.expected, 1e-4f) << (s.pressed ? "held " : "released ") << s.frames;
    EXPECT_NEAR(widget->input, s.expected, 1e-4f) << (s.pressed ? "held " : "released ") << s.frames;
  }
}

// Motor input is the accelerator less the brake, so 0.6 and 0.2 give 0.4. The boost values fit
// twice the control's input kept within 1 and 1.25: 0.3 gives 0.6, raised to 1; 0.55 gives 1.1; 1
// gives 2, cut to 1.25.
TEST_F(TouchInput, ControlsMakeMotorAndBoostInput) {
  struct Case {
    float gas, brake, boost;
    bool changingGear;
    float motor, boostInput;
  };
  const Case cases[] = {
      {1, 1, 0, false, 0, 1},   // both pedals cancel
      {0, 1, 0, false, -1, 1},  // the brake alone brakes
      {0.6f, 0.2f, 0, false, 0.4f, 1},
      {1, 0.3f, 0, true, -0.3f, 1},  // the accelerator is cut during a gear change
      {0, 0, 0.3f, false, 0, 1},     // a light boost never slows
      {0, 0, 0.55f, false, 0, 1.1f},
      {0, 0, 1, false, 0, 1.25f},  // capped
  };
  car->canControl = false;  // the reading is called by hand
  for (const Case& c : cases) {
    // The inputs are written straight into the controls, past the ramp, and no frame runs before
    // UIControlling reads them, so the ramp can't change them in between.
    car->gasPedalUI->input = c.gas;
    car->brakePedalUI->input = c.brake;
    car->boostUI->input = c.boost;
    car->changingGear = c.changingGear;
    car->UIControlling();
    EXPECT_FLOAT_EQ(car->motorInput, c.motor) << c.gas << " " << c.brake << " " << c.changingGear;
    EXPECT_FLOAT_EQ(car->boostInput, c.boostInput) << c.boost;
  }
  car->changingGear = false;
}

// The steering input is the sideways tilt times the sensitivity and is not limited itself: -0.9 at
// sensitivity 2 gives -1.8. Only the wheels' angle stops at full lock, hence the separate column
// for it.
TEST_F(TouchInput, TiltSteersByAccelerationTimesSensitivity) {
  struct Case {
    float stored, tiltX, steerInput, angleOfLock;
  };
  const Case cases[] = {
      {0.0f, 0.5f, 0.05f, 0.05f},  // a stored 0 reads as the lowest sensitivity, 0.1
      {2.0f, 0.25f, 0.5f, 0.5f},
      {2.0f, -0.9f, -1.8f, -1.0f},  // the wheels stop at full lock
  };
  keys::SteerMethod.Set(0);
  car->checkSteer();
  axes.hasSensor = true;
  for (const Case& c : cases) {
    keys::Sensitivity.Set(c.stored);
    // checkSens makes the car take up the newly stored sensitivity; without it the case would run
    // on the previous one.
    car->checkSens();
    axes.acceleration = {c.tiltX, 0, -0.9f};
    // Two frames, since the wheel colliders' angle may come a frame after the input it follows;
    // the steering wheel test allows the same extra frame.
    engine.RunFrames(2);
    EXPECT_NEAR(car->steerInput, c.steerInput, 1e-5f) << c.stored << " " << c.tiltX;
    EXPECT_NEAR(car->FrontLeftWheelCollider->steerAngle, car->steerAngle * c.angleOfLock, 1e-3f);
    EXPECT_FLOAT_EQ(car->FrontRightWheelCollider->steerAngle, car->FrontLeftWheelCollider->steerAngle);
  }
}

// The finger's turn is added up from frame to frame, limited to 180 degrees either way, and
// springs back to 0 once the finger lifts. Half a turn of the wheel is full lock on the road
// wheels.
TEST_F(TouchInput, SteeringWheelTurnsWithTheFingerAndHoldsAtFullLock) {
  UseSteeringWheel();
  const float radius = car->steeringWheelGuiScale * 0.4f;
  axes.Down(1, OnWheel(5, radius));
  engine.RunFrames(1);
  ASSERT_TRUE(car->steeringWheelIsTouching);
  EXPECT_EQ(car->touchId, 1);
  // The press was at 5 degrees, so nine moves of 10 up to 95 make a turn of 90. What counts is the
  // angle moved since the press, not where on the wheel the finger is.
  for (float a = 15; a <= 95; a += 10) {
    axes.Move(1, OnWheel(a, radius));
    engine.RunFrames(1);
  }
  EXPECT_NEAR(car->steeringWheelsteerAngle, -90, 1e-2f) << "clockwise is negative";
  // The road wheels get the new angle a frame later. 90 of 180 degrees is half lock, and the sign
  // flips: a negative wheel angle steers to the right.
  engine.RunFrames(1);
  EXPECT_NEAR(car->FrontLeftWheelCollider->steerAngle, car->steerAngle * 0.5f, 1e-2f) << "half lock right";

  // Another 180 degrees in steps of 10, 270 since the press; the wheel must stop at 180 of them.
  for (float a = 105; a <= 275; a += 10) {
    axes.Move(1, OnWheel(a, radius));
    engine.RunFrames(1);
  }
  EXPECT_FLOAT_EQ(car->steeringWheelsteerAngle, -180) << "held at the stop";
  engine.RunFrames(1);
  EXPECT_NEAR(car->FrontLeftWheelCollider->steerAngle, car->steerAngle, 1e-2f) << "full lock";
  // Three steps back make 30 degrees, taken from the stop: -180 becomes -150. Had the turn past
  // the stop been kept, the wheel would be at -240 and still read as full lock.
  for (float a = 265; a >= 245; a -= 10) {
    axes.Move(1, OnWheel(a, radius));
    engine.RunFrames(1);
  }
  EXPECT_NEAR(car->steeringWheelsteerAngle, -150, 1e-2f) << "turning back leaves the stop at once";

  axes.Up(1);
  engine.RunFrames(1);
  EXPECT_FALSE(car->steeringWheelIsTouching);
  // Half a second at 200 degrees a second takes 100 off the 150, leaving 50. The tolerance of 4
  // covers about one frame, which is 3.3 degrees.
  Seconds(0.5f);
  EXPECT_NEAR(car->steeringWheelsteerAngle, -50, 4) << "springs back at 200 degrees a second";
  Seconds(0.5f);
  EXPECT_EQ(car->steeringWheelsteerAngle, 0) << "and stops at the centre";
}

TEST_F(TouchInput, SteeringWheelIgnoresFingersThatMissItAndTheDeadZone) {
  UseSteeringWheel();
  struct Case {
    const char* what;
    Vector2 start;
    std::vector<Vector2> path;
    bool grabs;
  };
  Vector2 c = Centre();
  float side = car->steeringWheelGuiScale;
  const Case cases[] = {
      {"begins beside the wheel, then moves over it",
       c + Vector2(side, 0),
       {c + Vector2(side * 0.3f, 0), OnWheel(90, side * 0.3f), OnWheel(180, side * 0.3f)},
       false},
      {"stays within 20 pixels of the centre",
       c + Vector2(0, 15),
       {c + Vector2(15, 0), c + Vector2(0, -15), c + Vector2(-14, 0)},
       true},
  };
  // The press alone decides whether the wheel is taken: a finger that lands beside it never takes
  // it by sliding on. One that lands near the centre does take it, but its moves, 14 or 15 pixels
  // out, turn nothing.
  for (const Case& k : cases) {
    axes.Down(2, k.start);
    for (Vector2 p : k.path) {
      // A frame runs before each move, so the press and every point of the path are seen one by
      // one; the frame after the loop is for the last point.
      engine.RunFrames(1);
      axes.Move(2, p);
    }
    engine.RunFrames(1);
    EXPECT_EQ(car->steeringWheelIsTouching, k.grabs) << k.what;
    EXPECT_EQ(car->steeringWheelsteerAngle, 0) << k.what;
    axes.Up(2);
    engine.RunFrames(2);
  }
}

// An ad's window drawn over the wheel takes the finger that lands on it; without the window the same
// finger grabs the wheel.
TEST_F(TouchInput, SteeringWheelIgnoresAFingerOnAnAdWindowOverIt) {
  UseSteeringWheel();
  GameObject* ad = GameObject::Create("AdCanvas");
  ad->AddComponent<Canvas>()->overImmediateMode = true;
  GameObject* window = GameObject::Create("NativeAd");
  window->transform()->SetParent(ad->transform());
  auto* rt = window->AddComponent<RectTransform>();
  // Anchors in opposite corners stretch the window over the canvas, so it covers the wheel
  // wherever the wheel is drawn.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  window->AddComponent<Image>();
  const Vector2 at = OnWheel(5, car->steeringWheelGuiScale * 0.4f);
  for (bool shown : {true, false}) {
    // Switching off the canvas takes the window inside it along, so the second pass has the same
    // finger with nothing over the wheel.
    ad->SetActive(shown);
    axes.Down(1, at);
    engine.RunFrames(1);
    EXPECT_EQ(car->steeringWheelIsTouching, !shown) << (shown ? "under the window" : "without it");
    axes.Up(1);
    engine.RunFrames(2);
  }
}

TEST_F(TouchInput, DraggingOrbitsTheCameraUntilItSwingsBack) {
  for (bool reversing : {false, true}) {
    SCOPED_TRACE(reversing ? "reversing" : "forward");
    // Reverse turns the camera's target to 180 degrees. The drag adds its 10 on top of that, while
    // the inner pivot holds the drag's part alone.
    if (reversing) camObject->gameObject()->SendMessage("Reverse");
    engine.RunFrames(1);
    axes.Down(0, {800, 400});
    engine.RunFrames(1);
    axes.Move(0, {1200, 400});
    engine.RunFrames(10);  // held 400 pixels right of the press: a degree a frame
    EXPECT_NEAR(camObject->myRot.y, (reversing ? 180 : 0) + 10, 1e-3f);
    EXPECT_NEAR(innerCam->Roty, 10, 1e-3f);
    axes.Up(0);
    // The orbit lasts 2.5 s after the finger lifts. At 2.4 s the camera is still turned and 0.1 of
    // the 2.5 s is left in the fill; at 2.6 s both are back.
    Seconds(2.4f);
    EXPECT_NEAR(camObject->myRot.y, (reversing ? 180 : 0) + 10, 1e-3f) << "still orbited";
    EXPECT_NEAR(fill->fillAmount, 0.1f / 2.5f, 0.02f) << "the fill empties meanwhile";
    Seconds(0.2f);
    EXPECT_EQ(camObject->myRot, reversing ? Vector3(0, 180, 0) : Vector3(0, 0, 0));
    EXPECT_EQ(innerCam->Roty, 0);
    EXPECT_EQ(fill->fillAmount, 0);
    // Once swung back, the target is the other writers' again (a zone's viewpoint, the stall view).
    camObject->myRot = {0, 90, 0};
    Seconds(1);
    EXPECT_EQ(camObject->myRot, Vector3(0, 90, 0));
  }
}

TEST_F(TouchInput, DragThatStartsOnAPedalOrTheWheelDoesNotOrbit) {
  struct Case {
    const char* what;
    std::function<void()> press;
    Vector2 at;
  };
  UseSteeringWheel();
  const Case cases[] = {
      {"the accelerator", [this] { car->gasPedalUI->OnPointerDown({}); }, {1400, 100}},
      {"the brake", [this] { car->brakePedalUI->OnPointerDown({}); }, {1250, 100}},
      {"the steering wheel", [] {}, OnWheel(0, car->steeringWheelGuiScale * 0.4f)},
  };
  for (const Case& c : cases) {
    // The pedals are pressed through their own handlers, as the scripted finger only supplies the
    // touch. The steering wheel needs no such call: it reads the touch itself.
    c.press();
    axes.Down(0, c.at);
    engine.RunFrames(1);
    // The same 400 pixels turn the camera by 10 degrees in the test above, so a 0 here comes from
    // where the press began.
    axes.Move(0, c.at + Vector2(400, 0));
    engine.RunFrames(10);
    EXPECT_EQ(camObject->myRot.y, 0) << c.what;
    EXPECT_EQ(innerCam->Roty, 0) << c.what;
    axes.Up(0);
    car->gasPedalUI->OnPointerUp({});
    car->brakePedalUI->OnPointerUp({});
    // Long enough for the steering wheel to spring back before the next case: even from full lock
    // it needs 0.9 s.
    Seconds(1.5f);
  }
}

// A press that belongs to the interface (a button of the canvas, or any press while a menu is up) never
// turns the camera, however far the finger then slides.
TEST_F(TouchInput, MenuTapsNeverOrbitTheCamera) {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* pause = GameObject::Create("PauseButton");
  pause->transform()->SetParent(canvas->transform());
  auto* rt = pause->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {1, 1};
  pause->transform()->SetLocalPosition({-70, -70, 0});
  pause->AddComponent<Image>();
  // If the layout puts the button elsewhere, the point becomes the zero vector and the assertion
  // below stops the test, rather than letting it press the open scene by mistake.
  const Vector2 onButton = LayoutOf(pause).rect.Contains({1850, 1010}) ? Vector2(1850, 1010) : Vector2();
  ASSERT_NE(onButton, Vector2()) << "the button sits in the top right corner";
  struct Case {
    const char* what;
    Vector2 at;
    bool paused;
  };
  const Case cases[] = {{"the pause button", onButton, false},
                        {"the pause button while paused", onButton, true},
                        {"the open scene while paused", {800, 400}, true}};
  for (const Case& c : cases) {
    menu->pause = c.paused;
    // The pause is in force for a frame before the finger lands, so the press itself falls under
    // the menu.
    engine.RunFrames(1);
    axes.Down(0, c.at);
    engine.RunFrames(1);
    // From the button at (1850, 1010) the finger ends at (1450, 710), well off it, so leaving the
    // button must not start an orbit either.
    axes.Move(0, c.at + Vector2(-400, -300));
    engine.RunFrames(10);
    menu->pause = false;  // resumed with the finger still down: it stays the menu's
    engine.RunFrames(5);
    axes.Up(0);
    engine.RunFrames(1);
    EXPECT_EQ(camObject->myRot.y, 0) << c.what;
    EXPECT_EQ(innerCam->Roty, 0) << c.what;
    EXPECT_EQ(fill->fillAmount, 0) << c.what << ": no countdown";
  }
  // The same drag from the open scene turns it.
  axes.Down(0, {800, 400});
  // Without this drag the zeros above would prove little: they would also hold if dragging never
  // worked.
  engine.RunFrames(1);
  axes.Move(0, {1200, 400});
  engine.RunFrames(10);
  EXPECT_GT(camObject->myRot.y, 5);
  EXPECT_GT(fill->fillAmount, 0.9f);
  axes.Up(0);
}

// The wheel is an immediate-mode control drawn over the canvas: it makes way for the pause, options,
// finish and fail panels, and takes no finger while they are up.
TEST_F(TouchInput, MenuPanelsHideTheSteeringWheel) {
  UseSteeringWheel();
  engine.RunFrames(1);
  // Counts what immediate mode drew in the last frame, so a frame has to run after each change
  // before it is read. Zero means no immediate-mode control was drawn.
  auto drawnVertices = [] {
    size_t n = 0;
    for (const UiBatch& b : GUI::drawn().batches) n += b.vertices.size();
    return n;
  };
  EXPECT_GT(drawnVertices(), 0u) << "the wheel shows while driving";
  for (bool LevelEndFlags::*flag :
       {&LevelEndFlags::pause, &LevelEndFlags::GameFinished, &LevelEndFlags::GameFailed}) {
    menu->*flag = true;
    engine.RunFrames(1);
    EXPECT_EQ(drawnVertices(), 0u);
    axes.Down(1, OnWheel(90, car->steeringWheelGuiScale * 0.4f));
    engine.RunFrames(1);
    // A quarter turn round the wheel, which would bring it to -90 if the finger had been taken.
    axes.Move(1, OnWheel(180, car->steeringWheelGuiScale * 0.4f));
    engine.RunFrames(3);
    EXPECT_FALSE(car->steeringWheelIsTouching);
    EXPECT_EQ(car->steeringWheelsteerAngle, 0);
    axes.Up(1);
    // Clears all three flags whichever was set, so each pass starts with no menu up.
    menu->pause = menu->GameFinished = menu->GameFailed = false;
    engine.RunFrames(1);
    EXPECT_GT(drawnVertices(), 0u) << "back with the menu gone";
  }
}

// Keys and gamepad press the same controls a finger does, so the input still ramps up: a trigger
// at 0.8 or a stick at 0.6 counts as a press, not as an amount.
TEST_F(TouchInput, HeldKeysAndGamepadPressTheOnScreenControls) {
  struct Case {
    const char* what;
    std::function<void(ScriptedAxes&)> hold;
    Control control;
    bool presses;
  };
  const Case cases[] = {
      {"W", [](ScriptedAxes& a) { a.keys = {KeyCode::W}; }, &TolvaCarControllerV2::gasPedalUI, true},
      {"up arrow", [](ScriptedAxes& a) { a.keys = {KeyCode::UpArrow}; }, &TolvaCarControllerV2::gasPedalUI,
       true},
      {"S", [](ScriptedAxes& a) { a.keys = {KeyCode::S}; }, &TolvaCarControllerV2::brakePedalUI, true},
      {"A", [](ScriptedAxes& a) { a.keys = {KeyCode::A}; }, &TolvaCarControllerV2::leftArrowUI, true},
      {"right arrow", [](ScriptedAxes& a) { a.keys = {KeyCode::RightArrow}; },
       &TolvaCarControllerV2::rightArrowUI, true},
      {"space", [](ScriptedAxes& a) { a.keys = {KeyCode::Space}; }, &TolvaCarControllerV2::handbrakeUI, true},
      {"left shift", [](ScriptedAxes& a) { a.keys = {KeyCode::LeftShift}; }, &TolvaCarControllerV2::boostUI,
       true},
      {"right trigger",
       [](ScriptedAxes& a) {
         // The last two numbers are the left and the right trigger, in that order.
         a.gamepad = {true, {}, {}, 0, 0.8f};
       },
       &TolvaCarControllerV2::gasPedalUI, true},
      {"left trigger",
       [](ScriptedAxes& a) {
         a.gamepad = {true, {}, {}, 0.8f, 0};
       },
       &TolvaCarControllerV2::brakePedalUI, true},
      {"stick left",
       [](ScriptedAxes& a) {
         a.gamepad = {true, {-0.6f, 0}, {}, 0, 0};
       },
       &TolvaCarControllerV2::leftArrowUI, true},
      {"stick barely right",
       [](ScriptedAxes& a) {
         // A stick only 0.1 off centre is too little to press an arrow, while 0.6 in the case
         // above is enough.
         a.gamepad = {true, {0.1f, 0}, {}, 0, 0};
       },
       &TolvaCarControllerV2::rightArrowUI, false},
  };
  for (const Case& c : cases) {
    TolvaUIController* control = (car->*c.control).get();
    c.hold(axes);
    // An input of 0.5 after 11 frames fits ten steps of 0.05, the first frame going to the press.
    engine.RunFrames(11);
    EXPECT_EQ(control->pressing, c.presses) << c.what;
    EXPECT_NEAR(control->input, c.presses ? 0.5f : 0.0f, 1e-4f) << c.what << ": the ramp still applies";
    axes.keys.clear();
    axes.gamepad = {};
    Seconds(0.5f);
    EXPECT_FALSE(control->pressing) << c.what;
    EXPECT_EQ(control->input, 0) << c.what;
  }

  axes.keys = {KeyCode::W};
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(car->motorInput, 1) << "a held W drives";
  axes.keys.clear();
  // The key's release gets a frame of its own, so it can't fall together with the finger's press
  // and lift it.
  engine.RunFrames(1);
  car->gasPedalUI->OnPointerDown({});
  Seconds(0.5f);
  EXPECT_TRUE(car->gasPedalUI->pressing) << "keys at rest leave a finger's press alone";
}

TEST_F(TouchInput, EachSteeringMethodShowsItsControls) {
  GameObject* left = GameObject::Find("LeftP");
  GameObject* right = GameObject::Find("RightP");
  GameObject* brake = GameObject::Find("BrakeP");
  auto* brakeRect = brake->GetComponent<RectTransform>();
  struct Case {
    int method;
    bool arrows, brakeOnTheLeft;
  };
  // Method 0 comes twice, at the start and after the arrows, so the brake must also find its way
  // back to the left. It takes the left arrow's place, which is free whenever the arrows are
  // hidden.
  const Case cases[] = {{0, false, true}, {1, false, false}, {2, true, false}, {0, false, true}};
  for (const Case& c : cases) {
    keys::SteerMethod.Set(c.method);
    car->checkSteer();
    engine.RunFrames(1);
    EXPECT_EQ(left->activeSelf(), c.arrows) << c.method;
    EXPECT_EQ(right->activeSelf(), c.arrows) << c.method;
    EXPECT_TRUE(brake->activeSelf()) << c.method;
    EXPECT_EQ(brakeRect->anchorMin, Vector2(c.brakeOnTheLeft ? 0.0f : 1.0f, 0)) << c.method;
    EXPECT_EQ(brake->transform()->localPosition().x, c.brakeOnTheLeft ? 120 : -300) << c.method;
    EXPECT_EQ(car->steeringWheelControl, c.method == 1) << c.method;
  }
}

// The in-level canvas as the levels use it: its controls take the pointer and the keys.
TEST_F(VehicleWorld, InLevelCanvasControlsDriveTheVehicle) {
  // The fixture's own controls go first, since the objects are looked up by name and the canvas
  // brings its own under the same names. The frame after the loop lets them be gone before the
  // canvas is created.
  for (const char* name :
       {"GasP", "BrakeP", "LeftP", "RightP", "handBP", "BoostP", "FillCamObj", "GameCanvas"})
    Destroy(GameObject::Find(name));
  engine.RunFrames(1);
  ASSERT_NE(Instantiate(TemplateRef{"GameCanvas", ContentDir()}, {}, Quaternion::identity()), nullptr);
  TolvaCarControllerV2* car = Spawn("Truck");
  Seconds(0.5f);
  ASSERT_NE(car->gasPedalUI, nullptr);
  ASSERT_NE(car->filtheBlank, nullptr);

  for (const char* name : {"GasP", "BrakeP", "handBP", "BoostP"}) {
    GameObject* control = GameObject::Find(name);
    ScreenRect r = LayoutOf(control).rect;
    Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
    // The control itself must be what the pointer hits at its centre: anything lying over it, or a
    // control without a handler, fails here. The arrows are not checked, as they show only under
    // steering method 2.
    EXPECT_EQ(EventSystem::HandlerAt(centre), control) << name << " takes the pointer";
  }
  GameObject* gas = car->gasPedalUI->gameObject();
  ScreenRect r = LayoutOf(gas).rect;
  // This press goes through the event system at a screen position, not straight to the pedal's
  // handler as in the tests above, so the canvas's layout takes part too.
  EventSystem::PointerDown(0, {r.x + r.width / 2, r.y + r.height / 2});
  Seconds(2);
  EXPECT_TRUE(car->gasPedalUI->pressing);
  EXPECT_GT(car->speed, 5) << "the pressed pedal drives";
  EventSystem::PointerUp(0, {r.x + r.width / 2, r.y + r.height / 2});
  engine.RunFrames(1);
  EXPECT_FALSE(car->gasPedalUI->pressing);

  axes.keys = {KeyCode::W};
  float before = car->transform()->position().z;
  Seconds(2);
  EXPECT_GT(car->transform()->position().z, before + 5) << "a held W drives";
  // The event system is reached through static calls, so its state would otherwise carry over into
  // the next test.
  EventSystem::Reset();
}
