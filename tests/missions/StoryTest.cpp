// The rescue story line's pieces, each on the small mission world.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Joints.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Image.h"
#include "game/missions/Story.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

// Stands in for a floating object's own handler: it registers the message by name and counts
// deliveries, so a test can tell one call from two.
class DestroyLog : public Component {
 public:
  int heard = 0;
  void DestroyNow() { ++heard; }
  static void Describe(TypeBuilder<DestroyLog>& t) { t.Message("DestroyNow", &DestroyLog::DestroyNow); }
};

class Story : public MissionWorld {
 protected:
  Story() {
    // The static makes registration happen once per process, although the fixture is built anew
    // for each test.
    static bool registered = (RegisterComponent<DestroyLog>(), true);
    (void)registered;
  }
  GameObject* Child(GameObject* parent, const char* name, bool active = true) {
    GameObject* o = GameObject::Create(name);
    // Passing false keeps the local placement, so the new child sits at its parent's origin rather
    // than at the world's.
    o->transform()->SetParent(parent->transform(), false);
    o->SetActive(active);
    return o;
  }
  // A bleed display with its bar (scaled 1 × 0.5 × 2 so that the other axes are seen to stay).
  TarikBleeds* Display(GameObject* o, float seconds) {
    // Switched off while it is assembled, so the component does not come alive before its time and
    // bar are set. The caller has to switch it on. Each call also points the shared bar at the
    // newest display, which is the one Width() reads.
    o->SetActive(false);
    bar = Child(o, "BleedIcon")->transform();
    bar->SetLocalScale({1, 0.5f, 2});
    auto* bleeds = o->AddComponent<TarikBleeds>();
    bleeds->Bleeding = seconds;
    bleeds->BleedIcon = bar;
    return bleeds;
  }
  float Width() const { return bar->localScale().x; }
  Transform* bar = nullptr;
};

// The last case expects no failure although its timer is empty, because it is given no time to
// run; only the width on appearing is of interest there.
TEST_F(Story, TheBleedBarIsFullAtCreationAndEmptyAtZeroWhenTheLevelFailsEveryFrame) {
  const struct {
    float seconds, runFor, width;
    bool failed;
  } cases[] = {
      {2, 0, 1, false},     // full as it appears
      {2, 1, 0.5f, false},  // half way
      {2, 2.1f, 0, true},   // empty
      {0, 0, 0, false},     // set empty in the scene: no bar, not one of NaN width
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.seconds + c.runFor);
    // The flags outlive a case: without this the failure from the 2.1 s run would still be set
    // when the next case is checked.
    ClearFlags();
    GameObject* display = GameObject::Create("Bleed");
    TarikBleeds* bleeds = Display(display, c.seconds);
    display->SetActive(true);
    EXPECT_EQ(Width(), 1.0f * (c.seconds > 0));
    Run(c.runFor);
    // On a 2 s timer this tolerance is 0.04 s, a little over two frames.
    EXPECT_NEAR(Width(), c.width, 0.02f);
    EXPECT_EQ(bar->localScale().y, 0.5f);
    EXPECT_EQ(bar->localScale().z, 2.0f);
    EXPECT_EQ(flags->GameFailed, c.failed);
    Destroy(bleeds->gameObject());
    Run(1.0 / 60);
  }
}

TEST_F(Story, AnEmptyTimerFailsAgainEachFrameButNeverAfterAWin) {
  GameObject* display = GameObject::Create("Bleed");
  Display(display, 0.5f);
  display->SetActive(true);
  Run(0.6);
  ASSERT_TRUE(flags->GameFailed);
  for (int frame = 0; frame < 3; ++frame) {
    // Cleared by hand each time, so finding it set again one frame later proves that the timer
    // repeats the failure instead of reporting it once.
    flags->GameFailed = false;
    Run(1.0 / 60);
    EXPECT_TRUE(flags->GameFailed) << "frame " << frame;
  }
  ClearFlags();
  flags->GameFinished = true;
  Run(0.5);
  EXPECT_FALSE(flags->GameFailed) << "a won level is not failed by the empty timer";

  Destroy(display);
  Run(1.0 / 60);
  ClearFlags();
  GameObject* late = GameObject::Create("Bleed");
  Display(late, 1);
  late->SetActive(true);
  Run(0.5);
  flags->GameFinished = true;  // won with time left
  // The 1 s timer has now had 1.5 s: it goes on counting down to an empty bar after the win, and
  // only the failure is withheld.
  Run(1);
  EXPECT_EQ(Width(), 0);
  EXPECT_FALSE(flags->GameFailed);
}

