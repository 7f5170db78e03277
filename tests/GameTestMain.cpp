// The test main of the binaries that load the game's content: every component type of the engine and
// the game is registered first, as the game executable does at start-up.
#include <gtest/gtest.h>

#include "engine/audio/AudioRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/UiRegistration.h"
#include "game/GameRegistration.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::RegisterAudioTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterUiTypes();
  RegisterGameTypes();
  return RUN_ALL_TESTS();
}
