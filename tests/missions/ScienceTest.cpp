#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Joints.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/camera/Kamera.h"
#include "game/camera/SmoothFollow.h"
#include "game/missions/Science.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

class WarningLog : public Component {
 public:
  std::vector<std::string> keys;
  void LangThis(const std::string& key) { keys.push_back(key); }
  static void Describe(TypeBuilder<WarningLog>& t) { t.Message("LangThis", &WarningLog::LangThis); }
};

std::shared_ptr<AudioClip> Hum() {
  return AudioClip::Create("hum", std::vector<float>(44100 * 20, 0.1f), 1, 44100);
}

AudioSource* Looping(GameObject* o) {
  auto* s = o->AddComponent<AudioSource>();
  s->clip = Hum();
  s->loop = true;
  return s;
}

std::shared_ptr<MeshData> Block() {
  auto m = std::make_shared<MeshData>();
  for (int i = 0; i < 8; ++i)
    m->vertices.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
  m->triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return m;
}

// The vehicle carries the real controller beside the stand-in; the canvas has the blackout overlay
// first of three elements; "InfoText" takes the warnings; the main camera has its view switch and
// follow behaviour.
class Science : public MissionWorld {
 protected:
  Science() {
    static bool registered = (RegisterComponent<WarningLog>(), true);
    (void)registered;
    car->SetActive(false);
    truck = car->AddComponent<TolvaCarControllerV2>();
    truck->DragVal = 0.5f;
    car->SetActive(true);
    truck->mobileController = true;  // as its start sets it in a level
    for (const char* name : {"MenuDarkPanel", "Gas", "Brake"}) {
      GameObject* e = GameObject::Create(name);
      e->transform()->SetParent(flags->transform(), false);
      if (std::string(name) == "MenuDarkPanel")
        dark = e->AddComponent<Image>(), dark->color = Color(0, 0, 0, 0);
    }
    info = GameObject::Create("InfoText")->AddComponent<WarningLog>();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPositionAndRotation({-20, 12, -30}, Quaternion::Euler({0, 60, 0}));
    camera = cam->AddComponent<Camera>();
    kamera = cam->AddComponent<Kamera>();
    follow = cam->AddComponent<SmoothFollow>();
  }
  GameObject* Child(Component* owner, const char* name, Vector3 at, bool active = false) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetParent(owner->transform(), false);
    o->transform()->SetPosition(at);
    o->SetActive(active);
    return o;
  }
  TolvaCarControllerV2* truck;
  Image* dark;
  WarningLog* info;
  Camera* camera;
  Kamera* kamera;
  SmoothFollow* follow;
};

// The quake's volume with its rumble, the camera viewpoint (child 0) and a dust effect (child 1), the
// rock that is switched off and the rock that breaks loose: a block on a kinematic body with gravity.
class Quake : public Science {
 protected:
  Quake() {
    quake = Zone<LevelScienceEarthQuake>("Quake");
    rumble = Looping(quake->gameObject());
    view = Child(quake, "View", {5, 9, -10});
    view->transform()->SetRotation(Quaternion::Euler({25, 10, 0}));
    dust = Child(quake, "Dust", {5, 0, 12});
    GameObject* erase = GameObject::Create("EraseRock");
    erase->transform()->SetPosition({-30, 0, 0});
    eraseMesh = erase->AddComponent<MeshCollider>();
    eraseMesh->SetMesh(Block());
    GameObject* rock = GameObject::Create("ShakeRock");
    rock->transform()->SetPosition({-30, 20, 30});
    rockMesh = rock->AddComponent<MeshCollider>();
    rockMesh->SetMesh(Block());
    rockBody = rock->AddComponent<Rigidbody>();
    rockBody->isKinematic = true;
    rockSound = Looping(rock);
    Run(1.0 / 60);
  }
  LevelScienceEarthQuake* quake;
  AudioSource* rumble;
  GameObject* view;
  GameObject* dust;
  MeshCollider* eraseMesh;
  MeshCollider* rockMesh;
  Rigidbody* rockBody;
  AudioSource* rockSound;
};