// "BleedCanvas" holds the dormant display; the return trigger sits in the first of its grandparent's
// two halves, so swapping them switches the trigger itself off.
TEST_F(Story, TheOutboundTriggerStartsTheTimerAndTheReturnSwapsTheHalves) {
  GameObject* canvas = GameObject::Create("BleedCanvas");
  GameObject* display = Child(canvas, "Display");
  TarikBleeds* bleeds = Display(display, 30);
  Child(canvas, "Other", false);
  GameObject* mission = GameObject::Create("State2");
  GameObject* outbound = Child(mission, "Outbound");
  GameObject* back = Child(mission, "Back", false);
  auto* out = Zone<LevelTarikSave>("OutZone");
  auto* ret = Zone<LevelTarikSave>("ReturnZone", {5, 0, 55});
  ret->Return = true;
  // Passing true keeps the world position, so the trigger stays at its own spot while becoming a
  // grandchild of the mission object.
  ret->transform()->SetParent(outbound->transform(), true);
  Run(1);
  EXPECT_FALSE(display->activeSelf());
  EXPECT_EQ(bleeds->Bleeding, 30) << "a dormant timer does not count";

  Enter();
  EXPECT_TRUE(display->activeSelf());
  // Find passes over inactive objects, so a null result means that only the first child of the
  // canvas was switched on.
  EXPECT_FALSE(GameObject::Find("Other"));
  EXPECT_TRUE(out->Once);
  Run(1);
  // Entering takes 0.1 s itself, so 1.1 s have been counted and about 28.9 are left.
  EXPECT_NEAR(bleeds->Bleeding, 30 - 1.1f, 0.05f);
  // Switched off by hand so that a second firing would show up as the display coming back on.
  display->SetActive(false);
  Leave(), Enter();
  EXPECT_FALSE(display->activeSelf()) << "the outbound trigger fires once";

  Put(car, {5, 0, 55});
  Run(0.1);
  EXPECT_TRUE(back->activeSelf());
  EXPECT_FALSE(outbound->activeSelf());
  // Still readable after the swap, because the trigger was only made inactive along with its
  // parent, not destroyed.
  EXPECT_TRUE(ret->Once);
}

TEST_F(Story, TheRockFallsWhileTheCameraShakesAndIsHeldAgainFiveSecondsLater) {
  GameObject* rock = GameObject::Create("DusecekKaya");
  rock->transform()->SetPosition({40, 30, 0});
  rock->AddComponent<BoxCollider>();
  auto* rockBody = rock->AddComponent<Rigidbody>();
  rockBody->isKinematic = true;
  auto* sound = rock->AddComponent<AudioSource>();
  // Ten seconds of silence: the test needs a clip that lasts, not one that can be heard.
  sound->clip = AudioClip::Create("rock", std::vector<float>(44100 * 10), 1, 44100);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  Transform* view = cam->transform();
  auto* fall = Zone<FellRockTarik>("RockZone");
  Run(0.5);
  EXPECT_EQ(rock->transform()->position(), Vector3(40, 30, 0));

  Enter();
  EXPECT_FALSE(rockBody->isKinematic);
  EXPECT_TRUE(sound->isPlaying());
  // Each frame's jolt stays inside the amplitude, which starts at 0.15 and fades by 0.1 a second.
  auto largestJolt = [&](double seconds) {
    // Running this moves the clock as well as measuring, so its seconds belong to the timeline:
    // 0.1 s for entering, then 0.3, 0.6, 0.3 and 3.6 bring the test to 4.9 s.
    float most = 0;
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      Vector3 was = view->position();
      Run(1.0 / 60);
      most = std::max(most, (view->position() - was).Magnitude());
    }
    return most;
  };
  float early = largestJolt(0.3);
  EXPECT_GT(early, 0.05f);
  EXPECT_LE(early, 0.15f);
  Run(0.6);
  // About 0.9 s of fading takes 0.09 off the starting amplitude, leaving 0.06; the last term is
  // slack for rounding.
  EXPECT_LE(largestJolt(0.3), 0.15f - 0.09f + 0.001f);
  Run(3.6);  // 4.9 s in
  EXPECT_TRUE(fall->shaking());
  EXPECT_LT(rock->transform()->position().y, 0) << "the rock falls";
  Run(0.2);
  EXPECT_FALSE(fall->shaking());
  EXPECT_TRUE(rockBody->isKinematic);
  Vector3 landed = rock->transform()->position();
  // These twelve frames also serve as the wait for the next check, which compares the rock's
  // position from before and after them.
  EXPECT_EQ(largestJolt(0.2), 0) << "the camera is still";
  EXPECT_EQ(rock->transform()->position(), landed) << "the rock stays where it landed";

  Leave(), Enter();
  EXPECT_TRUE(rockBody->isKinematic && !fall->shaking()) << "the rock falls once";
}

