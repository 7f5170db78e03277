// The second story line (the swap point, the Antonov) and the story levels' arrow director.
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Image.h"
#include "game/common/GameKeys.h"
#include "game/missions/Director.h"
#include "game/missions/Military.h"
#include "game/vehicle/ArrowScript.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

// The swap's cast: the overlay between two other canvas elements (so raised is index 2 and lowered
// 0), the ATV with tilt and wheel steering on, the main camera's listener, the second vehicle's
// set-up switched off under "State6", the Antonov's trigger, and fog to clear.
class Military : public MissionWorld {
 protected:
  // The pointers are filled by the constructor and stay good only while the objects live.
  // MissingPart destroys some of them, so its checks skip the pointer of whatever it removed.
  GameObject* panel = nullptr;
  Image* dark = nullptr;
  TolvaCarControllerV2* atv = nullptr;
  AudioListener* listener = nullptr;
  GameObject* setup = nullptr;
  AntonScript* anton = nullptr;

  // Runs after the MissionWorld constructor, which has already made "GameCanvas"; without it the
  // lookup would have nothing to hang the panel on.
  Military() {
    Transform* canvas = GameObject::Find("GameCanvas")->transform();
    // Creation order sets the sibling index, so the panel starts at 1 of 0 to 2. From there both
    // raising it to 2 and lowering it to 0 show as a change.
    for (const char* name : {"Controls", "MenuDarkPanel", "PauseButton"}) {
      GameObject* o = GameObject::Create(name);
      o->transform()->SetParent(canvas, false);
      if (std::string(name) == "MenuDarkPanel") panel = o;
    }
    dark = panel->AddComponent<Image>();
    dark->color = Color::clear();
    GameObject* a = GameObject::Create("ATV");
    a->AddComponent<Rigidbody>()->isKinematic = true;
    atv = a->AddComponent<TolvaCarControllerV2>();
    // Both inputs start on so that the tests can see the swap turn them off.
    atv->useAccelerometerForSteer = atv->steeringWheelControl = true;
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
    listener = camera->AddComponent<AudioListener>();
    GameObject* state = GameObject::Create("State6");
    setup = GameObject::Create("SUVSetup");
    setup->SetActive(false);
    // "SUVSetup" is the only child of "State6", so destroying it leaves a "State6" with nothing to
    // switch on, which is one of the MissingPart cases.
    setup->transform()->SetParent(state->transform(), false);
    anton = Zone<AntonScript>("AntonovObj", kAntonov);
    anton->roGo = 10;
    // Any density but 0 would do: Swapped() reads 0 as the sign that the fog was cleared.
    RenderSettings::fogDensity = 0.02f;
  }
  // The fog setting is static and outlives the engine member, so it is put back for the next test.
  ~Military() override { RenderSettings::Reset(); }

  // The player drives into the swap point; returns in the frame it is taken (the checkpoint written).
  void EnterSwap() {
    // Stopping in the very frame the key turns 1 gives the timed tests their zero point. It gives
    // up after 30 frames, half a second, without failing, so callers check the key themselves. If
    // the key is 1 already, no frame runs.
    Put(car, kZone);
    for (int i = 0; i < 30 && keys::atvtoSuv.Get() != 1; ++i) engine.Frame(1.0 / 60);
  }
  int PanelIndex() const { return panel->transform()->GetSiblingIndex(); }
  // True only when all four effects are there. False means at least one is lacking, not that none
  // happened, which is why MissingPart checks them one by one.
  bool Swapped() const {
    return setup->activeSelf() && anton->Started && !listener->enabled() && RenderSettings::fogDensity == 0;
  }
  // Gravity is off so that the body stays where it is put until a test moves it.
  GameObject* Body(const char* name, const char* tag, Vector3 at) {
    GameObject* o = GameObject::Create(name);
    o->tag = tag;
    o->transform()->SetPosition(at);
    o->AddComponent<Rigidbody>()->useGravity = false;
    o->AddComponent<BoxCollider>();
    return o;
  }

  // 40 m in x from kZone, with zones 6 m wide, so a car in one trigger never touches the other.
  static constexpr Vector3 kAntonov{45, 0, 5};
};