TEST_F(Quake, HoldsTheVehicleThenShakesWobblesTheRockAndWinsTwelveSecondsIn) {
  body->SetVelocity({0, 0, 6});
  Enter();  // 0.1 s in
  EXPECT_EQ(camera->farClipPlane, 250);
  EXPECT_FALSE(truck->mobileController);
  EXPECT_FALSE(truck->canControl) << "the keyboard would still drive through the desktop axes";
  EXPECT_EQ(truck->DragVal, 0);
  EXPECT_EQ(body->constraints, 10);
  EXPECT_FALSE(kamera->enabled() || follow->enabled());
  Run(3.7);  // 3.8 s
  EXPECT_FALSE(quake->StartShake || view->activeSelf() || dust->activeSelf());
  EXPECT_TRUE(info->keys.empty());
  Run(0.3);  // 4.1 s
  EXPECT_TRUE(quake->StartShake && view->activeSelf() && dust->activeSelf());
  EXPECT_EQ(info->keys, std::vector<std::string>{"ShakeT"});
  EXPECT_TRUE(rumble->isPlaying());

  // The rock: switched off at 6 s, then hull, triangles, hull, triangles every half second, and loose
  // (hull, falling, sounding) from 8 s.
  const struct {
    float at;
    bool convex, loose;
  } rock[] = {{5.9f, false, false}, {6.25f, true, false},  {6.75f, false, false},
              {7.25f, true, false}, {7.75f, false, false}, {8.25f, true, true}};
  float now = 4.1f;
  for (auto& r : rock) {
    Run(r.at - now), now = r.at;
    SCOPED_TRACE(r.at);
    EXPECT_EQ(eraseMesh->enabled(), r.at < 6);
    EXPECT_EQ(rockMesh->convex, r.convex);
    EXPECT_EQ(rockBody->isKinematic, !r.loose);
    EXPECT_EQ(rockSound->isPlaying(), r.loose);
  }
  Run(1.0);  // 9.25 s
  EXPECT_LT(rockBody->transform()->position().y, 18) << "the loose rock falls";
  Run(2.6);  // 11.85 s
  EXPECT_FALSE(flags->GameFinished);
  EXPECT_TRUE(quake->StartShake);
  Run(0.3);  // 12.15 s
  EXPECT_TRUE(flags->GameFinished && flags->pause);
  EXPECT_FALSE(quake->StartShake || rumble->isPlaying());
  EXPECT_EQ(body->constraints, 10) << "held until the scene is left";
}

// Pushed as the tyres and the ground push it, through the solver.
TEST_F(Quake, OnlyRisingSinkingAndTurningStayFree) {
  Enter();
  Vector3 at = body->position();
  body->AddForce({4, 2, -4}, ForceMode::VelocityChange);
  body->AddTorque({0.5f, 1, 0.5f}, ForceMode::VelocityChange);
  Run(0.5);
  EXPECT_NEAR(body->position().x, at.x, 1e-3f);
  EXPECT_NEAR(body->position().z, at.z, 1e-3f);
  EXPECT_GT(body->position().y, at.y + 0.5f);
  EXPECT_GT(Quaternion::Angle(body->rotation(), Quaternion::identity()), 20);
  body->AddForce({4, -4, -4}, ForceMode::VelocityChange);
  Run(0.5);
  EXPECT_NEAR(body->position().y, at.y, 0.1f) << "and sinks again";
  EXPECT_NEAR(body->position().x, at.x, 1e-3f);
}

// From its scene value (0) the amplitude moves to 0.1 at a third of a unit a second, then holds to the end.
TEST_F(Quake, ShakeAmplitudeReachesATenthWithinAThirdOfASecondAndHolds) {
  Enter();
  Run(3.8);
  EXPECT_EQ(quake->Shaker, 0);
  for (int i = 0; i < 60 && !quake->StartShake; ++i) Run(1.0 / 60);
  ASSERT_TRUE(quake->StartShake);
  Run(0.15);
  EXPECT_NEAR(quake->Shaker, 0.05f, 1e-4f);
  Run(0.15);  // 0.3 s of shaking
  EXPECT_FLOAT_EQ(quake->Shaker, 0.1f);
  // The camera jumps each frame by up to the amplitude on top of its glide.
  float most = 0;
  for (int i = 0; i < 60; ++i) {
    Vector3 before = camera->transform()->position();
    Run(1.0 / 60);
    most = std::max(most, (camera->transform()->position() - before).Magnitude());
  }
  EXPECT_GT(most, 0.03f);
  EXPECT_LT(most, 0.1f + 0.05f);
  Run(6.5);  // 11.9 s
  ASSERT_TRUE(quake->StartShake);
  EXPECT_FLOAT_EQ(quake->Shaker, 0.1f);
}

