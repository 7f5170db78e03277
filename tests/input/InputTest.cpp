#include <gtest/gtest.h>

#include "engine/input/Input.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

InputRecord Keys(std::vector<KeyCode> keys) {
  std::sort(keys.begin(), keys.end());
  InputRecord r;
  r.keys = keys;
  return r;
}

struct InputTest : testing::Test {
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  void Frames(const InputRecord& r, int n) {
    for (int i = 0; i < n; ++i) Input::Apply(r, kFrame);
  }
};

TEST_F(InputTest, KeyboardAxesRampSnapOnReversalAndFallBack) {
  Frames(Keys({KeyCode::RightArrow}), 10);  // 3 units/s for 1/6 s
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  Frames(Keys({KeyCode::D}), 30);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1);

  Frames(Keys({KeyCode::A}), 1);  // reversing starts from zero, not from +1
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-5);

  Frames(Keys({}), 1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5);

  Frames(Keys({KeyCode::W}), 20);
  Frames(Keys({}), 10);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-5);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);

  // Opposite keys cancel.
  Frames(Keys({KeyCode::UpArrow, KeyCode::S}), 1);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0);
}

TEST_F(InputTest, GamepadSteersWithTheStickAndDrivesWithTheTriggers) {
  InputRecord r;
  r.gamepad = {true, {-0.4f, 0.9f}, {}, 0.25f, 1.0f};
  Frames(r, 1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.4f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.75f);  // pedals win over the stick's y
  r.gamepad.leftTrigger = r.gamepad.rightTrigger = 0;
  Frames(r, 1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.9f);

  // The larger of keyboard and stick wins; a script's axis joins the same way.
  r = Keys({KeyCode::RightArrow});
  r.gamepad = {true, {-0.2f, 0}, {}, 0, 0};
  Frames(r, 30);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1);
  r.axes = {{"Horizontal", -1.5f}};
  Frames(r, 1);
  EXPECT_EQ(Input::GetAxis("Horizontal"), -1.5f);
}

TEST_F(InputTest, ButtonEdgesFollowTheButtonNotEachKey) {
  Frames(Keys({KeyCode::Space}), 1);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  // The gamepad's A joins while space is held: no second press.
  Frames(Keys({KeyCode::Space, JoystickButton(0)}), 1);
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  Frames(Keys({JoystickButton(0)}), 1);
  EXPECT_FALSE(Input::GetButtonUp("Jump"));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  Frames(Keys({}), 1);
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));

  Frames(Keys({KeyCode::Mouse1, KeyCode::X}), 1);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetButton("Fire2"));
  EXPECT_TRUE(Input::GetKey(KeyCode::X));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetButton("NoSuchButton"));
}

TEST_F(InputTest, AccelerationPrefersAGamepadInUseThenTheSensorThenTheKeys) {
  InputRecord keys = Keys({KeyCode::LeftArrow});
  Frames(keys, 60);
  EXPECT_EQ(Input::acceleration(), Vector3(-1, 0, -1));  // tilt from the keys

  InputRecord sensor = keys;
  sensor.hasSensor = true;
  sensor.acceleration = {0.3f, -0.1f, -0.9f};
  Frames(sensor, 1);
  EXPECT_EQ(Input::acceleration(), sensor.acceleration);

  InputRecord pad = sensor;
  pad.gamepad = {true, {0.5f, -0.25f}, {}, 0, 0};
  Frames(pad, 1);
  EXPECT_TRUE(Input::gamepadInUse());
  EXPECT_EQ(Input::acceleration(), Vector3(0.5f, -0.25f, -1));

  // A connected gamepad left alone keeps the sensor out for a while, then gives way.
  InputRecord idle = sensor;
  idle.gamepad.connected = true;
  Frames(idle, 60);
  EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));
  Frames(idle, static_cast<int>(Input::kGamepadIdleSeconds * 60));
  EXPECT_FALSE(Input::gamepadInUse());
  EXPECT_EQ(Input::acceleration(), sensor.acceleration);
}

