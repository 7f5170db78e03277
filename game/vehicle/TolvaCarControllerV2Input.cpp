// The controller's touch input: the on-screen steering wheel, the camera orbit by dragging, the keys
// and gamepad that hold the on-screen controls, and the immediate-mode pass.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

namespace {

// An analog axis (stick, trigger, script) past this much holds a control down.
constexpr float kAxisPress = 0.25f;
// Seconds the dragged view is kept after the last held touch; it is also the divisor of the fill
// amount, so a fresh hold shows as full.
constexpr float kCameraHold = 2.5f;

// A touch the system cancels counts as lifted too, otherwise the wheel would stay gripped after an
// interruption.
bool Ended(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

float InputOf(const Ref<TolvaUIController>& c) { return c ? c->input : 0.0f; }

// Rounds halves away from zero before printing, so 2.5 shows as 3, where "%.0f" alone would print
// 2.
std::string Whole(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", std::round(v) + 0.0f);  // + 0 turns -0 into 0
  return buf;
}

std::string Decimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100 + 0.0f);
  return buf;
}

}  // namespace

// ---- on-screen steering wheel ------------------------------------------------------------------

void TolvaCarControllerV2::SteeringWheelInit() {
  float H = static_cast<float>(Screen::height()), W = static_cast<float>(Screen::width());
  // A third of the screen's shorter side: on a portrait phone a third of its height would cover the pedals.
  steeringWheelGuiScale = std::min(H, W) / 3;
  steeringWheelIsTouching = false;
  // The rectangle is in GUI space, with y growing downwards. On a 1920 x 1080 screen with the
  // default offset the size is 360 and the top is 1080 - 360 - 30 = 690, leaving 30 pixels below
  // the wheel.
  steeringWheelTextureRect =
      Rect(steeringWheelXOffset + steeringWheelGuiScale / W, H - steeringWheelGuiScale - steeringWheelYOffset,
           steeringWheelGuiScale, steeringWheelGuiScale);
  const Rect& r = steeringWheelTextureRect;
  // Kept in touch space, with y growing upwards, because finger positions are compared with it: in
  // the same example y is 1080 - 690 - 180 = 210.
  steeringWheelWheelCenter = Vector2(r.x + r.width / 2, H - r.y - r.height / 2);
  steeringWheelsteerAngle = 0;
}