// Follows one swap along a timetable, then enters a second time to show that the swap point works
// only once.
TEST_F(Military, TheSwapBlacksOutSwitchesVehiclesAtTwoSecondsAndClearsAgain) {
  Zone<MilitaryATVtoSUV>("SwapPoint");
  engine.Frame(1.0 / 60);
  EnterSwap();
  ASSERT_EQ(keys::atvtoSuv.Get(), 1);
  // Fading in at 1 a second gives 0.5 at 0.5 s and full black from 1 s. Clearing at 3 a second,
  // 0.4 at 2.3 s means 0.6 has gone in 0.2 s, so clearing began near 2.1 s and is done before 2.6
  // s. The tolerances cover about a frame of fading; 0 is used where the value has settled.
  const struct {
    double at;  // seconds since the entry
    float alpha, tolerance;
    bool steerOff, held, swapped;
    int panel;
  } steps[] = {
      {0.0, 0.0f, 0.03f, false, false, false, 2},  // raised over the canvas at once
      {0.5, 0.5f, 0.03f, false, false, false, 2},  // toward black at 1 a second
      {1.95, 1.0f, 0, false, false, false, 2},
      {2.05, 1.0f, 0, true, false, false, 2},   // the ATV's steering inputs off first
      {2.3, 0.4f, 0.06f, true, true, true, 0},  // then held, the set-up on, clearing at 3 a second
      {2.6, 0.0f, 0, true, true, true, 0},
  };
  double now = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    // Runs only the difference from the last row. Each difference is a whole number of frames (30,
    // 87, 6, 15, 18), so rounding in Run adds no drift.
    Run(s.at - now);
    now = s.at;
    EXPECT_NEAR(dark->color.a, s.alpha, s.tolerance);
    EXPECT_EQ(!atv->useAccelerometerForSteer && !atv->steeringWheelControl, s.steerOff);
    EXPECT_EQ(!atv->canControl, s.held);
    EXPECT_EQ(Swapped(), s.swapped);
    EXPECT_EQ(PanelIndex(), s.panel);
  }
  EXPECT_EQ(dark->color.r + dark->color.g + dark->color.b, 0) << "the overlay stays black";
  // With the key back at 0, a second write by the swap point would show; left at 1 it could not be
  // told from the first.
  keys::atvtoSuv.Set(0);
  Put(car, kAway);
  Run(0.2);
  Put(car, kZone);
  // One second would be enough for a new fade to reach full black.
  Run(1);
  EXPECT_EQ(dark->color.a, 0) << "a second entry faded again";
  EXPECT_EQ(keys::atvtoSuv.Get(), 0) << "a second entry wrote the checkpoint again";
}

// The car stays away throughout: the key alone, set before the component exists, has to start the
// swap.
TEST_F(Military, ARestartPastTheSwapPointSwapsAtOnceWithoutAFade) {
  keys::atvtoSuv.Set(1);
  // A value between clear and black, so that a fade in either direction would change it.
  dark->color = Color(0, 0, 0, 0.25f);
  Zone<MilitaryATVtoSUV>("SwapPoint");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(PanelIndex(), 2);
  Run(1);
  EXPECT_EQ(dark->color.a, 0.25f) << "the overlay faded";
  // Brings the total to about 2.2 s, past the two-second switch.
  Run(1.2);
  EXPECT_TRUE(Swapped());
  EXPECT_FALSE(atv->canControl);
  EXPECT_EQ(PanelIndex(), 0);
  EXPECT_EQ(dark->color.a, 0.25f);
  EXPECT_EQ(keys::atvtoSuv.Get(), 1);
}

TEST_F(Military, TheCheckpointIsSetAtTheSwapKeptByAFailureAndClearedByTheWin) {
  Zone<MilitaryATVtoSUV>("SwapPoint");
  EXPECT_EQ(keys::atvtoSuv.Get(), 0);
  EnterSwap();
  EXPECT_EQ(keys::atvtoSuv.Get(), 1);
  // Long enough for the swap to start the Antonov, which is then rolling. That is why the crate
  // and the car are put at its current position and not at kAntonov.
  Run(2.5);
  ASSERT_TRUE(anton->Started);
  GameObject* crate = Body("Crate", "Temporary", {45, 0, 205});
  Put(crate, anton->transform()->position());
  Run(0.1);
  EXPECT_TRUE(flags->GameFailed);
  EXPECT_EQ(keys::atvtoSuv.Get(), 1) << "a failed level keeps the checkpoint";
  // Clears what the crate's failure set, so the flags checked next can only come from the player's
  // entry.
  ClearFlags();
  Put(car, anton->transform()->position());
  Run(0.1);
  EXPECT_TRUE(flags->GameFinished && flags->pause);
  EXPECT_EQ(keys::atvtoSuv.Get(), 0);
}

