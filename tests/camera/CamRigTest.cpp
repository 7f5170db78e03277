/*
 * Drives the chase camera's components without a level: the CamObject pivot on a vehicle, the
 * buttons that lock it or switch the view, the inner pivot, and the zones that change viewpoint,
 * far clip and fog. Messages, button calls and trigger calls set targets on the components, and
 * running engine frames then eases the transforms towards them. PivotRig builds the car and pivot,
 * and Buttons and Zones add their own objects on top. Tests that check a target can do so at once,
 * while those that check a pose must run frames first.
 */
#include <optional>

#include "engine/core/Application.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/camera/ActionCamChanger.h"
#include "game/camera/CamButton.h"
#include "game/camera/CamObject.h"
#include "game/camera/FogCamChanger.h"
#include "game/camera/InnerCamP.h"
#include "game/camera/Kamera.h"
#include "tests/camera/CameraFixture.h"

using namespace engine;

namespace {

// The chase pivot on a vehicle, as a level has it.
class PivotRig : public CameraWorld {
 protected:
  GameObject* car = Make("Car");
  GameObject* pivotObject = Make("CamObject", {0, 1.5f, -1}, car);
  CamObject* pivot = nullptr;

  // The frame at the end lets the pivot take its starting targets from its own pose, which later
  // tests rely on.
  PivotRig() {
    car->tag = "Player";
    pivotObject->tag = "CamObject";
    pivot = pivotObject->AddComponent<CamObject>();
    engine.RunFrames(1);
  }
};

struct ViewCase {
  const char* name;
  // A message with an empty optional is sent without an argument.
  std::vector<std::pair<const char*, std::optional<Vector3>>> messages;
  Vector3 myRot;
  Vector3 forwardView;  // what "Forward" brings back
  bool reversing;
};

TEST_F(PivotRig, ReverseViewMessages) {
  const ViewCase cases[] = {
      {"reverse keeps the forward view",
       {{"GetRot", Vector3(0, 30, 0)}, {"Reverse", {}}},
       {0, 180, 0},
       {0, 30, 0},
       true},
      {"a new view while reversing waits for forward",
       {{"Reverse", {}}, {"GetRot", Vector3(0, 0, 4)}},
       {0, 180, 0},
       {0, 0, 4},
       true},
      {"forward restores the view set while reversing",
       {{"Reverse", {}}, {"GetRot", Vector3(0, 0, 4)}, {"Forward", {}}},
       {0, 0, 4},
       {0, 0, 4},
       false},
      {"reverse twice keeps the first forward view",
       {{"GetRot", Vector3(0, 45, 0)}, {"Reverse", {}}, {"Reverse", {}}, {"Forward", {}}},
       {0, 45, 0},
       {0, 45, 0},
       false},
      {"forward without reverse changes nothing",
       {{"GetRot", Vector3(0, 20, 0)}, {"Forward", {}}},
       {0, 20, 0},
       {0, 0, 0},
       false},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One pivot serves all the cases, so its state is put back by hand. No frames run in this
    // loop; the handlers alone must give the results.
    pivot->myRot = pivot->ReverseTemp = Vector3::zero();
    pivot->Reversing = false;
    for (auto& [message, arg] : c.messages)
      arg ? pivotObject->SendMessage(message, *arg) : pivotObject->SendMessage(message);
    EXPECT_THAT(pivot->myRot, Near(c.myRot));
    EXPECT_EQ(pivot->Reversing, c.reversing);
    // ReverseTemp is compared just while reversing, so forwardView has no effect in the other
    // rows.
    if (c.reversing) {
      EXPECT_THAT(pivot->ReverseTemp, Near(c.forwardView));
    }
  }
}

TEST_F(PivotRig, EasesTowardsItsTargetsAndStartsFromItsPose) {
  EXPECT_THAT(pivot->myPos, Near(Vector3(0, 1.5f, -1)));
  pivotObject->SendMessage("GetPos", Vector3(0, 1, 4));
  pivotObject->SendMessage("Reverse");
  engine.RunFrames(1);
  Vector3 p = pivotObject->transform()->localPosition();
  EXPECT_GT(p.z, -1.0f);  // on its way, not there
  EXPECT_LT(p.z, 0.0f);
  // One frame covers 10/60 of the way to the target: a sixth of 180 is 30 degrees.
  EXPECT_NEAR(pivot->roty, 180 * (10.0f / 60), 1e-3f);
  Seconds(6);
  EXPECT_THAT(pivotObject->transform()->localPosition(), Near(Vector3(0, 1, 4)));
  EXPECT_NEAR(pivotObject->transform()->localEulerAngles().y, 180, 0.01f);
  EXPECT_THAT(pivotObject->transform()->forward(), Near(Vector3(0, 0, -1)));
}

TEST_F(PivotRig, APivotThatStartsTurnedStaysPut) {
  GameObject* turned = Make("Turned", {0, 1, 0}, car);
  // Large angles on purpose: a pivot that began easing from zero, or read 253 as -107, would not
  // show these values after 30 frames.
  turned->transform()->SetLocalEulerAngles({17, 253, 3});
  turned->AddComponent<CamObject>();
  engine.RunFrames(30);
  EXPECT_THAT(turned->transform()->localEulerAngles(), Near(Vector3(17, 253, 3)));
}

TEST_F(PivotRig, TurnsByTheNumbersNotTheShortWay) {
  pivotObject->SendMessage("GetRot", Vector3(0, 350, 0));
  // At a sixth of the remaining way per frame, yaw goes to about 58, 107 and 147. The short way
  // round would stay within ten degrees of zero.
  engine.RunFrames(3);
  // From 0 to 350 the plain interpolation passes 90, 180 and 270 rather than backing up ten degrees.
  EXPECT_GT(pivot->roty, 80.0f);
  Seconds(3);
  EXPECT_NEAR(pivot->roty, 350, 0.1f);
}

// The buttons of the in-level canvas over the pivot, the main camera and the information text.
class Buttons : public PivotRig {
 protected:
  GameObject* cameraObject = Make("Main Camera");
  Kamera* kamera = nullptr;
  SaidLines* said = Make("InfoText")->AddComponent<SaidLines>();
  CamButton* buttons = nullptr;

