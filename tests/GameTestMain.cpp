// The test main of the binaries that load the game's content: every component type of the engine and
// the game is registered first, as the game executable does at start-up.
#include <gtest/gtest.h>

#include "game/GameRegistration.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  RegisterEveryType();
  return RUN_ALL_TESTS();
}