TEST_F(Military, TheAntonovRampsToItsSpeedAtFourPerSecondAlongItsOwnForward) {
  anton->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +X
  const Vector3 start = anton->transform()->position();
  Run(1);
  EXPECT_EQ(anton->transform()->position(), start) << "moved before it was started";
  anton->Started = true;
  // Distances are running totals at 60 frames a second, with the speed raised before each move.
  // The first second gives 4 × (1/60)² × (1 + … + 60) = 2.03. Speed 10 comes after 150 frames at
  // 12.58, and 30 more frames add 5, making 17.58. Slowing from 10 to 6 adds 7.97, making 25.55.
  const struct {
    double seconds;
    float roGo, speed, travelled;
  } steps[] = {
      {1, 10, 4, 2.03f},    // 4 × dt each frame: half of 4 × 1 s
      {2, 10, 10, 17.58f},  // 10 reached at 2.5 s, then cruising
      {1, 2, 6, 25.55f},    // a lower cruising speed slows it at the same rate
  };
  for (const auto& s : steps) {
    anton->roGo = s.roGo;
    Run(s.seconds);
    Vector3 moved = anton->transform()->position() - start;
    EXPECT_NEAR(anton->Speed, s.speed, 1e-3f);
    EXPECT_NEAR(moved.x, s.travelled, 0.05f);
    EXPECT_NEAR(moved.y, 0, 1e-4f);
    EXPECT_NEAR(moved.z, 0, 1e-4f);
  }
}