  Buttons() {
    cameraObject->tag = "MainCamera";
    kamera = cameraObject->AddComponent<Kamera>();
    GameObject* kills = Make("OutCamKills", {}, car);
    Make("Interior", {}, kills);
    // Added after the camera, the pivot and the interior object, so these exist when the buttons
    // first run. The tests never assign myCam themselves.
    buttons = Make("CamButtons")->AddComponent<CamButton>();
    engine.RunFrames(1);
  }
};

TEST_F(Buttons, LockPinsThePivotAboveTheVehicleAndSaysSo) {
  buttons->LockCam();
  EXPECT_TRUE(pivot->camLock);
  Seconds(2);
  // The lock has its own fixed place and leaves the pivot's myPos alone, so unlocking can ease
  // back to it.
  EXPECT_THAT(pivotObject->transform()->localPosition(), Near(Vector3(0, 2, 0)));
  buttons->LockCam();
  EXPECT_FALSE(pivot->camLock);
  Seconds(6);
  EXPECT_THAT(pivotObject->transform()->localPosition(), Near(pivot->myPos));
  buttons->LockCam();
  // The third call shows that a lock after an unlock is announced again.
  EXPECT_EQ(said->keys, (std::vector<std::string>{"CamLocked", "CamUnlocked", "CamLocked"}));
}

TEST_F(Buttons, PressAndInOutToggleTheView) {
  EXPECT_EQ(buttons->myCam.get(), kamera);
  buttons->Press();
  EXPECT_TRUE(kamera->Inside);
  // The message flips the same flag as Press, so it undoes the press above.
  cameraObject->SendMessage("InOut");
  EXPECT_FALSE(kamera->Inside);
  EXPECT_FALSE(pivot->camLock);  // the lock is a separate toggle
}

// An upright phone widens the view to keep the road in sight across; landscape keeps the scene's view,
// and turning the phone back restores it.
TEST_F(Buttons, AnUprightScreenWidensTheView) {
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->fieldOfView = 55;
  // A square screen does not count as upright. The last row follows the widened one, so it fails
  // if the scene's 55 was lost or widened further.
  struct Case {
    int w, h;
    float fov;
  } cases[] = {{1920, 1080, 55}, {1080, 1080, 55}, {1080, 2400, 85.3f}, {1280, 720, 55}};
  for (const Case& c : cases) {
    auto device = std::make_unique<FakeDevice>();
    device->width = c.w, device->height = c.h;
    Application::SetDevice(std::move(device));
    engine.RunFrames(1);
    EXPECT_NEAR(camera->fieldOfView, c.fov, 0.1f) << c.w << "x" << c.h;
  }
  // The device is set on Application, not on this fixture, so a plain one is left for later tests.
  Application::SetDevice(std::make_unique<FakeDevice>());
}

// One object runs through all the cases, each starting from the yaw the last one reached. The
// target is limited within the first frame, long before the turn is done. A yaw of -89 reads back
// as 271, since Euler angles come out between 0 and 360.
TEST(InnerPivot, YawEasesAndTheTargetStaysWithinNinetyDegrees) {
  Engine engine;
  GameObject* o = GameObject::Create("CamInObject");
  auto* inner = o->AddComponent<InnerCamP>();
  struct {
    float target, kept, yaw;
  } cases[] = {{40, 40, 40}, {120, 89, 89}, {-120, -89, 271}};
  for (auto c : cases) {
    SCOPED_TRACE(c.target);
    inner->Roty = c.target;
    engine.RunFrames(1);
    EXPECT_EQ(inner->Roty, c.kept);
    engine.RunFrames(600);
    EXPECT_NEAR(o->transform()->localEulerAngles().y, c.yaw, 0.01f);
  }
}

// Level zones, entered and left by the vehicle's body collider.
class Zones : public PivotRig {
 protected:
  Collider* body = car->AddComponent<BoxCollider>();
  // A collider on an object without the vehicle's tag; the zones must ignore it both entering and
  // leaving.
  Collider* stranger = Make("Log")->AddComponent<BoxCollider>();
  ActionCamChanger* zone = Make("ActionZone")->AddComponent<ActionCamChanger>();

