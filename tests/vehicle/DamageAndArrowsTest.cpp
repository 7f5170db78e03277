// Vehicle damage, the path point and the guide arrows that glide along it.
#include <cmath>

#include "engine/render/Camera.h"
#include "game/common/VehicleHooks.h"
#include "game/vehicle/ArrowScript.h"
#include "game/vehicle/CarDamage.h"
#include "game/vehicle/GuideArrows.h"
#include "game/vehicle/PathPoint.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

TEST_F(VehicleWorld, TheNinthOfTenHitsDestroysTheVehicleAndLaterHitsDoNothing) {
  TolvaCarControllerV2* car = Spawn("Jeep");
  ASSERT_NE(car, nullptr);
  auto* bar = GameObject::Create("CarDamage");
  auto* damage = bar->AddComponent<CarDamage>();
  damage->CarDamages = 10;
  // Any template stands in for the explosion and the fire: what counts is how many are made.
  damage->Expor = TemplateRef{"Hiss", ContentDir()};
  damage->Fire = TemplateRef{"Steam", ContentDir()};
  Seconds(1);
  for (int hit = 1; hit <= 8; ++hit) bar->SendMessage("BulletTime");
  engine.RunFrames(1);
  EXPECT_FALSE(damage->Once);
  EXPECT_TRUE(car->canControl);
  EXPECT_FLOAT_EQ(bar->transform()->localScale().x, 0.2f);
  bar->SendMessage("BulletTime");
  engine.RunFrames(1);
  EXPECT_TRUE(damage->Once);
  EXPECT_FALSE(car->canControl);
  // The bar shows the last hit point, not an empty bar.
  EXPECT_FLOAT_EQ(bar->transform()->localScale().x, 0.1f);
  engine.RunFrames(3);
  EXPECT_GT(car->body()->velocity().y, 1) << "thrown up";
  GameObject* explosion = GameObject::Find("Hiss(Clone)");
  ASSERT_NE(explosion, nullptr);
  Destroy(explosion);
  for (int hit = 0; hit < 3; ++hit) bar->SendMessage("BulletTime");
  Seconds(1.8f);
  EXPECT_FLOAT_EQ(damage->CarDamages, 1);
  EXPECT_FLOAT_EQ(bar->transform()->localScale().x, 0.1f);
  EXPECT_EQ(GameObject::Find("Hiss(Clone)"), nullptr) << "one explosion only";
  EXPECT_NE(car->transform()->Find("Steam(Clone)"), nullptr) << "the fire rides on the vehicle";
  EXPECT_FALSE(menu->GameFailed);
  Seconds(0.3f);
  EXPECT_TRUE(menu->GameFailed);
}

