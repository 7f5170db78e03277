/*
 * Feeds an InputCollector key, pointer, touch, gamepad and focus calls by hand and checks the
 * InputRecord that Take returns. A Take closes one frame, so the order of event calls and Takes is
 * the scenario itself, and a Take whose result is dropped still moves the collector on. Every test
 * starts from a fresh collector and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputCollector.h"

using namespace engine;

namespace {

bool Holds(const InputRecord& r, KeyCode k) {
  return std::find(r.keys.begin(), r.keys.end(), k) != r.keys.end();
}

TEST(InputCollector, APressReleasedWithinOneFrameIsHeldForExactlyThatFrame) {
  InputCollector c;
  c.KeyDown(KeyCode::Space);
  c.KeyUp(KeyCode::Space);
  EXPECT_TRUE(Holds(c.Take(), KeyCode::Space));
  EXPECT_FALSE(Holds(c.Take(), KeyCode::Space));

  // Down, up, down again within a frame stays down.
  c.KeyDown(KeyCode::W);
  c.KeyUp(KeyCode::W);
  c.KeyDown(KeyCode::W);
  // Closes the frame that saw the presses; only the next Take can tell a key still held from a
  // tap.
  c.Take();
  EXPECT_TRUE(Holds(c.Take(), KeyCode::W));
}

TEST(InputCollector, TheLeftMouseButtonIsFingerZeroThroughEveryPhase) {
  InputCollector c;
  c.PointerMove({10, 20});
  c.PointerButton(0, true);
  InputRecord r = c.Take();
  ASSERT_EQ(r.touches.size(), 1u);
  EXPECT_EQ(r.touches[0].fingerId, 0);
  EXPECT_EQ(r.touches[0].phase, TouchPhase::Began);
  EXPECT_TRUE(Holds(r, KeyCode::Mouse0));

  EXPECT_EQ(c.Take().touches.at(0).phase, TouchPhase::Stationary);
  c.PointerMove({15, 18});
  r = c.Take();
  EXPECT_EQ(r.touches.at(0).phase, TouchPhase::Moved);
  // From (10, 20) to (15, 18) is (5, -2).
  EXPECT_EQ(r.touches.at(0).deltaPosition, Vector2(5, -2));
  c.PointerButton(0, false);
  EXPECT_EQ(c.Take().touches.at(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(c.Take().touches.empty());

  // The right button is no finger; a device finger keeps its own id beside the mouse.
  c.PointerButton(1, true);
  c.TouchDown(3, {1, 1});
  r = c.Take();
  ASSERT_EQ(r.touches.size(), 1u);
  EXPECT_EQ(r.touches[0].fingerId, 3);
}

TEST(InputCollector, AQuickTapStillBeginsBeforeItEnds) {
  InputCollector c;
  c.TouchDown(1, {5, 5});
  c.TouchUp(1);
  // Down and up came before one Take, yet the phases are spread over two, so a reader polling once
  // a frame sees both.
  EXPECT_EQ(c.Take().touches.at(0).phase, TouchPhase::Began);
  EXPECT_EQ(c.Take().touches.at(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(c.Take().touches.empty());
}

TEST(InputCollector, LosingFocusReleasesEverythingAndRegainingItPressesNothing) {
  InputCollector c;
  c.KeyDown(KeyCode::W);
  c.PointerButton(0, true);
  c.TouchDown(2, {1, 1});
  c.SetGamepad({true, {0.8f, 0}, {}, 0, 1});
  c.Take();

  c.FocusLost();
  c.KeyDown(KeyCode::D);  // arrives while unfocused: ignored
  InputRecord r = c.Take();
  EXPECT_TRUE(r.keys.empty());
  EXPECT_FALSE(r.focused);
  // Finger 0 from the left button and finger 2 from the device.
  ASSERT_EQ(r.touches.size(), 2u);
  for (const Touch& t : r.touches) EXPECT_EQ(t.phase, TouchPhase::Canceled);
  EXPECT_EQ(r.gamepad.leftStick, Vector2());
  EXPECT_EQ(r.gamepad.rightTrigger, 0);

  // W is still physically held as focus returns: the device repeats its press, which must not count.
  c.FocusGained({KeyCode::W});
  c.KeyDown(KeyCode::W);
  EXPECT_TRUE(c.Take().keys.empty());
  // FocusGained listed W as held, so this release must come first for the next press to count.
  c.KeyUp(KeyCode::W);
  c.KeyDown(KeyCode::W);
  EXPECT_TRUE(Holds(c.Take(), KeyCode::W));
}

}  // namespace
