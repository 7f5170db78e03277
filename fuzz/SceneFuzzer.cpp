// Scene files: any bytes as content/scenes/Fuzz.scene.json, parsed with every template they use from
// a copy of the game's content and every component type of the engine and the game registered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/SceneParser.h"
#include "fuzz/FuzzFiles.h"
#include "game/GameRegistration.h"

namespace {

struct Setup {
  fuzz::fs::path content;
  fuzz::fs::path scene;
  Setup() {
    fuzz::Quiet();
    RegisterEveryType();
    content = fuzz::ContentCopy();
    scene = content / "scenes" / "Fuzz.scene.json";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  fuzz::WriteFile(setup.scene, data, size);
  engine::ParseResult result = engine::ParseScene(setup.scene, setup.content);
  if (!result) {
    if (result.error.empty()) fuzz::Broken("a refused scene without a message");
    fuzz::Refused(result.error);
    return 0;
  }
  fuzz::Accepted(std::to_string(result.description->objects.size()) + " objects");
  return 0;
}
