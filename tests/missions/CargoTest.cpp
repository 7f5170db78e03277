#include <string>
#include <vector>

#include "engine/core/Store.h"
#include "engine/render/Camera.h"
#include "game/camera/Kamera.h"
#include "game/missions/Yukler.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

class FellLog : public Component {
 public:
  std::vector<std::string> keys;
  void LangThis(const std::string& key) { keys.push_back(key); }
  static void Describe(TypeBuilder<FellLog>& t) { t.Message("LangThis", &FellLog::LangThis); }
};

// Two cargo boxes, each on a body of its own, in a group carried by the vehicle: the boxes touch each
// other and one touches a part of the vehicle. "InfoText", the camera pivot and the main camera's
// view switch (inside) are there for the fall.
class Cargo : public MissionWorld {
 protected:
  void Load(int gameMode) {
    static bool registered = (RegisterComponent<FellLog>(), true);
    (void)registered;
    Prefs::SetInt("GameMode", gameMode);
    info = GameObject::Create("InfoText")->AddComponent<FellLog>();
    pivot = GameObject::Create("CamObject")->transform();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    view = cam->AddComponent<Kamera>();
    view->Inside = true;
    GameObject* bed = GameObject::Create("Bed");
    bed->transform()->SetParent(car->transform(), false);
    bed->transform()->SetLocalPosition({10, 0, -0.95f});
    bed->AddComponent<BoxCollider>();
    group = GameObject::Create("CargoGroup");
    group->transform()->SetParent(car->transform(), false);
    for (float x : {10.0f, 10.95f}) {
      GameObject* box = GameObject::Create("Box");
      box->SetActive(false);
      box->transform()->SetParent(group->transform(), false);
      box->transform()->SetLocalPosition({x, 0, 0});
      box->AddComponent<BoxCollider>();
      box->AddComponent<Rigidbody>()->useGravity = false;
      box->AddComponent<Yukler>();
      boxes.push_back(box);
    }
    for (auto& box : boxes) box->SetActive(true);
    Run(0.5);
  }
  // A slab of ground under both boxes at once.
  void Ground() {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(car->transform()->position() + Vector3(10.5f, -0.95f, 0));
    ground->AddComponent<BoxCollider>()->size = {4, 1, 4};
  }
  FellLog* info;
  Transform* pivot;
  Kamera* view;
  Ref<GameObject> group;
  std::vector<Ref<GameObject>> boxes;
};

TEST_F(Cargo, OnlyTheGroundDropsItAndTwoHitsInAFrameFailOnce) {
  Load(0);
  EXPECT_TRUE(info->keys.empty()) << "boxes against each other and the vehicle never fall";
  EXPECT_EQ(group->transform()->parent(), car->transform());
  flags->GameFinished = true;  // a fall after the finish still fails
  Ground();
  Run(2.0 / 60);
  EXPECT_EQ(info->keys, std::vector<std::string>{"FelltCargo"}) << "the second hit finds the group loose";
  EXPECT_EQ(group->transform()->parent(), nullptr);
  EXPECT_FALSE(view->Inside);
  Transform* followed = pivot->parent();
  ASSERT_TRUE(followed == boxes[0]->transform() || followed == boxes[1]->transform());
  EXPECT_EQ(pivot->position(), followed->position());
  Run(2.85);
  EXPECT_FALSE(flags->GameFailed);
  Run(0.15);
  EXPECT_TRUE(flags->GameFailed);
  EXPECT_EQ(info->keys.size(), 1u);
}

TEST_F(Cargo, FreeDrivingCarriesNone) {
  Load(1);
  EXPECT_FALSE(group);
  EXPECT_FALSE(boxes[0] || boxes[1]);
  Ground();
  Run(4);
  EXPECT_TRUE(info->keys.empty());
  EXPECT_FALSE(flags->GameFailed);
}

}  // namespace
