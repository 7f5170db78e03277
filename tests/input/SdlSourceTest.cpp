/*
 * Hands made-up SDL events to an SdlInputSource and checks the records that Next returns, so no
 * window, device or SDL start-up is needed. Next closes a frame, and events handled before it show
 * up in its record. The window size is set by hand because pixel positions depend on it. The last
 * test checks the dead zone functions on their own.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/DeadZone.h"
#include "engine/input/SdlInputSource.h"

using namespace engine;

namespace {

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

// Fills the button member of the SDL_Event union, so it suits button events only; a motion event
// is laid out differently.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

TEST(SdlInputSource, TranslatesKeysAndTheMouseWithoutStartingSdl) {
  SdlInputSource s;
  s.windowHeight = 600;
  EXPECT_TRUE(s.HandleEvent(Key(SDL_KEYDOWN, SDLK_UP)));
  s.HandleEvent(Key(SDL_KEYDOWN, SDLK_x));
  s.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 0));
  s.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_TOUCH_MOUSEID));  // a touch's echo: ignored
  InputRecord r = s.Next(0);
  // Sorted by key code, not by order of arrival: Up was pressed before X.
  EXPECT_EQ(r.keys, (std::vector<KeyCode>{KeyCode::X, KeyCode::UpArrow, KeyCode::Mouse0}));
  ASSERT_EQ(r.touches.size(), 1u);
  // SDL counts rows from the top, so row 0 of 600 becomes 600 - 1 - 0 = 599.
  EXPECT_EQ(r.touches[0].position, Vector2(10, 599));  // origin bottom left

  // A key's auto-repeat is no new press and its release is not lost.
  s.HandleEvent(Key(SDL_KEYUP, SDLK_x));
  s.HandleEvent(Key(SDL_KEYDOWN, SDLK_x, true));
  EXPECT_EQ(s.Next(0).keys, (std::vector<KeyCode>{KeyCode::UpArrow, KeyCode::Mouse0}));

  // Focus events are acted on and passed on.
  EXPECT_FALSE(s.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST)));
  r = s.Next(0);
  EXPECT_TRUE(r.keys.empty());
  EXPECT_EQ(r.touches.at(0).phase, TouchPhase::Canceled);
  s.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  s.HandleEvent(Key(SDL_KEYDOWN, SDLK_w));
  EXPECT_EQ(s.Next(0).keys, std::vector<KeyCode>{KeyCode::W});
}

TEST(SdlInputSource, FingersGetSmallIdsFromOneAndPixelPositions) {
  SdlInputSource s;
  s.windowWidth = 800;
  s.windowHeight = 400;
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    s.HandleEvent(e);
  };
  finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 42, 0, 1);
  InputRecord r = s.Next(0);
  ASSERT_EQ(r.touches.size(), 2u);
  EXPECT_EQ(r.touches[0].fingerId, 1);
  // SDL gives fractions of the window from the top left: 0.5 * 800 = 400 across, and 400 - 0.25 *
  // 400 = 300 up.
  EXPECT_EQ(r.touches[0].position, Vector2(400, 300));
  EXPECT_EQ(r.touches[1].fingerId, 2);
  finger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
  // The first Next reports the end of the lifted finger; by the second it is gone and id 1 is
  // free, while the other finger keeps id 2.
  s.Next(0);
  s.Next(0);
  finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f);  // the freed id is reused
  EXPECT_EQ(s.Next(0).touches.at(0).fingerId, 1);
}

TEST(DeadZone, SticksAndTriggersRestInsideAndReachFullTravel) {
  const float dz = 0.2f;
  EXPECT_EQ(StickDeadZone({0.1f, -0.15f}, dz), Vector2());
  Vector2 edge = StickDeadZone({0.6f, 0}, dz);
  // Travel is rescaled from the edge of the zone: (0.6 - 0.2) / (1 - 0.2) = 0.5, so output grows
  // from 0 without a jump.
  EXPECT_FLOAT_EQ(edge.x, 0.5f);
  Vector2 diagonal = StickDeadZone({1, 1}, dz);  // keeps its direction, capped at 1
  EXPECT_FLOAT_EQ(diagonal.x, diagonal.y);
  EXPECT_NEAR(std::hypot(diagonal.x, diagonal.y), 1.0f, 1e-6);
  EXPECT_EQ(TriggerDeadZone(0.2f, dz), 0);
  EXPECT_FLOAT_EQ(TriggerDeadZone(0.6f, dz), 0.5f);
  EXPECT_EQ(TriggerDeadZone(1, dz), 1);
}

}  // namespace
