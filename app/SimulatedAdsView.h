#pragma once
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/platform/SimulatedPlatform.h"
#include "engine/ui/GUI.h"

namespace engine {
class Renderer;
}

// What the player sees of the simulated ad networks: a full-screen ad covers the game with a "Test
// Ad" page and a close button, a banner is a strip at its place and size. Taps go to them first: the
// close button closes a full-screen ad, a tap elsewhere on an ad is a click. Add it after the input
// system, so it reads the frame's touches; while a full-screen ad shows, the user interface below gets
// no pointer (PointerInput::captured asks fullScreenShowing()).
class SimulatedAdsView : public engine::EngineSystem {
 public:
  explicit SimulatedAdsView(engine::SimulatedPlatform& platform);
  void BeginFrame() override;

  // The close button of a full-screen ad, in screen pixels with the origin top left.
  static engine::Rect CloseButton(const engine::SimulatedPlatform::VisibleAd& ad);
  // Draws the current platform's ads over the frame (a renderer overlay; nothing without a platform).
  static void Draw(engine::Renderer& renderer);

 private:
  engine::SimulatedPlatform& platform_;
  std::map<int, engine::Vector2> downs_;  // finger -> where it went down (origin top left)
};
