#include <cmath>
#include <string>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "game/missions/Makara.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

// Keeps the text keys that reach "InfoText".
class InfoLog : public Component {
 public:
  std::vector<std::string> keys;
  void LangThis(const std::string& key) { keys.push_back(key); }
  static void Describe(TypeBuilder<InfoLog>& t) { t.Message("LangThis", &InfoLog::LangThis); }
};

// The vehicle at the origin facing +Z with its controller held (so the test sets the accelerator), a
// winch 2.5 m ahead of its centre with a cable of nine points and its two hooks, and "InfoText".
class Winch : public MissionWorld {
 protected:
  Winch() {
    static bool registered = (RegisterComponent<InfoLog>(), true);
    (void)registered;
    car->SetActive(false);
    truck = car->AddComponent<TolvaCarControllerV2>();
    GameObject* w = GameObject::Create("TruckHookMsg");
    w->transform()->SetParent(car->transform(), false);
    w->transform()->SetLocalPosition({0, 0.5f, 2.5f});
    line = w->AddComponent<LineRenderer>();
    line->SetPositionCount(9);
    for (const char* hook : {"CarHook", "TreeHook"})
      GameObject::Create(hook)->transform()->SetParent(w->transform(), false);
    winch = w->AddComponent<Makara>();
    car->SetActive(true);
    truck->canControl = false;
    info = GameObject::Create("InfoText")->AddComponent<InfoLog>();
    Put(car, {0, 0, 0});
    engine.Frame(1.0 / 60);
  }
  // A tree at `at`: a standing trunk 8 m high (child 0) and a loose trunk with a body (child 1).
  GameObject* Tree(Vector3 at, const std::string& name = "Tree") {
    GameObject* tree = GameObject::Create(name);
    tree->tag = "Tree";
    tree->transform()->SetPosition(at);
    GameObject* standing = GameObject::Create("Standing");
    standing->transform()->SetParent(tree->transform(), false);
    auto* box = standing->AddComponent<BoxCollider>();
    box->center = {0, 4, 0}, box->size = {1, 8, 1};
    GameObject* loose = GameObject::Create("Loose");
    loose->SetActive(false);
    loose->transform()->SetParent(tree->transform(), false);
    auto* trunk = loose->AddComponent<BoxCollider>();
    trunk->center = {0, 4, 0}, trunk->size = {1, 8, 1};
    auto* body = loose->AddComponent<Rigidbody>();
    body->mass = 500, body->useGravity = false;
    return tree;
  }
  static bool Loose(GameObject* tree) { return tree->transform()->GetChild(1)->gameObject()->activeSelf(); }
  Rigidbody* LooseBody(GameObject* tree) {
    return tree->transform()->GetChild(1)->gameObject()->GetComponent<Rigidbody>();
  }
  // A point `distance` from the winch at `yaw` degrees off the vehicle's heading.
  static Vector3 AtYaw(float yaw, float distance) {
    float r = yaw * 3.14159265358979f / 180;
    return Vector3{distance * std::sin(r), 0, 2.5f + distance * std::cos(r)};
  }
  // Presses the hook and lets the winch take the target on the next frame.
  void Hook() {
    winch->StartSearch();
    Run(2.0 / 60);
  }
  // How far the cable's middle hangs below the straight line between its ends.
  float Sag() {
    Vector3 mid = Vector3::Lerp(line->GetPosition(0), line->GetPosition(8), 0.5f);
    return mid.y - line->GetPosition(4).y;
  }

  TolvaCarControllerV2* truck;
  Makara* winch;
  LineRenderer* line;
  InfoLog* info;
};

