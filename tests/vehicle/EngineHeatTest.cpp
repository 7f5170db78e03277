// The engine's heat: how driving heats it, how idling and water cool it, the hiss, the warning and
// the stall.
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/physics/Joints.h"
#include "game/vehicle/EngineHeat.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {

// Stands in for the information text: counts the heat warnings.
class WarningCounter : public Component {
 public:
  int warnings = 0;
  void LangThis(const std::string& key) { warnings += key == "HeatHigh"; }
  static void Describe(TypeBuilder<WarningCounter>& t) { t.Message("LangThis", &WarningCounter::LangThis); }
};

}  // namespace

// A vehicle whose engine state the test sets: its controller holds (no body, no input read), so
// the throttle and rpm stay as written. The heat model sits on "GUIEngine" with its gauge.
class Heat : public VehicleWorld {
 protected:
  TolvaCarControllerV2* car = nullptr;
  EngineHeat* heat = nullptr;
  WarningCounter* info = nullptr;
  GameObject* kapot = nullptr;
  Transform* meter = nullptr;
  RawImage* icon = nullptr;

  Heat() {
    menu->gameObject()->tag = "GameController";
    auto* player = GameObject::Create("Truck");
    player->tag = "Player";
    car = player->AddComponent<TolvaCarControllerV2>();
    car->HeatLimit = 100;
    kapot = GameObject::Create("kapot");
    kapot->transform()->SetParent(player->transform());
    kapot->transform()->SetLocalPosition({0, 1.5f, 2.5f});
    info = GameObject::Create("InfoText")->AddComponent<WarningCounter>();
    auto* gui = GameObject::Create("GUIEngine");
    gui->AddComponent<AudioSource>()->playOnAwake = false;
    gui->AddComponent<AudioListener>();
    heat = gui->AddComponent<EngineHeat>();
    heat->Mist = TemplateRef{"Steam", ContentDir()};
    heat->Fiss = TemplateRef{"Hiss", ContentDir()};
    heat->TissSound = AssetRef{"sounds/hiss.ogg"};
    meter = GameObject::Create("HeatFill")->transform();
    heat->HeatMeter = meter;
    icon = GameObject::Create("HeatIcon")->AddComponent<RawImage>();
    heat->HeatIc = icon;
    engine.RunFrames(1);
    car->canControl = false;  // holds: nothing overwrites the throttle and rpm the test sets
    car->EngineRPM = car->maxEngineRPM;
  }
  // Full throttle at the top rpm, or whatever the case sets, in the given mode.
  void Mode(bool normal) {
    car->fwd = normal;
    car->rwd = !normal;
  }
  // The mixed sound of the next tenth of a second, as its loudest sample.
  float Loudest() {
    AudioMixer mixer(48000);
    std::vector<float> out(2 * 4800);
    mixer.Render(out.data(), 4800);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
  }
};