// Gives the unsigned angle from straight up, 0 to 180 degrees. A finger directly right and one
// directly left both give 90, so the caller has to tell the sides apart. The clamp keeps a
// rounding error from pushing the ratio outside acos's range and yielding NaN.
float TolvaCarControllerV2::WheelAngleOf(Vector2 p) const {
  Vector2 d = p - steeringWheelWheelCenter;
  float m = d.Magnitude();
  if (m == 0) return 0;
  return std::acos(Mathf::Clamp(d.y / m, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

// Has two states: with no grip it looks for a new touch and moves the wheel by key or spring; with
// a grip it follows that one finger. The grip takes effect on the call after the one that finds
// it.
void TolvaCarControllerV2::SteeringWheelControlling() {
  float H = static_cast<float>(Screen::height());
  if (!steeringWheelIsTouching) {
    for (int i = 0; i < Input::touchCount(); ++i) {
      Touch t = Input::GetTouch(i);
      // Only a touch that begins on the wheel grips it, so a finger sliding in from elsewhere does
      // not. The y flip converts the touch to the rectangle's downward axis.
      if (t.phase != TouchPhase::Began ||
          !steeringWheelTextureRect.Contains({t.position.x, H - t.position.y}) ||
          EventSystem::IsPointerOverOverlay(t.position))
        continue;
      steeringWheelIsTouching = true;
      // Turning is measured from where the finger landed, so the wheel does not jump to the finger
      // when gripped.
      steeringWheelOldAngle = WheelAngleOf(t.position);
      touchId = t.fingerId;
    }
    // Without a finger on it, a steer key or the stick turns the wheel towards its lock; otherwise
    // it springs back to the centre.
    float key = Input::GetAxisRaw("Horizontal");
    // A right turn is a negative wheel angle, hence the minus: with the default maximum, the right
    // key aims for -180.
    float target = std::fabs(key) > kAxisPress ? -key * steeringWheelMaximumsteerAngle : 0.0f;
    // Steering runs at twice the return rate: with the defaults, centre to lock takes 180 / 400 =
    // 0.45 s and springing back takes 0.9 s.
    float rate = steeringWheelResetPosspeed * Time::deltaTime() * (target != 0 ? 2.0f : 1.0f);
    if (target != 0 || !Mathf::Approximately(steeringWheelsteerAngle, 0))
      steeringWheelsteerAngle = Mathf::MoveTowards(steeringWheelsteerAngle, target, rate);
    return;
  }
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    // Matches by finger id, since a touch's index can shift when other fingers go down or up.
    if (t.fingerId != touchId) continue;
    touchPos = t.position;
    if (Ended(t)) steeringWheelIsTouching = false;
  }
  float a = WheelAngleOf(touchPos);
  // Within 20 pixels of the centre a tiny movement swings the angle widely, so it is ignored. The
  // old angle is still updated below, which avoids a jump when the finger moves out again.
  if (Vector2::Distance(touchPos, steeringWheelWheelCenter) > 20) {
    float d = a - steeringWheelOldAngle;
    // The unsigned angle grows clockwise on the right half and shrinks clockwise on the left.
    // Clockwise from 80 to 90 on the right gives d = 10 and subtracts 10; clockwise from 90 to 80
    // on the left gives d = -10 and also lowers the angle by 10.
    if (touchPos.x > steeringWheelWheelCenter.x)
      steeringWheelsteerAngle -= d;
    else
      steeringWheelsteerAngle += d;
  }
  // Turning past the lock is dropped rather than stored, so turning back responds at once.
  steeringWheelsteerAngle =
      Mathf::Clamp(steeringWheelsteerAngle, -steeringWheelMaximumsteerAngle, steeringWheelMaximumsteerAngle);
  steeringWheelOldAngle = a;
}

// ---- camera orbit by dragging ------------------------------------------------------------------

void TolvaCarControllerV2::CameraDragging() {
  // Only the first touch can orbit the camera. Whether it may is decided when it goes down and
  // remembered in dragFree_, while the wheel and canvas controls are checked again on every call.
  if (Input::touchCount() == 0) return;
  Touch t = Input::GetTouch(0);
  bool free = !steeringWheelIsTouching && InputOf(gasPedalUI) == 0 && InputOf(brakePedalUI) == 0 &&
              InputOf(leftArrowUI) == 0 && InputOf(rightArrowUI) == 0;
  // A press on a button or a panel of the canvas, or any press while a menu is up, is the menu's: it
  // never turns the camera, not even when the finger slides off the button.
  if (t.phase == TouchPhase::Began)
    dragFree_ = !MenuShown() && !EventSystem::IsPointerOverGameObject(t.position);
  if (!free || !dragFree_ || MenuShown()) return;
  if (t.phase == TouchPhase::Began) {
    ClickPos = t.position;
    if (myCamObject) TempoOut = myCamObject->myRot;
  }
  if (Ended(t)) return;
  // Each call with the finger down restarts the hold, so the countdown runs from the last held
  // frame; a release returns before reaching this.
  Counter = kCameraHold;
  DropPos = t.position;
  // Measured from the press point, not from the previous frame, so the finger acts like a stick:
  // held still 80 pixels to the right, it adds 0.2 on every call.
  deltaPos = DropPos - ClickPos;
  if (myCamObject) myCamObject->myRot.y += deltaPos.x / 400;
  if (InnerObject) InnerObject->Roty += deltaPos.x / 400;
}

void TolvaCarControllerV2::CameraCountdown() {
  // Sampled before the subtraction to catch the single crossing below zero: 0.01 less a 0.016 s
  // frame gives -0.006 and resets the view, and the next call starts negative and does not.
  bool holding = Counter >= 0;
  Counter -= Time::deltaTime();
  // The camera swings back once, when the hold runs out. Resetting the target on every later frame would
  // undo every other writer of it: action zones, the stall view, the forward view restored after reversing.
  if (Counter < 0 && holding) {
    if (myCamObject) myCamObject->myRot = myCamObject->Reversing ? Vector3(0, 180, 0) : Vector3(0, 0, 0);
    if (InnerObject) InnerObject->Roty = 0;
  }
  // Counter keeps falling below zero, so the fill is clamped: 1.25 s left shows half, anything
  // negative shows empty.
  if (filtheBlank) filtheBlank->fillAmount = Mathf::Clamp01(Counter / kCameraHold);
}

// ---- keys and gamepad --------------------------------------------------------------------------

void TolvaCarControllerV2::PressControl(int index, bool on) {
  // The index follows the order of held[] in HeldKeysPressControls, and both tables here must
  // match it. The controller type has to stay the same between a press and its release, because
  // the release goes to the kind selected at that moment. An unassigned control is skipped.
  if (_mobileControllerType == MobileGUIType::UIController) {
    const Ref<TolvaUIController>* controls[] = {&gasPedalUI,   &brakePedalUI, &leftArrowUI,
                                                &rightArrowUI, &handbrakeUI,  &boostUI};
    if (TolvaUIController* c = controls[index]->get()) c->pressing = on;
  } else {
    const Ref<TolvaWidgetController>* controls[] = {&gasPedal,   &brakePedal,   &leftArrow,
                                                    &rightArrow, &handbrakeGui, &boostGui};
    if (TolvaWidgetController* c = controls[index]->get()) c->OnPress(on);
  }
}

void TolvaCarControllerV2::HeldKeysPressControls() {
  float v = Input::GetAxisRaw("Vertical"), h = Input::GetAxisRaw("Horizontal");
  const bool held[6] = {
      v > kAxisPress,                                                  // accelerator
      -v > kAxisPress,                                                 // brake
      -h > kAxisPress,                                                 // left
      h > kAxisPress,                                                  // right
      Input::GetButton("Jump"),                                        // handbrake
      Input::GetButton("Fire2") || Input::GetKey(KeyCode::LeftShift),  // boost
  };
  // Only the changes: a finger on the same control keeps its own press.
  for (int i = 0; i < 6; ++i) {
    if (held[i] == keyHeld_[i]) continue;
    keyHeld_[i] = held[i];
    PressControl(i, held[i]);
  }
}

// ---- immediate-mode pass -----------------------------------------------------------------------

void TolvaCarControllerV2::ShowControl(Component* control, bool shown) {
  // OnGUI calls this on every pass, so the state is compared first and SetActive runs only on a
  // real change.
  if (control && control->gameObject()->activeSelf() != shown) control->gameObject()->SetActive(shown);
}

void TolvaCarControllerV2::OnGUI() {
  GUI::skin.label.fontSize = 12;
  GUI::skin.box.fontSize = 12;
  const GUI::Matrix saved = GUI::matrix;
  if (!canControl || MenuShown()) return;
  bool canvasKind = _mobileControllerType == MobileGUIType::UIController;
  // The cast on one arm gives both arms the common type Component*; the two pointer types would
  // not otherwise combine in a conditional.
  Component* gas = canvasKind ? static_cast<Component*>(gasPedalUI.get()) : gasPedal.get();
  Component* brakeP = canvasKind ? static_cast<Component*>(brakePedalUI.get()) : brakePedal.get();
  Component* left = canvasKind ? static_cast<Component*>(leftArrowUI.get()) : leftArrow.get();
  Component* right = canvasKind ? static_cast<Component*>(rightArrowUI.get()) : rightArrow.get();
  Component* hand = canvasKind ? static_cast<Component*>(handbrakeUI.get()) : handbrakeGui.get();

  // Restores the default layout on each pass, undoing what accelerometer mode moved or hid. It
  // must come before the steering wheel branch, which hides the arrows again.
  if (!useAccelerometerForSteer && mobileController) {
    ShowControl(gas, true);
    ShowControl(left, true);
    ShowControl(right, true);
    ShowControl(hand, true);
    if (canvasKind) ShowControl(brakeP, true);
    if (brakeP) {
      if (canvasKind) {
        // The stored position is applied as local for canvas controls and as world for widgets, so
        // it has to be captured in the matching space.
        brakeP->transform()->SetLocalPosition(defbrakePedalPosition);
        if (auto* rt = brakeP->GetComponent<RectTransform>())
          rt->anchorMin = brakeAnchorMin_, rt->anchorMax = brakeAnchorMax_;
      } else {
        brakeP->transform()->SetPosition(defbrakePedalPosition);
      }
    }
  }
  if (useAccelerometerForSteer && mobileController) {
    ShowControl(left, false);
    ShowControl(right, false);
    ShowControl(hand, true);
    if (brakeP && left) {
      // A canvas element's position counts from its anchors, so it takes the button's anchors too.
      auto* brakeRect = brakeP->GetComponent<RectTransform>();
      auto* leftRect = left->GetComponent<RectTransform>();
      // A local position means the same place only under the same parent; in other cases the world
      // position is copied.
      if (canvasKind && brakeRect && leftRect &&
          brakeP->transform()->parent() == left->transform()->parent()) {
        brakeRect->anchorMin = leftRect->anchorMin;
        brakeRect->anchorMax = leftRect->anchorMax;
        brakeP->transform()->SetLocalPosition(left->transform()->localPosition());
      } else {
        brakeP->transform()->SetPosition(left->transform()->position());
      }
    }
    // Tilt steering wins over the on-screen wheel: clearing the flag here, before the next test,
    // keeps both from being active in one pass.
    steeringWheelControl = false;
  }
  if (steeringWheelControl && mobileController) {
    ShowControl(left, false);
    ShowControl(right, false);
    const Rect& r = steeringWheelTextureRect;
    // The pivot comes from the GUI rectangle rather than steeringWheelWheelCenter, whose y runs
    // upwards.
    GUIUtility::RotateAroundPivot(-steeringWheelsteerAngle,
                                  Vector2(r.x + r.width / 2, r.y + r.height / 2) + steeringWheelPivotPos);
    if (!steeringWheelImage_ && !steeringWheelTexture.path.empty())
      steeringWheelImage_ = Texture2D::Load(ContentRootPath() + "/" + steeringWheelTexture.path);
    GUI::DrawTexture(r, steeringWheelImage_.get());
    // Without this the demo panel drawn next would be rotated along with the wheel.
    GUI::matrix = saved;
  }
  if (demoGUI) DemoGUI();
}

void TolvaCarControllerV2::DemoGUI() {
  float W = static_cast<float>(Screen::width());
  Rect panel(W / 2 - 200, 5, 400, 220);
  // Works on a copy, so the black background does not spread to other boxes using the skin.
  GUIStyle black = GUI::skin.box;
  black.background = Color(0, 0, 0, 1);
  GUI::Box(panel, "", black);
  float x = panel.x + 10, y = panel.y + 8;
  // Each call moves y down one row. Four general rows and seven for one axle end at 8 + 11 x 16 =
  // 184 of the panel's 220 pixels.
  auto line = [&](const std::string& label, const std::string& value) {
    GUI::Label(Rect(x, y, 250, 18), label + value);
    y += 16;
  };
  Vector3 tilt = Input::acceleration();
  line("Engine RPM : ", Whole(EngineRPM));
  line("speed : ", Whole(speed));
  line("Horizontal Tilt : ", Decimal(tilt.x));
  line("Vertical Tilt : ", Decimal(tilt.y));
  auto pair = [&](const Ref<WheelCollider>& l, const Ref<WheelCollider>& r) {
    if (!l || !r) return;
    line("Left Wheel RPM : ", Whole(l->rpm()));
    line("Right Wheel RPM : ", Whole(r->rpm()));
    line("Left Wheel Torque : ", Whole(l->motorTorque));
    line("Right Wheel Torque : ", Whole(r->motorTorque));
    line("Left Wheel brake : ", Whole(l->brakeTorque));
    line("Right Wheel brake : ", Whole(r->brakeTorque));
    line("Steer Angle : ", Whole(FrontLeftWheelCollider ? FrontLeftWheelCollider->steerAngle : 0.0f));
  };
  if (fwd) pair(FrontLeftWheelCollider, FrontRightWheelCollider);
  if (rwd) pair(RearLeftWheelCollider, RearRightWheelCollider);

  // The pedal bars grow upwards from the panel's bottom, 100 pixels at full input.
  float gasIn = Mathf::Clamp01(motorInput), brakeIn = Mathf::Clamp01(-motorInput);
  if (mobileController && _mobileControllerType == MobileGUIType::UIController)
    gasIn = InputOf(gasPedalUI), brakeIn = InputOf(brakePedalUI);
  else if (mobileController && gasPedal && brakePedal)
    gasIn = gasPedal->input, brakeIn = brakePedal->input;
  float base = panel.y + panel.height - 10;
  GUIStyle red = GUI::skin.box, green = GUI::skin.box;
  red.background = Color(0.85f, 0.2f, 0.15f, 1);
  green.background = Color(0.3f, 0.8f, 0.3f, 1);
  GUI::Label(Rect(panel.x + 290, base - 118, 50, 16), "Brake");
  GUI::Label(Rect(panel.x + 345, base - 118, 50, 16), "Gas");
  // y grows downwards, so the top is raised by the bar's height to keep its foot on base: with
  // base at 215, an input of 0.6 starts at 155 and is 60 high.
  GUI::Box(Rect(panel.x + 295, base - 100 * brakeIn, 30, 100 * brakeIn), "", red);
  GUI::Box(Rect(panel.x + 345, base - 100 * gasIn, 30, 100 * gasIn), "", green);

  if (!mobileController) return;
  // The toggles are drawn after the layout work in OnGUI, so a change shows on the next pass;
  // there, an active accelerometer mode switches the steering wheel off again.
  if (GUI::Button(Rect(panel.x + 270, panel.y + 8, 120, 36), "Use Accelerometer \n For Steer"))
    useAccelerometerForSteer = !useAccelerometerForSteer;
  if (GUI::Button(Rect(panel.x + 270, panel.y + 50, 120, 30), "Use Steering Wheel"))
    steeringWheelControl = !steeringWheelControl;
}
