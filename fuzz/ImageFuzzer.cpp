// Images (PNG, JPEG, TGA): any bytes decoded to pixels as a texture and as a grey height map, the two
// paths the game reads images by; neither needs a GL context until a texture is bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  static const fuzz::fs::path file = fuzz::WorkFolder() / "image.png";
  fuzz::WriteFile(file, data, size);
  if (std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Load(file.string())) {
    if (texture->width() <= 0 || texture->height() <= 0 ||
        texture->pixels().size() != size_t(texture->width()) * texture->height() * 4)
      fuzz::Broken("a texture whose pixels do not match its size");
    fuzz::Accepted(std::to_string(texture->width()) + " x " + std::to_string(texture->height()));
  }
  int width = -1, height = -1;
  std::vector<float> grey = engine::Texture2D::LoadGrey(file.string(), &width, &height);
  if (grey.size() != size_t(width < 0 ? 0 : width) * size_t(height < 0 ? 0 : height))
    fuzz::Broken("a height map whose samples do not match its size");
  for (float v : grey)
    if (!(v >= 0 && v <= 1)) fuzz::Broken("a height sample outside 0..1");
  return 0;
}