// The jeep on a kinematic body with its joint; the crane switched on only after the hook.
TEST_F(Story, TheJeepIsTiedToTheVehicleAndTheCableFollowsItToACraneThatAppearsLater) {
  GameObject* jeep = GameObject::Create("Jeep");
  jeep->transform()->SetPosition({20, 0, 0});
  jeep->AddComponent<BoxCollider>();
  auto* jeepBody = jeep->AddComponent<Rigidbody>();
  jeepBody->isKinematic = true;
  jeepBody->useGravity = false;
  auto* joint = jeep->AddComponent<ConfigurableJoint>();
  // Deliberately not zero, so the zero expected after hooking shows that the hook resets the
  // anchor.
  joint->anchor = {0, 1, 0};
  GameObject* state = GameObject::Create("State3");
  GameObject* next = Child(state, "Next", false);
  Ref<GameObject> mist = GameObject::Create("KillThisMist");
  GameObject* crane = GameObject::Create("myCrane");
  crane->transform()->SetPosition({20, 15, 0});
  // While inactive it cannot be found by name, which forces the hook to cope without a crane and
  // to look again later.
  crane->SetActive(false);
  GameObject* zone = GameObject::Create("HookZone");
  // Kept off until the collider, the line and the jeep reference are in place, so the hook starts
  // with everything it uses.
  zone->SetActive(false);
  zone->transform()->SetPosition(kZone);
  auto* box = zone->AddComponent<BoxCollider>();
  box->size = {6, 6, 6}, box->isTrigger = true;
  auto* cable = zone->AddComponent<LineRenderer>();
  auto* hook = zone->AddComponent<TarikJipCekici>();
  hook->Car = jeep;
  zone->SetActive(true);
  Run(0.2);
  EXPECT_EQ(cable->positionCount(), 0) << "no cable before the hook";

  Enter();
  EXPECT_TRUE(hook->hooked());
  EXPECT_FALSE(jeepBody->isKinematic);
  EXPECT_EQ(joint->connectedBody.get(), body);
  EXPECT_EQ(joint->anchor, Vector3::zero());
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FALSE(mist);
  EXPECT_EQ(cable->positionCount(), 0) << "no crane yet to draw to";

  crane->SetActive(true);
  Run(1.0 / 60);
  // The hook was made before the crane was on, so it must have filled this field by itself during
  // the last frame.
  EXPECT_EQ(hook->Crane.get(), crane);
  ASSERT_EQ(cable->positionCount(), 2);
  EXPECT_EQ(cable->GetPosition(0), jeep->transform()->position());
  EXPECT_EQ(cable->GetPosition(1), Vector3(20, 15, 0));
  // Moving the crane after the first drawing shows that the cable's end points are refreshed, not
  // stored once.
  crane->transform()->SetPosition({25, 12, 3});
  Run(1.0 / 60);
  EXPECT_EQ(cable->GetPosition(0), jeep->transform()->position());
  EXPECT_EQ(cable->GetPosition(1), Vector3(25, 12, 3));

  Leave(), Enter();
  EXPECT_EQ(joint->connectedBody.get(), body) << "hooked once";
}

// The blackout overlay on the canvas, the cargo part, the sunken jeep and the trigger under a parent
// whose first child it shows, with its marker child.
class HandOver : public Story {
 protected:
  HandOver() {
    // Order matters: the panel comes first and so has sibling index 0. Raising it over the canvas
    // would change that to 1, which the test looks for.
    for (const char* name : {"MenuDarkPanel", "Gas"}) {
      GameObject* e = Child(flags->gameObject(), name);
      if (std::string(name) == "MenuDarkPanel")
        dark = e->AddComponent<Image>(), dark->color = Color(0, 0, 0, 0);
    }
    cargo = Child(GameObject::Create("KasaHemmt"), "Cargo", false);
    jeep = GameObject::Create("JeepSink");
    GameObject* stage = GameObject::Create("Stage");
    // Must be created before the trigger joins the stage, because the hand-over shows whichever
    // child comes first.
    shown = Child(stage, "Shown", false);
    hemmt = Zone<TarikHemmt>("HandOverZone");
    hemmt->transform()->SetParent(stage->transform(), true);
    GameObject* marker = Child(hemmt->gameObject(), "Marker");
    marker->transform()->SetPositionAndRotation({80, 3, 10}, Quaternion::Euler({0, 90, 0}));
    Run(1.0 / 60);
  }
  Image* dark;
  GameObject* cargo;
  GameObject* shown;
  // A Ref, so the tests can see the jeep being destroyed by the reference turning null.
  Ref<GameObject> jeep;
  TarikHemmt* hemmt;
};

