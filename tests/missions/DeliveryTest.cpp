/*
 * Plays two missions that take the screen and the vehicle away from the player for a while. The
 * delivery blacks out, places the vehicle, hinges a post to it and wins when the post tilts far
 * enough; the release frees a sunken jeep and then moves the player's vehicle under a blackout.
 * Staged holds the overlay, hint text and camera that both fixtures build on. The tests enter the
 * zone once and look just before and just after each timed step, so the Run() lengths add up and
 * changing one shifts all the checks after it.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Joints.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Image.h"
#include "game/camera/Kamera.h"
#include "game/camera/MouseOrbit.h"
#include "game/camera/SmoothFollow.h"
#include "game/missions/Finalizer.h"
#include "game/missions/KillJoint.h"
#include "game/vehicle/GearShifter.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

// Takes the place of the hint text: it answers the LangThis message and keeps the keys in order,
// so a test sees which hints came and how often.
class HintLog : public Component {
 public:
  std::vector<std::string> keys;
  void LangThis(const std::string& key) { keys.push_back(key); }
  static void Describe(TypeBuilder<HintLog>& t) { t.Message("LangThis", &HintLog::LangThis); }
};

// The blackout overlay first among the canvas's three elements, "InfoText", and the main camera riding
// on a rig with its view switch and its follow and orbit behaviours.
class Staged : public MissionWorld {
 protected:
  Staged() {
    // The fixture is built anew for each test but the type is registered once per process, by the
    // first one. The comma turns the call into a value that the static can hold.
    static bool registered = (RegisterComponent<HintLog>(), true);
    (void)registered;
    GameObject* canvas = flags->gameObject();
    // Creation order is sibling order: the overlay starts at 0 and the top place is 2, the two
    // indices the tests look for.
    for (const char* name : {"MenuDarkPanel", "Gas", "Brake"}) {
      GameObject* e = GameObject::Create(name);
      e->transform()->SetParent(canvas->transform(), false);
      if (std::string(name) == "MenuDarkPanel")
        dark = e->AddComponent<Image>(), dark->color = Color(0, 0, 0, 0);
    }
    info = GameObject::Create("InfoText")->AddComponent<HintLog>();
    // The rig is there only to be left: a camera with no parent to begin with could not show that
    // the delivery detaches it.
    GameObject* rig = GameObject::Create("Rig");
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetParent(rig->transform(), false);
    cam->AddComponent<Camera>();
    kamera = cam->AddComponent<Kamera>();
    follow = cam->AddComponent<SmoothFollow>();
    orbit = cam->AddComponent<MouseOrbit>();
    camera = cam->transform();
  }
  Image* dark;
  HintLog* info;
  Kamera* kamera;
  SmoothFollow* follow;
  MouseOrbit* orbit;
  Transform* camera;
};

// The delivery's volume with its cable, the markers, two removable props and the final object: a
// 10 m post on a body (kinematic, so a test tilts it by hand) tagged "LastTarget".
class Delivery : public Staged {
 protected:
  // The vehicle ends up at FinalPos and the camera at FinalPosC, while the cable is drawn from
  // TruckHookPoint to AgacHookP.
  Delivery() {
    for (auto [name, at] : {std::pair{"FinalPos", Vector3{40, 0, 0}},
                            {"FinalPosC", {40, 5, -12}},
                            {"TruckHookPoint", {40, 1, -2}},
                            {"AgacHookP", {40, 8, 6}}})
      GameObject::Create(name)->transform()->SetPosition(at);
    GameObject::Find("FinalPosC")->transform()->SetRotation(Quaternion::Euler({15, 0, 0}));
    for (int i = 0; i < 2; ++i) {
      GameObject* prop = GameObject::Create("Prop");
      prop->tag = "CanDelete";
      props.push_back(prop);
    }
    GameObject* post = GameObject::Create("Post");
    post->tag = "LastTarget";
    post->transform()->SetPosition({40, 0, 8});
    post->AddComponent<BoxCollider>()->size = {1, 10, 1};
    postBody = post->AddComponent<Rigidbody>();
    postBody->isKinematic = true;
    final = post->transform();
    GameObject* zone = GameObject::Create("FinalZone");
    zone->SetActive(false);  // the cable is there when the delivery takes it at creation
    zone->transform()->SetPosition(kZone);
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {6, 6, 6}, box->isTrigger = true;
    zone->AddComponent<LineRenderer>();
    finalizer = zone->AddComponent<Finalizer>();
    zone->SetActive(true);
    // The angle the tilt tests go by: 20 degrees holds, a tilt set to 30 breaks.
    finalizer->KopmaAcisi = 30;
    Run(1.0 / 60);
  }
  HingeJoint* Hinge() { return final->gameObject()->GetComponent<HingeJoint>(); }
  // Enters at speed and runs the delivery to its hinge.
  void Deliver() {
    body->SetVelocity({0, 0, 8});
    Enter();
    // Enter() itself takes 0.1 s, so this ends 4.1 s in, past the three seconds of black and the
    // further second before the hinge.
    Run(4.0);
  }
  std::vector<Ref<GameObject>> props;
  Rigidbody* postBody;
  Transform* final;
  Finalizer* finalizer;
};

TEST_F(Delivery, BlackThreeSecondsThenPlacedThenHingedASecondLater) {
  body->SetVelocity({0, 0, 8});
  Enter();
  EXPECT_EQ(body->velocity(), Vector3::zero()) << "the vehicle stops where it entered";
  EXPECT_EQ(dark->transform()->GetSiblingIndex(), 2) << "the overlay is raised over the canvas";
  EXPECT_FALSE(kamera->enabled() || follow->enabled() || orbit->enabled());
  EXPECT_EQ(camera->parent(), nullptr) << "the camera is taken off its rig";
  Run(0.05);
  for (auto& p : props) EXPECT_FALSE(p) << "the level's props go at once";
  Run(0.8);
  EXPECT_NEAR(dark->color.a, 0.95f, 0.03f) << "fading to black at 1 a second";
  Run(2.0);  // 2.95 s in
  EXPECT_NE(car->transform()->position(), Vector3(40, 0, 0));
  EXPECT_FALSE(finalizer->hooked());
  Run(0.1);
  EXPECT_EQ(car->transform()->position(), Vector3(40, 0, 0));
  EXPECT_EQ(camera->position(), Vector3(40, 5, -12));
  EXPECT_TRUE(finalizer->hooked());
  EXPECT_TRUE(control->canControl) << "the player keeps the vehicle to pull with";
  Run(0.2);
  // An alpha of 0.3 means 0.7 / 3 = 0.23 s of clearing, so the overlay starts to clear at about
  // the moment the vehicle is placed.
  EXPECT_NEAR(dark->color.a, 0.3f, 0.06f) << "clearing at 3 a second";
  EXPECT_EQ(Hinge(), nullptr);
  EXPECT_TRUE(info->keys.empty());
  Run(0.8);  // 4.05 s in
  EXPECT_EQ(info->keys, std::vector<std::string>{"tutoFinal"});
  EXPECT_EQ(dark->transform()->GetSiblingIndex(), 0) << "the overlay is lowered behind the canvas";
  ASSERT_NE(Hinge(), nullptr);
  // The anchor is in the post's own space, 8 up on its centre line. The drawn cable ends at the
  // marker instead, at z = 6 where the post stands at z = 8.
  EXPECT_EQ(Hinge()->anchor, Vector3(0, 8, 0));
  EXPECT_EQ(Hinge()->axis, Vector3(1, 0, 0));
  EXPECT_EQ(Hinge()->connectedBody.get(), body);
  auto* line = finalizer->GetComponent<LineRenderer>();
  EXPECT_EQ(line->GetPosition(0), Vector3(40, 1, -2));
  EXPECT_EQ(line->GetPosition(1), Vector3(40, 8, 6));
  // The hinge alone wins nothing; that takes the break.
  EXPECT_FALSE(flags->GameFinished);
}

// One tilt of the post and whether the hinge must go at that angle.
struct Tilt {
  float degrees;  // about the post's X axis
  bool breaks;
};
class DeliveryTilt : public Delivery, public ::testing::WithParamInterface<Tilt> {};

// The angle is read as the engine reports it, 0..360: a small tilt backwards reads near 360.
TEST_P(DeliveryTilt, BreaksPastTheAngleAndWinsTwoPointThreeSecondsLater) {
  Deliver();
  ASSERT_NE(Hinge(), nullptr);
  // Transform and body are turned alike, so the frame's reading and the physics step agree on the
  // angle.
  final->SetLocalRotation(Quaternion::Euler({GetParam().degrees, 0, 0}));
  postBody->MoveRotation(final->rotation());
  Run(2.0 / 60);
  EXPECT_EQ(finalizer->breaking(), GetParam().breaks);
  EXPECT_EQ(Hinge() == nullptr, GetParam().breaks) << "the hinge goes in the frame the angle passes";
  if (!GetParam().breaks) return;
  // With the two frames above, the checks fall about 2.23 s and 2.38 s after the tilt, on either
  // side of the 2.3 s.
  Run(2.2);
  EXPECT_FALSE(flags->GameFinished) << "2.2 s after the break";
  Run(0.15);
  EXPECT_TRUE(flags->GameFinished && flags->pause);
}
// The tilt of -5 breaks the hinge because it reads as 355, which is more than 30. Only tilts from
// 0 up to the limit hold.
INSTANTIATE_TEST_SUITE_P(Angles, DeliveryTilt,
                         ::testing::Values(Tilt{20, false}, Tilt{30, true}, Tilt{-5, true}));

TEST_F(Delivery, ASecondEntryDoesNothing) {
  Deliver();
  Leave();
  // The first entry sets the velocity to zero, so a velocity that outlives this one shows that the
  // entry was not handled again.
  body->SetVelocity({0, 0, 3});
  Enter();
  EXPECT_NE(body->velocity(), Vector3::zero());
  EXPECT_EQ(dark->transform()->GetSiblingIndex(), 0);
}

// The sunken jeep held by its joint, the liner, the gearbox-mode selector and the marker child.
class SunkJeep : public Staged {
 protected:
  SunkJeep() {
    GameObject* jeep = GameObject::Create("JeepSink");
    jeep->AddComponent<Rigidbody>()->useGravity = false;
    joint = jeep->AddComponent<ConfigurableJoint>();
    liner = GameObject::Create("CubeLiner");
    // The controller is added while the car is inactive, so it wakes only when the car is switched
    // on again.
    car->SetActive(false);
    truck = car->AddComponent<TolvaCarControllerV2>();
    car->SetActive(true);
    GameObject* knob = GameObject::Create("Shifter");
    for (int i = 0; i < 4; ++i) GameObject::Create("Mark")->transform()->SetParent(knob->transform(), false);
    shifter = knob->AddComponent<GearShifter>();
    shifter->myCar = truck;
    release = Zone<KillJoint>("ReleaseZone");
    release->myS = shifter;
    GameObject* marker = GameObject::Create("Marker");
    marker->transform()->SetParent(release->transform(), false);
    // A pose in world space, so the zone's own place does not shift it. The release puts the
    // player's vehicle exactly here, turned by 90 degrees.
    marker->transform()->SetPositionAndRotation({60, 2, 10}, Quaternion::Euler({0, 90, 0}));
    Run(1.0 / 60);
  }
  // The release destroys both objects. A Ref tests false once its object is gone, where a plain
  // pointer would dangle.
  Ref<ConfigurableJoint> joint;
  Ref<GameObject> liner;
  TolvaCarControllerV2* truck;
  GearShifter* shifter;
  KillJoint* release;
};

TEST_F(SunkJeep, FreesTheJeepThenMovesThePlayerUnderABlackout) {
  // Put out of the high range first, or the check after the entry would pass without the release
  // doing anything.
  truck->rwd = false;
  Enter();
  EXPECT_FALSE(joint) << "the jeep's joint is gone";
  EXPECT_FALSE(liner);
  EXPECT_TRUE(truck->rwd) << "the gearbox is in its high range";
  Run(0.85);
  EXPECT_EQ(dark->color.a, 0);
  EXPECT_NE(car->transform()->position(), Vector3(60, 2, 10));
  Run(0.1);  // 1.05 s in
  EXPECT_EQ(dark->color.a, 1);
  EXPECT_EQ(dark->transform()->GetSiblingIndex(), 0) << "set, not raised";
  EXPECT_EQ(car->transform()->position(), Vector3(60, 2, 10));
  EXPECT_NEAR(car->transform()->eulerAngles().y, 90, 1e-3f);
  EXPECT_TRUE(control->canControl && !body->isKinematic);
  // The black lasts from 1 s to 2.5 s after the entry: this check falls at 2.45 s and the next at
  // 2.55 s. Nothing fades here, the alpha jumps between 0 and 1.
  Run(1.4);
  EXPECT_EQ(dark->color.a, 1);
  Run(0.1);
  EXPECT_EQ(dark->color.a, 0);
  Put(car, kAway);
  Run(0.1);
  truck->rwd = false;
  Enter();
  // With Enter() this is 1.3 s after the second entry, when a second blackout would be at full
  // black.
  Run(1.2);
  EXPECT_FALSE(truck->rwd) << "a second entry does nothing";
  EXPECT_EQ(dark->color.a, 0);
}

}  // namespace