// The rows share one world and build on each other: the failure from the second row is still set
// when the player wins in the third, so their order matters.
TEST_F(Military, ThePlayerWinsEveryEntryAndTemporaryFailsOnlyBeforeTheWin) {
  GameObject* crate = Body("Crate", "Temporary", {45, 0, 205});
  GameObject* rock = Body("Rock", "Untagged", {45, 0, 305});
  const struct {
    const char* step;
    GameObject* who;
    bool finished, failed;
  } steps[] = {
      {"an untagged body", rock, false, false},
      {"Temporary before the win", crate, false, true},
      {"the player", car, true, true},
      {"the player again", car, true, true},
      {"Temporary after the win", crate, true, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // Set before each of the player's entries, so the 0 checked below proves that the second entry
    // clears the key as well.
    if (s.who == car) keys::atvtoSuv.Set(1);
    // The earlier failure is wiped first; otherwise a new one after the win could not be seen.
    if (s.who == crate && s.finished) flags->GameFailed = false;
    const Vector3 back = s.who->transform()->position();
    Put(s.who, kAntonov);
    Run(0.1);
    // Moving the body out again makes the next row a fresh entry into the trigger.
    Put(s.who, back);
    Run(0.1);
    EXPECT_EQ(flags->GameFinished, s.finished);
    EXPECT_EQ(flags->pause, s.finished);
    EXPECT_EQ(flags->GameFailed, s.failed);
    if (s.who == car) {
      EXPECT_EQ(keys::atvtoSuv.Get(), 0);
    }
  }
}

// The flags live on the destroyed canvas, so the fixture's flags pointer must not be read here;
// the log and the key tell the outcome.
TEST_F(Military, AWinWithoutTheMenuIsLoggedAndKeepsTheCheckpoint) {
  Destroy(GameObject::Find("GameCanvas"));
  engine.Frame(1.0 / 60);
  keys::atvtoSuv.Set(1);
  LogCapture log;
  Put(car, kAntonov);
  Run(0.1);
  EXPECT_TRUE(log.Contains("AntonScript: no PauseResumeMenu on \"GameCanvas\""));
  EXPECT_EQ(keys::atvtoSuv.Get(), 1);
}

// A scene lacking one part of the swap: the error names the component and the ATV is not half swapped.
struct Missing {
  // Names an object to destroy, except "listener" and "AntonScript", which stand for a component
  // whose object stays. It also becomes the test's name, so it may hold only letters and digits.
  const char* part;
  const char* error;
};

class MissingPart : public Military, public ::testing::WithParamInterface<Missing> {};

TEST_P(MissingPart, StopsTheSwapWithAnErrorAndNoHalfSwap) {
  const Missing& m = GetParam();
  const std::string part = m.part;
  // Destroying "State6" takes its child along, so in both cases the setup pointer must not be read
  // afterwards.
  const bool setupGone = part == "State6" || part == "SUVSetup";
  if (part == "listener")
    Destroy(listener);
  else if (part == "AntonScript")
    Destroy(anton);
  else if (part == "SUVSetup")
    Destroy(setup);
  else
    Destroy(GameObject::Find(part));
  // The removal is settled before the swap point is created and can look for its parts.
  engine.Frame(1.0 / 60);
  LogCapture log;
  Zone<MilitaryATVtoSUV>("SwapPoint");
  EnterSwap();
  // Goes well past the two-second switch, so a swap that was merely late would be caught too.
  Run(3);
  EXPECT_TRUE(log.Contains(m.error)) << m.error;
  if (!setupGone) {
    EXPECT_FALSE(setup->activeSelf());
  }
  if (part != "ATV") {
    EXPECT_TRUE(atv->canControl);
  }
  // Only a missing overlay has to stop the swap before the ATV's inputs; for the other parts
  // nothing is asserted about them.
  if (part == "MenuDarkPanel") {
    EXPECT_TRUE(atv->useAccelerometerForSteer) << "went on past the overlay";
  }
  if (part != "listener") {
    EXPECT_TRUE(listener->enabled());
  }
  if (part != "AntonScript" && part != "AntonovObj") {
    EXPECT_FALSE(anton->Started);
  }
  EXPECT_EQ(keys::atvtoSuv.Get(), 1) << "the player did reach the swap point";
}

INSTANTIATE_TEST_SUITE_P(
    Swap, MissingPart,
    ::testing::Values(Missing{"MenuDarkPanel", "MilitaryATVtoSUV: no image on \"MenuDarkPanel\""},
                      Missing{"ATV", "MilitaryATVtoSUV: no vehicle controller on \"ATV\""},
                      Missing{"State6", "MilitaryATVtoSUV: no \"State6\""},
                      Missing{"SUVSetup", "MilitaryATVtoSUV: \"State6\" has no child to switch on"},
                      Missing{"AntonovObj", "MilitaryATVtoSUV: no AntonScript on \"AntonovObj\""},
                      Missing{"AntonScript", "MilitaryATVtoSUV: no AntonScript on \"AntonovObj\""},
                      Missing{"listener", "MilitaryATVtoSUV: no audio listener on the main camera"}),
    [](const ::testing::TestParamInfo<Missing>& info) { return std::string(info.param.part); });

// A director on a marker 20 m ahead of the main camera, its probe on the marker's child, sending the
// test arrow along a path beside it; the camera turns away to stop the probe reporting.
class Director : public MissionWorld {
 protected:
  GameObject* marker = nullptr;
  DirectorScript* director = nullptr;
  Transform* camera = nullptr;

  // Every part is set before a test runs its first frame, and the camera ends up turned away, so
  // no arrow is sent until a test asks for one.
  Director() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    camera = cam->transform();
    marker = GameObject::Create("Director");
    marker->transform()->SetPosition({0, 0, 20});
    // The quarter turn is there to be seen: an arrow that copied the marker's rotation would face
    // +X and not +Z.
    marker->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* probe = GameObject::Create("Probe");
    probe->transform()->SetParent(marker->transform(), false);
    probe->AddComponent<ArrowChild>();
    director = marker->AddComponent<DirectorScript>();
    for (float z : {25.0f, 45.0f}) {
      GameObject* p = GameObject::Create("Way");
      p->transform()->SetPosition({3, 0, z});
      director->Path.push_back(p->transform());
    }
    director->Arrow = TemplateRef{"TestArrow", TestContent()};
    director->Speed = 0.05f;  // each arrow lives 20 s, longer than any test here
    director->Scale = 2;
    director->myColor = Color(0.1f, 0.9f, 0.2f);
    director->Waiter = 0.5f;
    LookAway(true);
  }
  void LookAway(bool away) { camera->SetRotation(Quaternion::Euler(0, away ? 180.0f : 0.0f, 0)); }
  // Counts living arrows. As none expires within a test, this equals the number sent so far.
  int Arrows() const { return static_cast<int>(engine.FindAllWithTag("GuideArrow").size()); }
};