TEST_F(HandOver, BehindABlackoutTheVehicleIsHeavierAndStillOnTheMarker) {
  body->SetVelocity({0, 0, 5});
  Enter();
  EXPECT_TRUE(shown->activeSelf()) << "the parent's first child at once";
  // With the 0.1 s of entering this is 0.95 s, just short of the blackout at one second. The later
  // runs bracket its end the same way: still black at 2.45 s, clear at 2.55 s.
  Run(0.85);
  EXPECT_EQ(dark->color.a, 0);
  EXPECT_EQ(body->mass, 1000);
  EXPECT_TRUE(jeep);
  Run(0.1);  // 1.05 s in
  EXPECT_EQ(dark->color, Color(0, 0, 0, 1));
  EXPECT_EQ(dark->transform()->GetSiblingIndex(), 0) << "set, not raised";
  EXPECT_TRUE(cargo->activeSelf());
  EXPECT_FALSE(jeep);
  EXPECT_EQ(body->mass, 4500);
  EXPECT_EQ(car->transform()->position(), Vector3(80, 3, 10));
  EXPECT_NEAR(car->transform()->eulerAngles().y, 90, 1e-3f);
  EXPECT_TRUE(control->canControl);
  EXPECT_FALSE(body->isKinematic);
  // The vehicle came in at 5 units a second; that speed must not carry over to the marker.
  EXPECT_EQ(body->velocity(), Vector3::zero());
  Run(1.4);
  EXPECT_EQ(dark->color.a, 1);
  Run(0.1);
  EXPECT_EQ(dark->color.a, 0);

  // Hidden again by hand, so a repeated hand-over would give itself away by showing it.
  shown->SetActive(false);
  Leave(), Enter();
  EXPECT_FALSE(shown->activeSelf()) << "the hand-over runs once";
}

TEST_F(HandOver, AMissingPieceStopsTheStepWithoutChangingAnything) {
  // Destroyed with a frame to spare before entering, so the name can no longer be found when the
  // step looks for it.
  Destroy(jeep.get());
  Run(1.0 / 60);
  LogCapture log;
  Enter();
  // Long enough to pass both the moment of the swap and the end of the blackout, so nothing is
  // merely late.
  Run(3);
  EXPECT_TRUE(log.Contains("TarikHemmt: no \"JeepSink\""));
  EXPECT_EQ(dark->color.a, 0);
  EXPECT_FALSE(cargo->activeSelf());
  EXPECT_EQ(body->mass, 1000);
  EXPECT_NE(car->transform()->position(), Vector3(80, 3, 10));
}

// Floating objects of each kind driven through the remover one after another.
TEST_F(Story, TheRemoverTellsEachTemporaryColliderThatEntersAndIgnoresOtherTags) {
  // The count goes by collider, not by object: a log with two colliders hears two messages per
  // entry.
  Zone<TrunkDestroyer>("Remover");
  const struct {
    const char* tag;
    int colliders, heard;
  } cases[] = {{"Temporary", 1, 1}, {"Temporary", 2, 2}, {"Untagged", 1, 0}, {"Tree", 1, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " x" + std::to_string(c.colliders));
    GameObject* log = GameObject::Create("Log");
    log->tag = c.tag;
    log->transform()->SetPosition({30, 0, 30});
    // A second collider is the trigger a floating object carries besides its solid shape.
    for (int i = 0; i < c.colliders; ++i) log->AddComponent<BoxCollider>()->isTrigger = i > 0;
    // Without gravity the log stays where it is put, so it enters and leaves the volume only when
    // the test moves it.
    log->AddComponent<Rigidbody>()->useGravity = false;
    auto* heard = log->AddComponent<DestroyLog>();
    Run(0.1);
    Put(log, kZone);
    // Half a second inside, yet the count must still equal the number of colliders: staying in the
    // volume sends nothing more.
    Run(0.5);
    EXPECT_EQ(heard->heard, c.heard);
    // Out for a moment and back in, so that a new entry is registered; the two-collider log then
    // stands at 4, the ignored tags still at 0.
    Put(log, {30, 0, 30});
    Run(0.1);
    Put(log, kZone);
    Run(0.1);
    EXPECT_EQ(heard->heard, 2 * c.heard) << "each entry, no once-guard";
    Destroy(log);
  }
}

}  // namespace