TEST(PathPoint, CatmullRomThroughOpenTwoPointAndClosedPaths) {
  const std::vector<Vector3> open{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
  const std::vector<Vector3> two{{0, 0, 0}, {10, 0, 0}};
  const std::vector<Vector3> square{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
  struct Case {
    const char* what;
    const std::vector<Vector3>* path;
    float t;
    Vector3 point;
  } cases[] = {
      {"open: through its first point", &open, 0, {0, 0, 0}},
      {"open: through its middle point", &open, 0.5f, {10, 0, 0}},
      {"open: through its last point", &open, 1, {10, 0, 10}},
      // With the first control point mirrored before the start: 0.5 × (11.25, 0, −1.25).
      {"open: inside the first section", &open, 0.25f, {5.625f, 0, -0.625f}},
      {"two points: a straight segment", &two, 0.25f, {2.5f, 0, 0}},
      {"two points: beyond 1 extrapolates", &two, 1.2f, {12, 0, 0}},
      {"closed: through a corner", &square, 0.5f, {10, 0, 10}},
      {"closed: back at the start", &square, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vector3 p = PathPoint(*c.path, c.t);
    EXPECT_LT(Vector3::Distance(p, c.point), 1e-4f) << c.what << ": " << p.x << " " << p.y << " " << p.z;
  }
  // A closed path leaves its start in the direction it arrives in; an open one would not.
  const float e = 1e-3f;
  Vector3 arriving = (PathPoint(square, 1) - PathPoint(square, 1 - e)).Normalized();
  Vector3 leaving = (PathPoint(square, e) - PathPoint(square, 0)).Normalized();
  EXPECT_GT(Vector3::Dot(arriving, leaving), 0.999f);
  std::vector<Vector3> unclosed = square;
  unclosed.back() = {0, 0, 0.5f};
  EXPECT_LT(Vector3::Dot((PathPoint(unclosed, 1) - PathPoint(unclosed, 1 - e)).Normalized(),
                         (PathPoint(unclosed, e) - PathPoint(unclosed, 0)).Normalized()),
            0.9f);
  // Beyond 1 an open path goes on along its last section's curve, not back towards its points.
  EXPECT_GT(PathPoint(open, 1.1f).z, 10);
}

namespace {
// Writes where its arrow stood at the end of each frame, so the last frame can be read after it is gone.
class LastPlace : public Component {
 public:
  Vector3* at = nullptr;
  float* pos = nullptr;
  void LateUpdate() override {
    *at = transform()->position();
    *pos = GetComponent<ArrowScript>()->Pos;
  }
  static void Describe(TypeBuilder<LastPlace>&) {}
};
}  // namespace

TEST_F(VehicleWorld, AnArrowGrowsGlidesLevelAndGoesAtTheEndOfItsPath) {
  // A climbing path: the arrow keeps its heading and never pitches with the slope.
  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B");
  b->transform()->SetPosition({0, 10, 40});
  auto* o = GameObject::Create("Arrow");
  auto* arrow = o->AddComponent<ArrowScript>();
  arrow->Path = {a->transform(), b->transform()};
  arrow->Speed = 0.25f;
  arrow->ScaleFactor = 2;
  Ref<GameObject> alive = o;
  Vector3 lastAt;
  float lastPos = 0;
  auto* place = o->AddComponent<LastPlace>();
  place->at = &lastAt, place->pos = &lastPos;
  struct Check {
    float at;
    float scale;
  } checks[] = {{1, 1}, {2, 2}, {3, 1}};
  float clock = 0;
  for (const Check& c : checks) {
    Seconds(c.at - clock);
    clock = c.at;
    EXPECT_NEAR(o->transform()->localScale().x, c.scale, 0.02f) << c.at << " s";
    Vector3 e = o->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    EXPECT_NEAR(o->transform()->position().y, 10 * arrow->Pos, 1e-3f);
  }
  // An arrow at speed 0.25 lives 4 s; the frame that reaches the end still places it (on the last
  // section's curve, extrapolated past 1), then it is gone.
  int frames = 180;
  while (alive && frames < 300) engine.RunFrames(1), ++frames;
  EXPECT_NEAR(frames, 240, 1);
  EXPECT_GE(lastPos, 1);
  EXPECT_NEAR(lastAt.z, 40 * lastPos, 1e-3f);
}

namespace {
class Spawner : public Component, public ArrowSpawnHook {
 public:
  static void Describe(TypeBuilder<Spawner>& t) { ENGINE_FIELDS(t, Work); }
};
}  // namespace

TEST_F(VehicleWorld, AMarkerLetsItsSpawnerWorkOnlyWhileTheCameraSeesIt) {
  auto* camera = GameObject::Create("Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>();
  auto* parent = GameObject::Create("Director");
  auto* spawner = parent->AddComponent<Spawner>();
  auto* marker = GameObject::Create("Marker");
  marker->transform()->SetParent(parent->transform());
  marker->AddComponent<ArrowChild>();
  struct Case {
    const char* where;
    Vector3 at;
    bool seen;
  } cases[] = {{"ahead", {0, 0, 20}, true},
               {"behind", {0, 0, -20}, false},
               {"far off to the side", {200, 0, 20}, false},
               {"past the far clip", {0, 0, 2000}, false}};
  for (const Case& c : cases) {
    spawner->Work = false;
    marker->transform()->SetPosition(c.at);
    engine.RunFrames(1);
    EXPECT_EQ(spawner->Work, c.seen) << c.where;
  }
}

// The sandbox's guide: arrows go out every interval while the marker is in view, none while it is not.
TEST_F(VehicleWorld, GuideArrowsGoOutOnlyWhileTheirMarkerIsSeen) {
  auto* camera = GameObject::Create("Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>();
  auto* root = GameObject::Create("GuideArrows");
  auto* guide = root->AddComponent<GuideArrows>();
  auto* marker = GameObject::Create("Marker");
  marker->transform()->SetParent(root->transform());
  marker->AddComponent<ArrowChild>();
  for (float z : {30.0f, 60.0f}) {
    auto* p = GameObject::Create("Point");
    p->transform()->SetPosition({0, 0, z});
    guide->Path.push_back(p->transform());
  }
  guide->Arrow = TemplateRef{"GuideArrow", ContentDir()};
  guide->Interval = 2;
  guide->Speed = 0.1f;
  auto count = [] {
    int n = 0;
    for (GameObject* a = GameObject::Find("GuideArrow(Clone)"); a; a = GameObject::Find("GuideArrow(Clone)"))
      a->name = "Counted", ++n;
    for (GameObject* a = GameObject::Find("Counted"); a; a = GameObject::Find("Counted"))
      a->name = "GuideArrow(Clone)";
    return n;
  };
  marker->transform()->SetPosition({0, 0, 20});
  Seconds(5);
  EXPECT_EQ(count(), 3) << "at 0, 2 and 4 s";
  GameObject* first = GameObject::Find("GuideArrow(Clone)");
  ASSERT_NE(first, nullptr);
  ArrowScript* arrow = first->GetComponent<ArrowScript>();
  EXPECT_EQ(arrow->Path.size(), 2u);
  EXPECT_GT(first->transform()->position().z, 30);
  marker->transform()->SetPosition({0, 0, -20});  // behind the camera
  Seconds(4);                                     // the first arrow, 10 s long, still glides
  EXPECT_EQ(count(), 3) << "none more while unseen";
}