TEST_F(InputTest, TouchesAndPointer) {
  InputRecord r;
  r.mousePosition = {100, 50};
  r.touches = {{0, {100, 50}, {}, TouchPhase::Began}, {2, {7, 8}, {1, 0}, TouchPhase::Moved}};
  Frames(r, 1);
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
  EXPECT_EQ(Input::mousePosition(), Vector3(100, 50, 0));
  r.mousePosition = {110, 40};
  Frames(r, 1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
}

}  // namespace

// A full-screen ad blocks the game's input: what was held when it came up is let go at once and stays
// let go until the device releases it, so nothing comes back held (or presses itself) after the ad.
TEST_F(InputTest, ABlockLetsGoOfWhatWasHeldAndKeepsItOffUntilReleased) {
  InputRecord held = Keys({KeyCode::W, KeyCode::Space, KeyCode::Mouse0});
  held.touches = {{0, {10, 10}, {}, TouchPhase::Stationary}, {3, {200, 120}, {}, TouchPhase::Moved}};
  held.axes = {{"Horizontal", -0.6f}};
  held.gamepad = {true, {0.7f, 0}, {0, 0.5f}, 0, 0.9f};
  held.mouseScroll = {0, 2};
  Frames(held, 30);
  ASSERT_TRUE(Input::GetKey(KeyCode::W));

  // The first blocked frame: nothing reads as held, and each finger the game was following ends for it.
  held.touches[1].position = {260, 140};
  Input::Apply(held, kFrame, true);
  EXPECT_TRUE(Input::blocked());
  EXPECT_EQ(Input::unblocked(), held);  // the layer on top still sees everything
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_FALSE(Input::GetButton("Jump"));
  EXPECT_FALSE(Input::GetMouseButton(0));
  ASSERT_EQ(Input::touchCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Input::GetTouch(i).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(200, 120));  // where the game last saw it
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0);
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2());

  // A press made under the ad never reaches the game either.
  InputRecord under = held;
  under.keys = {KeyCode::A, KeyCode::W, KeyCode::Space, KeyCode::Mouse0};
  std::sort(under.keys.begin(), under.keys.end());
  under.touches.push_back({5, {50, 50}, {}, TouchPhase::Began});
  Input::Apply(under, kFrame, true);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::current().keys.empty());

  // The ad closes with all of it still held: it stays off for the game.
  Input::Apply(under, kFrame, false);
  EXPECT_FALSE(Input::blocked());
  EXPECT_TRUE(Input::current().keys.empty());
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0);

  // Each comes back once the device let go of it and presses it again; the rest stay off meanwhile.
  InputRecord released = under;
  released.keys = {KeyCode::Space};
  released.touches = {{0, {10, 10}, {}, TouchPhase::Ended}, {3, {260, 140}, {}, TouchPhase::Stationary}};
  released.axes.clear();
  released.gamepad.leftStick = {};
  Input::Apply(released, kFrame);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetButton("Jump"));
  InputRecord again = Keys({KeyCode::W, KeyCode::Space});
  again.touches = {{0, {30, 30}, {}, TouchPhase::Began}, {3, {260, 140}, {}, TouchPhase::Stationary}};
  again.axes = {{"Horizontal", 0.3f}};
  again.gamepad = {true, {0.7f, 0}, {0, 0.5f}, 0, 0.9f};
  Input::Apply(again, kFrame);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_FALSE(Input::GetButton("Jump"));  // never let go
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.7f);  // the stick, back from rest
  EXPECT_EQ(Input::current().gamepad.rightTrigger, 0);     // the trigger, never released
  EXPECT_EQ(Input::current().gamepad.rightStick, Vector2());
}

TEST_F(InputTest, ABlockLevelsTheTiltOnlyWhileItLasts) {
  InputRecord tilted;
  tilted.hasSensor = true;
  tilted.acceleration = {0.5f, 0, -0.8f};
  Input::Apply(tilted, kFrame, true);
  EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));
  Input::Apply(tilted, kFrame);
  EXPECT_EQ(Input::acceleration(), tilted.acceleration);  // a pose, not a press: it reads again at once
}
