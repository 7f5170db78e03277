/*
 * Drives a kinematic vehicle in and out of two overlapping trigger zones and reads back the drag
 * its controller ends up with. The fixture builds both zones and parks the vehicle outside them,
 * then each test moves it with At(), which lets physics run before returning Dragger. The expected
 * values follow from which zones still hold the vehicle and which it entered last.
 */
#include "game/environment/DragChanger.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/environment/EnvironmentFixture.h"

using namespace engine;

namespace {

// Two drag zones side by side that overlap in the middle: mud (x < 2) and deep water (x > -2).
class DragZones : public EnvWorld {
 protected:
  GameObject* car = Make("Truck", {0, 0, 40});
  TolvaCarControllerV2* controller = nullptr;

  DragZones() {
    Zone("Mud", "Untagged", {-4, 0, 0}, {12, 4, 10})->AddComponent<DragChanger>()->MyDrag = 2;
    Zone("Deep", "Untagged", {4, 0, 0}, {12, 4, 10})->AddComponent<DragChanger>()->MyDrag = 5;
    car->tag = "Player";
    car->AddComponent<BoxCollider>();
    car->AddComponent<Rigidbody>()->isKinematic = true;
    controller = car->AddComponent<TolvaCarControllerV2>();
    // Both fields start at 0.1, the value the tests expect back once no zone holds the vehicle.
    controller->DragVal = controller->Dragger = 0.1f;
    Seconds(0.1f);
  }
  float At(float x) {
    // The zones reach 5 m either way in z, so z = 40 is clear of them.
    car->GetComponent<Rigidbody>()->MovePosition({x, 0, x > 50 ? 40.0f : 0.0f});
    Seconds(0.1f);
    return controller->Dragger;
  }
};

TEST_F(DragZones, TheLastZoneEnteredAppliesAndTheBaseDragReturnsOnlyOutOfAll) {
  struct Step {
    float x;  // where the vehicle is; 100 is outside both
    float drag;
  };
  struct Route {
    const char* name;
    std::vector<Step> steps;
  };
  // At x = 0 the vehicle is in both zones and the newer one wins. Going on to x = 8 or back to -8
  // leaves one zone, whose own drag must apply whichever was entered first.
  for (const Route& r : std::vector<Route>{
           {"mud, both, deep, out", {{-8, 2}, {0, 5}, {8, 5}, {100, 0.1f}}},
           {"deep, both, mud, out", {{8, 5}, {0, 2}, {-8, 2}, {100, 0.1f}}},
           {"mud, both, back to mud", {{-8, 2}, {0, 5}, {-8, 2}, {100, 0.1f}}},
           {"deep, both, back to deep", {{8, 5}, {0, 2}, {8, 5}, {100, 0.1f}}},
       }) {
    SCOPED_TRACE(r.name);
    for (const Step& s : r.steps) {
      SCOPED_TRACE(s.x);
      EXPECT_FLOAT_EQ(At(s.x), s.drag);
    }
  }
}

TEST_F(DragZones, AColliderAwayFromTheControllersObjectIsIgnored) {
  Destroy(car->GetComponent<BoxCollider>());
  Make("Bumper", {0, 0, 0}, car)->AddComponent<BoxCollider>();
  Seconds(0.1f);
  EXPECT_FLOAT_EQ(At(-8), 0.1f);
}

TEST_F(DragZones, AZoneSwitchedOffUnderTheVehicleLetsGoOfIt) {
  At(-8);
  Engine::current().Find("Mud")->SetActive(false);
  Seconds(0.1f);
  EXPECT_FLOAT_EQ(controller->Dragger, 0.1f);
}

}  // namespace
