/*
 * Checks a hint zone that makes a UI element pulse in size and colour while the vehicle is inside
 * and the hinted action is still undone. The fixture builds the element, the hook and the zone;
 * the tests set the flags, move the vehicle or another body in or out, and step the engine to a
 * chosen physics time. They then read the result from the element's scale and image colour. The
 * last test calls the pulse function directly, without a world.
 */
#include "engine/ui/Image.h"
#include "game/missions/TutoTextScaler.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

// A hint zone with its element (scaled 1, 2, 1 and coloured grey by the scene), and the vehicle's
// controller on the tagged root so that the drive-mode hint can read its rear-wheel-drive flag.
class TutorialHint : public MissionWorld {
 protected:
  TutorialHint() {
    car->SetActive(false);
    truck = car->AddComponent<TolvaCarControllerV2>();
    car->SetActive(true);
    GameObject* item = GameObject::Create("GearHint");
    item->transform()->SetLocalScale({1, 2, 1});
    image = item->AddComponent<Image>();
    image->color = kStart;
    hook = GameObject::Create("TruckHookMsg")->AddComponent<Makara>();
    hint = Zone<TutoTextScaler>("GearZone");
    hint->myItem = item->transform();
    hint->myHook = hook;
    hint->WarnColor = kWarn;
    // Comes last so that the hint starts with its element, hook and warning colour set.
    engine.Frame(1.0 / 60);
  }
  Vector3 Scale() { return hint->myItem->localScale(); }
  // Steps until the physics clock reaches `t` (the hint's clock inside a step).
  void StepTo(double t) {
    while (Time::fixedTime() < t - 1e-6) engine.Frame(1.0 / 60);
  }
  // Compares exactly: the slightest pulse counts as not normal, and a restored look must match to
  // the bit.
  bool Normal() { return Scale() == Vector3(1, 2, 1) && image->color == kStart; }

  static constexpr Color kStart{0.5f, 0.5f, 0.5f, 1.0f};
  // Differs from kStart in all four channels, so a channel left out of the swing, alpha included,
  // can show.
  static constexpr Color kWarn{1.0f, 0.2f, 0.0f, 0.6f};
  TolvaCarControllerV2* truck;
  Image* image;
  Makara* hook;
  TutoTextScaler* hint;
};

TEST_F(TutorialHint, ThePulsePeaksAtHalfItsCycleAndTheColourSwingsToTheWarning) {
  hint->vites = true;
  truck->rwd = false;
  Put(car, kZone);
  StepTo(0.56);  // the step nearest 0.55 s
  // Fits 1 + PingPong(2t, 1.1): at 0.56 s, 2t is 1.12, which has turned back to 1.08, giving 2.08.
  // The taller y axis has a longer range, so 1.12 is still on its way up.
  EXPECT_NEAR(Scale().x, 2.1f - 2 * 0.01f, 1e-3f);
  EXPECT_NEAR(Scale().y, 2 + 1.12f, 1e-3f) << "each axis by its own size: still rising";
  EXPECT_EQ(Scale().z, 1);
  StepTo(1.0);
  EXPECT_NEAR(image->color.r, kWarn.r, 1e-3f) << "at 1 s the colour is the warning colour";
  EXPECT_NEAR(image->color.a, kWarn.a, 1e-3f);
  StepTo(1.1);
  EXPECT_NEAR(Scale().x, 1.0f, 1e-3f) << "back to its size at 1.1 s";
  StepTo(2.0);
  EXPECT_NEAR(image->color.g, kStart.g, 1e-3f) << "and back to the normal colour at 2 s";
}

TEST_F(TutorialHint, EachHintStopsOnceItsConditionHoldsAndTheSecondDecidesWithBoth) {
  const struct {
    bool vites, kanca, rwd, attached, pulses;
  } cases[] = {
      {true, false, false, false, true}, {true, false, true, false, false},
      {false, true, false, false, true}, {false, true, false, true, false},
      {true, true, false, true, false},  // the winch hint, second, wins
      {true, true, true, false, true},   {false, false, false, false, false},
  };
  // With both hints on and the hook attached, rwd false alone would pulse, yet the element stays
  // still. Leaving the zone after each case gives the next one a fresh entry.
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vites << c.kanca << c.rwd << c.attached);
    hint->vites = c.vites, hint->kanca = c.kanca, truck->rwd = c.rwd, hook->baglan = c.attached;
    Put(car, kZone);
    StepTo(Time::fixedTime() + 0.3);
    EXPECT_EQ(!Normal(), c.pulses);
    Put(car, kAway);
    StepTo(Time::fixedTime() + 0.1);
    EXPECT_TRUE(Normal()) << "leaving restores the look it had at start";
  }
}

TEST_F(TutorialHint, SwitchingTheModeStopsAndRestartsThePulseWhileInside) {
  hint->vites = true;
  Put(car, kZone);
  StepTo(0.4);
  EXPECT_FALSE(Normal());
  truck->rwd = true;  // High
  // If steps are 0.02 s, the extra 0.001 carries StepTo on to a second step.
  StepTo(Time::fixedTime() + 0.021);
  EXPECT_TRUE(Normal()) << "the next physics step";
  truck->rwd = false;  // back to Normal, still inside
  StepTo(Time::fixedTime() + 0.1);
  EXPECT_FALSE(Normal());
}

TEST_F(TutorialHint, OtherObjectsInTheZoneChangeNothing) {
  hint->vites = true;
  GameObject* crate = GameObject::Create("Crate");
  crate->AddComponent<Rigidbody>()->useGravity = false;
  crate->AddComponent<BoxCollider>();
  engine.Frame(1.0 / 60);
  Put(crate, kZone);
  StepTo(0.6);
  EXPECT_TRUE(Normal());
  Put(crate, kAway + Vector3(20, 0, 0));
  StepTo(0.7);
  EXPECT_TRUE(Normal());
}

// Has its own suite name because GoogleTest does not allow TEST and TEST_F to share one. The cycle
// is twice the length: 3.3 is one cycle of 2.2 plus 1.1, so it is at the peak.
TEST(TutorialHintPulse, PingPongRisesToItsLengthAndFallsBack) {
  const struct {
    float v, length, expected;
  } cases[] = {{0, 1.1f, 0},    {0.55f, 1.1f, 0.55f}, {1.1f, 1.1f, 1.1f}, {1.65f, 1.1f, 0.55f},
               {2.2f, 1.1f, 0}, {3.3f, 1.1f, 1.1f},   {0.5f, 1, 0.5f},    {1.5f, 1, 0.5f}};
  for (auto& c : cases) EXPECT_NEAR(TutoTextScaler::PingPong(c.v, c.length), c.expected, 1e-5f) << c.v;
}

}  // namespace
