// The game executable. It opens a window and draws each frame; with --headless it runs without one at
// a fixed frame time, rendering off-screen only the frames that --screenshot asks for, and prints a
// one-line summary at the end.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameRun.h"

namespace {

std::filesystem::path ContentRoot() {
  if (const char* env = std::getenv("GAME_CONTENT_DIR"); env && *env) return env;
  return GAME_CONTENT_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  return GameRun(std::vector<std::string>(argv + 1, argv + argc), ContentRoot()).Run();
}