TEST_F(Quake, TheCameraGlidesTowardTheViewpoint) {
  Vector3 start = camera->transform()->position();
  float far = (start - view->transform()->position()).Magnitude();
  float turned = Quaternion::Angle(camera->transform()->rotation(), view->transform()->rotation());
  Enter();
  Run(0.9);  // a second in: a sixtieth of what is left, each frame
  float left = (camera->transform()->position() - view->transform()->position()).Magnitude();
  EXPECT_NEAR(left / far, std::pow(59.0f / 60, 60), 0.03f);
  EXPECT_LT(Quaternion::Angle(camera->transform()->rotation(), view->transform()->rotation()), turned * 0.5f);
  Run(3.0);
  EXPECT_LT((camera->transform()->position() - view->transform()->position()).Magnitude(), far * 0.03f);
}

TEST_F(Quake, ASecondEntryDoesNothing) {
  Enter();
  Leave();
  Run(1.0);
  Enter();
  Run(10.8);  // 12.1 s after the first entry
  EXPECT_TRUE(flags->GameFinished);
  ClearFlags();
  Run(2.0);
  EXPECT_FALSE(flags->GameFinished) << "no second sequence";
  EXPECT_EQ(info->keys.size(), 1u);
}

struct Missing {
  const char* gone;
  bool shaking, loose;  // how far the sequence got: the shake on, the rock broken loose
};
class QuakeWithout : public Quake, public ::testing::WithParamInterface<Missing> {};

TEST_P(QuakeWithout, StopsAtTheStepThatNeedsItWithAnErrorAndNoWin) {
  LogCapture log;
  Destroy(GameObject::Find(GetParam().gone));
  Run(1.0 / 60);
  Enter();
  Run(12.5);
  EXPECT_EQ(quake->StartShake, GetParam().shaking);
  if (GameObject::Find("ShakeRock")) {
    EXPECT_EQ(rockBody->isKinematic, !GetParam().loose);
  }
  if (GameObject::Find("GameCanvas")) {
    EXPECT_FALSE(flags->GameFinished);
  }
  EXPECT_TRUE(log.Contains("LevelScienceEarthQuake")) << "the error names the component";
  EXPECT_TRUE(log.Contains(GetParam().gone));
}
INSTANTIATE_TEST_SUITE_P(Objects, QuakeWithout,
                         ::testing::Values(Missing{"InfoText", false, false},
                                           Missing{"EraseRock", true, false},
                                           Missing{"ShakeRock", true, false},
                                           Missing{"GameCanvas", true, true}),
                         [](const auto& info) { return std::string(info.param.gone); });

// The drop's volume with the dropped trailer (child 0, inactive) and the vehicle's marker (child 1),
// and the towed trailer hitched behind the vehicle. The overlay is the image that fades.
class TrailerDrop : public Science {
 protected:
  TrailerDrop() {
    GameObject* towed = GameObject::Create("Towed");
    towed->transform()->SetPosition(kAway + Vector3{0, 0, -5});
    towed->AddComponent<BoxCollider>()->size = {2, 1, 3};
    towed->AddComponent<Rigidbody>()->useGravity = false;
    auto* hitch = towed->AddComponent<ConfigurableJoint>();
    hitch->connectedBody = body;
    hitch->anchor = {0, 0, 3};
    hitch->xMotion = hitch->yMotion = hitch->zMotion = ConfigurableJointMotion::Locked;
    towedTrailer = towed;
    drop = Zone<LevelScienceTrailerDrop>("Drop");
    dropped = Child(drop, "Dropped", {40, 0, -5});
    marker = Child(drop, "Marker", {40, 0.5f, 0}, true);
    marker->transform()->SetRotation(Quaternion::Euler({0, 90, 0}));
    drop->RealTrailer = towed;
    drop->Darker = dark;
    Run(1.0 / 60);
  }
  LevelScienceTrailerDrop* drop;
  Ref<GameObject> towedTrailer;
  GameObject* dropped;
  GameObject* marker;
};

