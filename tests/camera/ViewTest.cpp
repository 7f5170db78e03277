/*
 * Checks how the main camera keeps the vehicle in sight: what fades when it blocks the view ray,
 * how chase and cabin views swap, and how long a fade lasts. ViewRig builds vehicle and camera,
 * ViewRay places one blocker per parameter row on the ray, and Fader tests MatChanger without a
 * camera. Fading shows as a MatChanger on the object and a move to the layer that rays ignore,
 * which lets a later ray reach what lies behind.
 */
#include <set>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CamObject.h"
#include "game/camera/InnerCamP.h"
#include "game/camera/Kamera.h"
#include "game/camera/MatChanger.h"
#include "game/camera/SmoothFollow.h"
#include "tests/camera/CameraFixture.h"

using namespace engine;

namespace {

// A vehicle at the origin facing +Z with its rig, and the main camera behind it at (0, 3, -12). The view
// ray aims 3 m ahead of the vehicle, so it crosses z = -6 at a height of 1.8.
class ViewRig : public CameraWorld {
 protected:
  GameObject* car = Make("Truck");
  GameObject* body = Block("Body", {0, 1, 0}, {2, 2, 5}, car);
  GameObject* kills = Make("OutCamKills", {}, car);
  GameObject* interior = Make("Interior", {}, kills);
  GameObject* cameraObject = Make("Main Camera", {0, 3, -12});
  Kamera* kamera = nullptr;

  ViewRig() {
    car->tag = "Player";
    cameraObject->tag = "MainCamera";
    kamera = cameraObject->AddComponent<Kamera>();
  }
  // Returns the number of timers rather than a yes or no, so that a second one added by a repeated
  // hit is noticed.
  static int Fades(GameObject* o) { return static_cast<int>(o->GetComponents<MatChanger>().size()); }
};

enum class Holder { None, Model, Vehicle };

struct FadeCase {
  const char* name;
  const char* tag;
  Holder parent;    // what the hit collider sits under
  bool ownModel;    // the hit object draws itself
  bool ownBody;     // the hit object has its own rigid body
  bool modelChild;  // the hit object has a drawn child
  // The full set: an object that is looked up by name but not listed here must carry no timer.
  std::set<std::string> faded;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
  // raw bytes.
  friend void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }
};

// ViewRig already derives from testing::Test, so only the parameter interface is added.
class ViewRay : public ViewRig, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(ViewRay, FadesWhatBlocksTheViewOfTheVehicle) {
  const FadeCase& c = GetParam();
  GameObject* holder = c.parent == Holder::Vehicle ? car : nullptr;
  if (c.parent == Holder::Model) {
    holder = Make("Tree", {0, 1.8f, -6});
    holder->AddComponent<MeshFilter>();
    holder->AddComponent<MeshRenderer>();
    GameObject* leaves = Make("Leaves", {0, 2, 0}, holder);
    leaves->AddComponent<MeshFilter>();
    leaves->AddComponent<MeshRenderer>();
  }
  // Under the tree, local zero is already the tree's own place on the ray. The ray falls from 3 to
  // 0 over 15 units of z, so after 6 units it is at 3 - 1.2 = 1.8.
  Vector3 at = holder && holder != car ? Vector3() : Vector3(0, 1.8f, -6);
  GameObject* blocker = c.ownModel ? Block("Blocker", at, {3, 3, 0.5f}, holder) : Make("Blocker", at, holder);
  if (holder == car) blocker->transform()->SetPosition({0, 1.8f, -6});
  if (!c.ownModel) blocker->AddComponent<BoxCollider>()->size = {3, 3, 0.5f};
  blocker->tag = c.tag;
  // Kinematic, so gravity cannot pull the blocker off the ray during the frames that follow.
  if (c.ownBody) blocker->AddComponent<Rigidbody>()->isKinematic = true;
  // The parent's scale applies: the branch is 0.9 high and sits 0.6 above the blocker's centre,
  // wholly inside it, so the ray meets the blocker first.
  if (c.modelChild) Block("Branch", {0, 0.2f, 0}, {0.3f, 0.3f, 0.3f}, blocker);