TEST_F(Director, SendsOneArrowEveryWaiterOnlyWhileTheMarkerIsSeen) {
  Run(2);
  EXPECT_EQ(Arrows(), 0) << "arrows while the marker was out of sight";
  LookAway(false);
  // The first arrow comes at once and each later one after the 0.5 s wait: still one at 0.45 s,
  // two by 0.6 s, three by 1.25 s.
  const struct {
    double at;  // seconds since the camera turned to the marker
    int arrows;
  } counts[] = {{0.05, 1}, {0.45, 1}, {0.6, 2}, {1.25, 3}};
  double now = 0;
  for (const auto& c : counts) {
    SCOPED_TRACE(c.at);
    Run(c.at - now);
    now = c.at;
    EXPECT_EQ(Arrows(), c.arrows);
  }
  LookAway(true);
  Run(2);
  EXPECT_EQ(Arrows(), 3);
}

// The camera looks away throughout, so Work is set by the test alone.
TEST_F(Director, ARequestWhileACycleWaitsIsDroppedNotQueued) {
  director->Work = true;
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Arrows(), 1);
  Run(0.2);
  director->Work = true;
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(director->Work) << "the request was kept";
  // The first cycle's 0.5 s wait ends within this run, so a queued request would send its arrow
  // here.
  Run(0.5);
  EXPECT_EQ(Arrows(), 1) << "the dropped request came back after the wait";
  director->Work = true;
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Arrows(), 2);
}

// The arrow is counted before any frame runs, so Trigger has to create it during the call itself.
TEST_F(Director, TriggerStartsACycleAtOnceEvenWhileOneWaits) {
  marker->SendMessage("Trigger");
  EXPECT_EQ(Arrows(), 1);
  Run(0.1);
  marker->SendMessage("Trigger");
  EXPECT_EQ(Arrows(), 2);
  director->Work = true;
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Arrows(), 2) << "a request while the triggered cycles wait";
  // Outlasts the waits of both triggered cycles, after which a request is served again.
  Run(0.6);
  director->Work = true;
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Arrows(), 3);
}

TEST_F(Director, EachArrowStartsAtTheMarkerUnturnedWithThePathSpeedScaleAndItsOwnColour) {
  director->Trigger();
  auto arrows = engine.FindAllWithTag("GuideArrow");
  ASSERT_EQ(arrows.size(), 1u);
  Transform* first = arrows[0]->transform();
  // No frame has run since Trigger, so the arrow has not yet moved along its path.
  EXPECT_EQ(first->position(), Vector3(0, 0, 20));
  EXPECT_NEAR((first->forward() - Vector3(0, 0, 1)).Magnitude(), 0, 1e-5f) << "took the marker's turn";
  auto* script = arrows[0]->GetComponent<ArrowScript>();
  ASSERT_EQ(script->Path.size(), 2u);
  EXPECT_EQ(script->Path[1].get(), director->Path[1].get());
  EXPECT_EQ(script->Speed, 0.05f);
  EXPECT_EQ(script->ScaleFactor, 2);
  Run(0.6);
  // Changing the director's colour between two arrows shows whether they share a material: the
  // first must keep its green when the second comes out red.
  director->myColor = Color(0.9f, 0.1f, 0.1f);
  director->Trigger();
  arrows = engine.FindAllWithTag("GuideArrow");
  ASSERT_EQ(arrows.size(), 2u);
  const Color expected[] = {Color(0.1f, 0.9f, 0.2f), Color(0.9f, 0.1f, 0.1f)};
  for (int a = 0; a < 2; ++a)
    for (int child = 0; child < 2; ++child) {
      SCOPED_TRACE(testing::Message() << "arrow " << a << ", child " << child);
      auto* r = arrows[a]->transform()->GetChild(child)->gameObject()->GetComponent<MeshRenderer>();
      EXPECT_EQ(r->material()->color, expected[a]);
    }
}

TEST_F(Director, ABadArrowIsReportedOnceAndLeavesNothingBehind) {
  const struct {
    TemplateRef arrow;
    const char* error;
  } cases[] = {{TemplateRef{}, "DirectorScript: Arrow is not set"},
               {TemplateRef{"Spark", TestContent()}, "DirectorScript: the arrow Spark has no ArrowScript"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // A new director for each case, so a report made in one case cannot silence the next.
    auto* d = GameObject::Create("Director")->AddComponent<DirectorScript>();
    d->Arrow = c.arrow;
    LogCapture log;
    for (int frame = 0; frame < 60; ++frame) {
      // Asks again in every frame for a second, twice the fixture's wait, so an error repeated per
      // request would be counted more than once.
      d->Work = true;
      engine.Frame(1.0 / 60);
    }
    int reports = 0;
    for (const auto& line : log.Lines()) reports += line.text.find(c.error) != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(GameObject::Find("Spark(Clone)"), nullptr);
  }
}

}  // namespace