TEST_F(TrailerDrop, DarkensSwapsTheTrailersPlacesTheVehicleAndGivesControlBack) {
  Enter();  // 0.1 s in
  EXPECT_TRUE(body->isKinematic);
  EXPECT_FALSE(truck->mobileController || truck->canControl);
  EXPECT_EQ(dark->transform()->GetSiblingIndex(), 2) << "the overlay is raised over the canvas";
  Run(0.9);
  // A thirtieth of what is left each frame: about 0.87 after a second, where the linear fade is black.
  EXPECT_NEAR(dark->color.a, 1 - std::pow(29.0f / 30, 60), 0.015f);
  EXPECT_EQ(dark->color.r + dark->color.g + dark->color.b, 0);
  Run(1.9);  // 2.9 s
  EXPECT_TRUE(towedTrailer);
  EXPECT_FALSE(dropped->activeSelf());
  EXPECT_GT(dark->color.a, 0.99f);
  EXPECT_LT(dark->color.a, 1) << "never quite black";
  Run(0.2);  // 3.1 s
  EXPECT_FALSE(towedTrailer) << "the towed trailer is gone";
  EXPECT_TRUE(dropped->activeSelf());
  EXPECT_EQ(car->transform()->position(), Vector3(40, 0.5f, 0));
  EXPECT_NEAR(car->transform()->eulerAngles().y, 90, 1e-3f);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_FALSE(truck->mobileController) << "not yet";
  float placed = dark->color.a;
  Run(0.5);  // 3.6 s
  EXPECT_NEAR(dark->color.a, placed * std::pow(29.0f / 30, 30), 0.03f);
  Run(0.3);
  EXPECT_FALSE(truck->mobileController);
  Run(0.3);  // 4.2 s
  EXPECT_TRUE(truck->mobileController && truck->canControl);
  EXPECT_EQ(dark->transform()->GetSiblingIndex(), 0) << "the overlay is lowered behind the canvas";
  EXPECT_GT(dark->color.a, 0) << "still clearing";
}

TEST_F(TrailerDrop, ASecondEntryDoesNothing) {
  Enter();
  Run(4.5);
  Leave();
  Enter();
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(truck->mobileController && truck->canControl);
  EXPECT_EQ(dark->transform()->GetSiblingIndex(), 0);
  Run(3.5);
  EXPECT_NE(car->transform()->position(), Vector3(40, 0.5f, 0)) << "not placed again";
}

TEST_F(TrailerDrop, ATowedTrailerAlreadyGoneLeavesTheDropToGoAhead) {
  Destroy(towedTrailer.get());
  Enter();
  Run(4.2);
  EXPECT_TRUE(dropped->activeSelf());
  EXPECT_EQ(car->transform()->position(), Vector3(40, 0.5f, 0));
  EXPECT_TRUE(truck->mobileController && truck->canControl);
}

class TrailerDropWithout : public TrailerDrop, public ::testing::WithParamInterface<const char*> {};

// Without what it needs the drop does nothing at all, rather than hold the player behind a black screen.
TEST_P(TrailerDropWithout, LeavesThePlayerDrivingWithAnError) {
  LogCapture log;
  std::string gone = GetParam();
  if (gone == "Darker") {
    drop->Darker = nullptr;
  } else {
    if (gone == "MenuDarkPanel") {
      drop->Darker = GameObject::Create("Fader")->AddComponent<Image>();
      drop->Darker->color = Color(0, 0, 0, 0);
    }
    Destroy(GameObject::Find(GetParam()));
  }
  Run(1.0 / 60);
  Enter();
  Run(3.5);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(truck->mobileController && truck->canControl);
  EXPECT_TRUE(towedTrailer);
  if (drop->Darker) {
    EXPECT_EQ(drop->Darker->color.a, 0);
  }
  EXPECT_TRUE(log.Contains("LevelScienceTrailerDrop"));
  EXPECT_TRUE(log.Contains(gone == "Marker" ? "child 1" : gone));
}
INSTANTIATE_TEST_SUITE_P(Parts, TrailerDropWithout, ::testing::Values("Darker", "MenuDarkPanel", "Marker"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