  // Several frames: the ray meets the blocker again until a physics step has seen its new layer.
  engine.RunFrames(6);
  std::set<std::string> faded;
  // Body and Truck are looked up too, so a fade of the vehicle itself would break the comparison.
  // Names that a row does not create are skipped.
  for (const char* name : {"Tree", "Leaves", "Blocker", "Branch", "Body", "Truck"})
    if (GameObject* o = GameObject::Find(name)) {
      EXPECT_LE(Fades(o), 1) << name << " got more than one fading timer";
      if (Fades(o)) {
        faded.insert(name);
        EXPECT_EQ(o->layer, LayerMask::kIgnoreRaycast) << name;
      }
    }
  EXPECT_EQ(faded, c.faded);
}

// The two rows under the tree differ in what the hit object owns. A bare collider passes the fade
// to its parent, so Tree and Leaves fade but Blocker does not; with its own model and rigid body,
// only Blocker fades.
INSTANTIATE_TEST_SUITE_P(
    Blockers, ViewRay,
    ::testing::Values(
        FadeCase{"PlainObstacle", "Untagged", Holder::None, true, false, false, {"Blocker"}},
        FadeCase{"ChildrenFadeAlong", "Untagged", Holder::None, true, false, true, {"Blocker", "Branch"}},
        FadeCase{"Water", "Water", Holder::None, true, false, false, {}},
        FadeCase{"Terrain", "Terrain", Holder::None, true, false, false, {}},
        FadeCase{"TaggedPlayer", "Player", Holder::None, true, false, false, {}},
        FadeCase{"PartOfTheVehicle", "Untagged", Holder::Vehicle, true, false, false, {}},
        FadeCase{"BareColliderFadesThroughItsParent",
                 "Untagged",
                 Holder::Model,
                 false,
                 false,
                 false,
                 {"Tree", "Leaves"}},
        FadeCase{"OwnBodyFadesItself", "Untagged", Holder::Model, true, true, false, {"Blocker"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewRig, NothingInTheWayFadesNothingAndTheVehicleItselfStaysSolid) {
  engine.RunFrames(6);
  EXPECT_EQ(Fades(body), 0);
  // At the body's rear face, z = -2.5, the ray is at 3 - 3 × 9.5 / 15 = 1.1, within the body's
  // height of 0 to 2.
  EXPECT_EQ(kamera->hit.gameObject, body);
}

TEST_F(ViewRig, AVehicleActivatedAfterTheCameraStartedIsTheOneWatched) {
  // Levels activate the chosen vehicle during their own start-up.
  car->SetActive(false);
  engine.RunFrames(1);
  // No active vehicle exists yet, so a single lookup at start-up would leave this null for good.
  EXPECT_EQ(kamera->Car.get(), nullptr);
  car->SetActive(true);
  Block("Blocker", {0, 1.8f, -6}, {3, 3, 0.5f});
  engine.RunFrames(2);
  EXPECT_EQ(kamera->Car.get(), car->transform());
  EXPECT_EQ(Fades(GameObject::Find("Blocker")), 1);
}

TEST_F(ViewRig, WithoutTheCabinInteriorTheStepStopsAndSaysSoOnce) {
  LogCapture log;
  kills->SetActive(false);
  Block("Blocker", {0, 1.8f, -6}, {3, 3, 0.5f});
  // Ten frames would log the error repeatedly if the failing step kept running; the blocker stays
  // solid because fading belongs to the step that stopped.
  engine.RunFrames(10);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("OutCamKills"));
  EXPECT_EQ(Fades(GameObject::Find("Blocker")), 0);
}

TEST_F(ViewRig, InsideViewRidesTheInnerPivotAtTheCabinMount) {
  GameObject* pivot = Make("CamObject", {0, 2, -1}, car);
  pivot->tag = "CamObject";
  pivot->AddComponent<CamObject>();
  GameObject* innerObject = Make("CamInObject", {-0.45f, 1.9f, 1.4f}, car);
  innerObject->tag = "CamInObject";
  auto* inner = innerObject->AddComponent<InnerCamP>();
  GameObject* mount = Make("CamInnerPos", {}, innerObject);
  auto* follow = cameraObject->AddComponent<SmoothFollow>();
  engine.RunFrames(1);
  // The test never sets this target, so start-up must have connected the follower to the pivot.
  EXPECT_EQ(follow->target.get(), pivot->transform());
  EXPECT_FALSE(interior->activeSelf());

  kamera->Inside = true;
  kamera->xrot = 10;
  engine.RunFrames(1);
  EXPECT_EQ(cameraObject->transform()->parent(), innerObject->transform());
  EXPECT_THAT(cameraObject->transform()->position(), Near(mount->transform()->position()));
  EXPECT_TRUE(interior->activeSelf());
  // Both would move the same transform, so the follower must be off while the camera rides the
  // mount.
  EXPECT_FALSE(follow->enabled());
  inner->Roty = 30;
  // The turn may be gradual, hence several seconds and a small tolerance.
  Seconds(5);
  EXPECT_NEAR(cameraObject->transform()->localEulerAngles().x, 10, 0.01f);
  EXPECT_NEAR(cameraObject->transform()->eulerAngles().y, 30, 0.05f);  // the pivot's yaw turns the view
  EXPECT_THAT(cameraObject->transform()->position(), Near(mount->transform()->position()));

  kamera->Inside = false;
  engine.RunFrames(1);
  EXPECT_EQ(cameraObject->transform()->parent(), nullptr);
  EXPECT_FALSE(interior->activeSelf());
  EXPECT_TRUE(follow->enabled());
}

// An obstacle under a fader, seen from above.
class Fader : public CameraWorld {
 protected:
  GameObject* rock = Block("Rock", {0, 0.5f, 0}, {2, 1, 2});
  GameObject* twin = Block("Twin", {5, 0.5f, 0}, {2, 1, 2});  // same look: shares the material
  MeshRenderer* renderer = rock->GetComponent<MeshRenderer>();

  bool RayHitsRock() {
    RaycastHit hit;
    return Physics::Raycast({0, 10, 0}, Vector3::down(), &hit) && hit.gameObject == rock;
  }
};

TEST_F(Fader, RaysPassThroughForTwentySecondsThenTheRockIsSolidButKeepsTheTransparentShader) {
  engine.RunFrames(1);
  ASSERT_TRUE(RayHitsRock());
  // The material must be shared at first, or the later check that the twin stays opaque would
  // prove nothing.
  ASSERT_EQ(renderer->sharedMaterial(), twin->GetComponent<MeshRenderer>()->sharedMaterial());
  rock->AddComponent<MatChanger>();
  EXPECT_EQ(rock->layer, LayerMask::kIgnoreRaycast);
  Material* own = renderer->material();

  Seconds(1);
  EXPECT_FALSE(RayHitsRock());
  // With all layers included the same ray still hits, so the collider is present and only the
  // default mask skips it.
  EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), 20.0f, Physics::kAllLayers));
  EXPECT_EQ(own->shader, ShaderKind::Transparent);
  EXPECT_NEAR(own->color.a, 0.375f, 0.01f);
  Material* twinMaterial = twin->GetComponent<MeshRenderer>()->sharedMaterial().get();
  EXPECT_EQ(twinMaterial->color.a, 1.0f);
  EXPECT_EQ(twinMaterial->shader, ShaderKind::Standard);

  // 1 + 18.9 s is just before the 20 s limit; the next 0.2 s crosses it.
  Seconds(18.9f);
  EXPECT_FALSE(RayHitsRock());
  EXPECT_NE(rock->GetComponent<MatChanger>(), nullptr);
  Seconds(0.2f);
  EXPECT_EQ(rock->GetComponent<MatChanger>(), nullptr);
  EXPECT_EQ(rock->layer, LayerMask::kDefault);
  EXPECT_TRUE(RayHitsRock());
  EXPECT_EQ(renderer->material(), own);
  EXPECT_EQ(own->color.a, 1.0f);
  EXPECT_EQ(own->shader, ShaderKind::Transparent);
}

}  // namespace
