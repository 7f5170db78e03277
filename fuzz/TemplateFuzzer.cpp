// Template files: any bytes as content/templates/Fuzz.template.json beside the game's own templates (so
// an input may instance them, or itself), parsed by name with every component type registered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/SceneParser.h"
#include "fuzz/FuzzFiles.h"
#include "game/GameRegistration.h"

namespace {

struct Setup {
  fuzz::fs::path content;
  fuzz::fs::path file;
  Setup() {
    fuzz::Quiet();
    RegisterEveryType();
    content = fuzz::ContentCopy();
    file = content / "templates" / "Fuzz.template.json";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  fuzz::WriteFile(setup.file, data, size);
  engine::ParseResult result = engine::ParseTemplate("Fuzz", setup.content);
  if (!result) {
    if (result.error.empty()) fuzz::Broken("a refused template without a message");
    fuzz::Refused(result.error);
    return 0;
  }
  fuzz::Accepted(std::to_string(result.description->objects.size()) + " objects");
  return 0;
}