TEST_F(Heat, FullThrottleHeatsByModeAndStallsPastTheLimit) {
  struct Case {
    const char* mode;
    bool normal;
    float perSecond;
  } cases[] = {{"Normal", true, 0.25f}, {"High", false, 0.5f}};
  for (const Case& c : cases) {
    heat->Heat = 0;
    Mode(c.normal);
    car->motorInput = 1;
    Seconds(10);
    EXPECT_NEAR(heat->Heat, c.perSecond * 10, 0.02f) << c.mode;
    // Braking takes heat away by the same rule.
    car->motorInput = -1;
    Seconds(2);
    EXPECT_NEAR(heat->Heat, c.perSecond * 8, 0.02f) << c.mode;
    EXPECT_FALSE(heat->down);
  }
  // From 1 below the limit in High mode the stall comes after 2 s of full throttle.
  heat->Heat = 99;
  car->motorInput = 1;
  Seconds(1.9f);
  EXPECT_FALSE(heat->down);
  EXPECT_GT(meter->localScale().x, 0.99f);
  Seconds(0.2f);
  ASSERT_TRUE(heat->down);
  EXPECT_FALSE(car->canControl);
  EXPECT_EQ(car->EngineRPM, 0);
  // Just past the limit the bar runs over full while the icon stays at full red.
  EXPECT_GT(meter->localScale().x, 1.0f);
  EXPECT_EQ(icon->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(camObject->myPos, (Vector3{0, 1, 4}));
  // Steam rises from the bonnet, riding on the vehicle.
  Transform* steam = car->transform()->Find("Steam(Clone)");
  ASSERT_NE(steam, nullptr);
  EXPECT_LT(Vector3::Distance(steam->position(), kapot->transform()->position()), 1e-4f);
  Seconds(7.5f);
  EXPECT_FALSE(menu->GameFailed);
  Seconds(1);
  EXPECT_TRUE(menu->GameFailed);
}

TEST_F(Heat, ARestingAcceleratorCoolsOnlyAfterFiveSeconds) {
  Mode(true);
  heat->Heat = 50;
  car->motorInput = 0;
  Seconds(4.9f);
  EXPECT_FLOAT_EQ(heat->Heat, 50);
  Seconds(1.1f);
  // 0.25 a second plus the frame time's square each frame: 1/60 a second at 60 fps.
  float cooled = 50 - heat->Heat;
  EXPECT_NEAR(cooled, 1.0f * (0.25f + 1.0f / 60), 0.03f);
  // A touch of the accelerator stops the cooling; releasing it waits 5 s again.
  car->motorInput = 0.01f;
  car->EngineRPM = 0;
  engine.RunFrames(1);
  car->motorInput = 0;
  float held = heat->Heat;
  Seconds(4.5f);
  EXPECT_FLOAT_EQ(heat->Heat, held);
}

// In water the heat falls with the square of the frame time: twice as fast at 30 fps as at 60, and
// even at full throttle.
TEST_F(Heat, WaterCoolsWithTheSquareOfTheFrameTime) {
  struct Case {
    int fps;
    float throttle;
    float perSecond;  // heat lost in a second
  } cases[] = {{60, 0, 1000.0f / 60 + 0.25f},
               {30, 0, 1000.0f / 30 + 0.25f},
               {60, 1, 1000.0f / 60 - 0.25f},
               {30, 1, 1000.0f / 30 - 0.25f}};
  Mode(true);
  heat->GetinWater();
  for (const Case& c : cases) {
    heat->Heat = 90;
    car->motorInput = c.throttle;
    engine.RunFrames(c.fps, 1.0 / c.fps);
    EXPECT_NEAR(90 - heat->Heat, c.perSecond, 0.05f) << c.fps << " fps, throttle " << c.throttle;
  }
  heat->GetoutWater();
  heat->Heat = 90;
  car->motorInput = 1;
  Seconds(1);
  EXPECT_GT(heat->Heat, 90);
}

TEST_F(Heat, OnlyAnEngineAboveAFifthOfItsLimitHissesInWater) {
  struct Case {
    float heat;
    bool hisses;
  } cases[] = {{20, false}, {20.5f, true}};
  for (const Case& c : cases) {
    heat->Heat = c.heat;
    heat->GetinWater();
    EXPECT_EQ(GameObject::Find("Hiss(Clone)") != nullptr, c.hisses) << c.heat;
    EXPECT_EQ(Loudest() > 0.01f, c.hisses) << c.heat;
    heat->GetoutWater();
    if (GameObject* hiss = GameObject::Find("Hiss(Clone)")) Destroy(hiss);
    engine.RunFrames(1);
  }
}

TEST_F(Heat, TheWarningRepeatsEveryTenSecondsAboveNinetyPercent) {
  Mode(true);
  heat->Heat = 95;
  car->motorInput = 0.001f;  // not at rest, so no idle cooling
  car->EngineRPM = 0;        // and no heating
  engine.RunFrames(1);
  EXPECT_EQ(info->warnings, 1);
  Seconds(9.9f);
  EXPECT_EQ(info->warnings, 1);
  Seconds(0.2f);
  EXPECT_EQ(info->warnings, 2);
  Seconds(10);
  EXPECT_EQ(info->warnings, 3);
  // Back under 90 %: no more warnings, and the icon rests at its size.
  heat->Heat = 80;
  Seconds(20);
  EXPECT_EQ(info->warnings, 3);
  EXPECT_EQ(icon->transform()->localScale(), (Vector3{0.37f, 0.85f, 0.85f}));
}