  // The zone's view differs from the pivot's in position and yaw, so a swap or a restore shows up
  // in both. The tests call the trigger methods directly, without physics.
  Zones() {
    zone->Poses = {5, 3, 0};
    zone->Rots = {0, 270, 0};
    pivot->myPos = {0, 1.5f, -1};
    pivot->myRot = {0, 10, 0};
  }
};

TEST_F(Zones, ActionZoneHoldsItsViewpointWhileTheVehicleIsInside) {
  zone->OnTriggerEnter(stranger);
  EXPECT_THAT(pivot->myPos, Near(Vector3(0, 1.5f, -1)));
  zone->OnTriggerEnter(body);
  EXPECT_THAT(pivot->myPos, Near(Vector3(5, 3, 0)));
  EXPECT_THAT(pivot->myRot, Near(Vector3(0, 270, 0)));
  // A second entry without leaving must not save the zone's own viewpoint as the one to go back to.
  pivot->myRot = {0, 200, 0};
  zone->OnTriggerEnter(body);
  EXPECT_THAT(pivot->myRot, Near(Vector3(0, 200, 0)));
  // Another object leaving must not end the zone while the vehicle is still inside.
  zone->OnTriggerExit(stranger);
  EXPECT_THAT(pivot->myPos, Near(Vector3(5, 3, 0)));
  zone->OnTriggerExit(body);
  // Back to what was saved on the first entry, dropping the yaw of 200 set inside.
  EXPECT_THAT(pivot->myPos, Near(Vector3(0, 1.5f, -1)));
  EXPECT_THAT(pivot->myRot, Near(Vector3(0, 10, 0)));
  zone->OnTriggerExit(body);  // leaving twice restores nothing new
  EXPECT_THAT(pivot->myRot, Near(Vector3(0, 10, 0)));
  zone->OnTriggerEnter(body);  // and the zone works again on the next visit
  EXPECT_THAT(pivot->myPos, Near(Vector3(5, 3, 0)));
}

TEST_F(Zones, FogZoneEasesFarClipAndFogForTheRestOfTheLevel) {
  GameObject* cameraObject = Make("Main Camera");
  cameraObject->tag = "MainCamera";
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->farClipPlane = 1000;
  RenderSettings::fogDensity = 0.01f;
  auto* fog = Make("FogZone")->AddComponent<FogCamChanger>();
  // The far clip distance to ease to.
  fog->Cam = 200;
  fog->Fog = 0;  // leaves the fog alone
  fog->OnTriggerEnter(stranger);
  Seconds(1);
  EXPECT_EQ(camera->farClipPlane, 1000);
  fog->OnTriggerEnter(body);
  engine.RunFrames(1);
  // The first frame moves 1/60 of the gap: (1000 - 200) / 60 is about 13.3.
  EXPECT_NEAR(camera->farClipPlane, 1000 - 800.0f / 60, 0.01f);
  // Leaving does not stop or undo the change; the easing goes on towards the zone's values.
  fog->OnTriggerExit(body);
  Seconds(10);
  // After 600 such steps about 0.03 of the 800 is left, well inside the tolerance.
  EXPECT_NEAR(camera->farClipPlane, 200, 1);
  EXPECT_EQ(RenderSettings::fogDensity, 0.01f);
  // Set after the vehicle has left, yet it still takes effect: the zone reads its target while it
  // runs, not just on entry.
  fog->Fog = 0.05f;
  Seconds(10);
  EXPECT_NEAR(RenderSettings::fogDensity, 0.05f, 1e-3f);
}

}  // namespace