TEST_F(Winch, SearchRejectsTreesOutOfSightReachOrHeading) {
  struct Case {
    const char* what;
    Vector3 at;
    bool wall;  // a wall halfway between
    bool hooked;
  };
  const Case cases[] = {
      {"ahead", AtYaw(0, 15), false, true},
      {"45 degrees right", AtYaw(45, 15), false, true},
      {"45 degrees left", AtYaw(-45, 15), false, true},
      {"behind", {0, 0, -15}, false, false},
      {"beyond 30", AtYaw(0, 30.5f), false, false},
      {"hidden", AtYaw(0, 15), true, false},
      {"at yaw 51", AtYaw(51, 15), false, false},
      {"at yaw 309", AtYaw(-51, 15), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* tree = Tree(c.at);
    GameObject* wall = nullptr;
    if (c.wall) {
      wall = GameObject::Create("Wall");
      wall->transform()->SetPosition(Vector3::Lerp({0, 0, 2.5f}, c.at, 0.5f));
      wall->AddComponent<BoxCollider>()->size = {6, 20, 0.5f};
    }
    info->keys.clear();
    Run(1.0 / 60);
    Hook();
    EXPECT_EQ(winch->baglan, c.hooked);
    EXPECT_EQ(Loose(tree), c.hooked) << "only an accepted tree turns loose";
    EXPECT_EQ(info->keys, c.hooked ? std::vector<std::string>{} : std::vector<std::string>{"AgacYok"});
    if (c.hooked) Hook();  // let go
    EXPECT_FALSE(winch->baglan);
    Destroy(tree);
    if (wall) Destroy(wall);
    Run(1.0 / 60);
  }
}

TEST(WinchHeading, BothEdgesAreStrict) {
  struct Case {
    float yaw;
    bool within;
  };
  for (Case c : {Case{0, true}, Case{49.9f, true}, Case{50, false}, Case{180, false}, Case{310, false},
                 Case{310.1f, true}, Case{359.9f, true}})
    EXPECT_EQ(Makara::WithinHeading(c.yaw), c.within) << c.yaw;
}

TEST_F(Winch, TwoTreesInViewEitherOrder) {
  {
    SCOPED_TRACE("the farther one examined first");
    GameObject* far = Tree(AtYaw(10, 20), "Far");
    GameObject* near = Tree(AtYaw(-10, 10), "Near");
    Run(1.0 / 60);
    Hook();
    EXPECT_EQ(winch->target(), near->transform());
    EXPECT_TRUE(Loose(far) && Loose(near)) << "an accepted tree keeps its loose form";
    Hook();
    Destroy(far), Destroy(near);
    Run(1.0 / 60);
  }
  {
    SCOPED_TRACE("the closer one examined first");
    GameObject* near = Tree(AtYaw(-10, 10), "Near");
    GameObject* far = Tree(AtYaw(10, 20), "Far");
    Run(1.0 / 60);
    Hook();
    EXPECT_EQ(winch->target(), near->transform());
    EXPECT_TRUE(Loose(near));
    EXPECT_FALSE(Loose(far)) << "a farther tree is skipped before any test";
  }
}

TEST_F(Winch, HookButtonTogglesAndReleaseKeepsTheTreeLoose) {
  GameObject* tree = Tree(AtYaw(0, 15));
  Run(1.0 / 60);
  Hook();
  ASSERT_TRUE(winch->baglan);
  EXPECT_EQ(line->GetPosition(8), tree->transform()->position() + Vector3(0, 3, 0));
  Hook();
  EXPECT_FALSE(winch->baglan);
  EXPECT_EQ(winch->target(), nullptr);
  EXPECT_TRUE(Loose(tree)) << "a release never stands the tree up again";
  EXPECT_EQ(line->GetPosition(4), Vector3::zero()) << "a released cable is drawn nowhere";
  Hook();
  EXPECT_TRUE(winch->baglan) << "pressed again, it searches anew";
}

TEST_F(Winch, PullsOnlyWithInputAndTheVehicleOnlyAboveDragTwo) {
  struct Case {
    float input, drag;
    bool treeMoves, carMoves;
  };
  const Case cases[] = {{0, 5, false, false}, {1, 2, true, false}, {1, 3, true, true}, {-1, 3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input << ", drag " << c.drag);
    GameObject* tree = Tree(AtYaw(0, 20));
    Run(1.0 / 60);
    Hook();
    ASSERT_TRUE(winch->baglan);
    body->drag = c.drag;
    body->SetVelocity(Vector3::zero());
    truck->motorInput = c.input;
    Run(0.5);
    float treeV = LooseBody(tree)->velocity().z, carV = body->velocity().z;
    // The tree comes toward the vehicle (-Z) and the vehicle toward the tree (+Z); reversing pulls back.
    EXPECT_EQ(std::fabs(treeV) > 0.01f, c.treeMoves) << treeV;
    EXPECT_EQ(std::fabs(carV) > 0.001f, c.carMoves) << carV;
    if (c.treeMoves) {
      EXPECT_LT(treeV * c.input, 0);
    }
    if (c.carMoves) {
      EXPECT_GT(carV * c.input, 0);
    }
    Hook();
    Destroy(tree);
    Run(1.0 / 60);
  }
}

TEST_F(Winch, CableSagsWhenSlackAndTightensWhilePulling) {
  GameObject* tree = Tree(AtYaw(0, 20));
  LooseBody(tree)->isKinematic = true;  // a tree that does not give: the cable's length stays
  Run(1.0 / 60);
  Hook();
  Run(0.5);
  float slack = Sag();
  EXPECT_GT(slack, 0.5f);
  truck->motorInput = 1;
  Run(1);
  EXPECT_LT(Sag(), slack * 0.05f) << "a pulling cable runs straight";
  truck->motorInput = 0;
  Run(1);
  EXPECT_GT(Sag(), slack * 0.9f);
}

TEST_F(Winch, LetsGoOnceTheHooksAreWithinSeven) {
  Tree({0, 0, 15});
  Run(1.0 / 60);
  Hook();
  ASSERT_TRUE(winch->baglan);
  // The tree-side hook hangs 6 m up the trunk and the winch 0.5 m up: 5 m short of the trunk the hooks
  // are 7.4 apart, 3 m short 6.3.
  Put(car, {0, 0, 15 - 2.5f - 5});
  Run(2.0 / 60);
  EXPECT_TRUE(winch->baglan);
  Put(car, {0, 0, 15 - 2.5f - 3});
  Run(2.0 / 60);
  EXPECT_FALSE(winch->baglan);
  EXPECT_EQ(winch->target(), nullptr);
}

TEST_F(Winch, HookButtonGoesWithoutAWinchAndPressesIt) {
  GameObject* button = GameObject::Create("HookP");
  button->AddComponent<GancaDummesi>();
  GameObject* tree = Tree(AtYaw(0, 15));
  Run(1.0 / 60);
  button->SendMessage("Basildi");
  Run(2.0 / 60);
  EXPECT_TRUE(winch->baglan);
  EXPECT_TRUE(Loose(tree));

  winch->gameObject()->SetActive(false);  // no "TruckHookMsg" in the level
  Ref<GameObject> lone = GameObject::Create("HookP2");
  lone->AddComponent<GancaDummesi>();
  Run(1.0 / 60);
  EXPECT_FALSE(lone);
}

}  // namespace
