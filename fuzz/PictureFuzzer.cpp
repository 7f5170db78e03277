// Downloaded promotion pictures: any bytes through the check-and-decode step the in-house windows use
// (declared size checked before decoding).
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/crosspromo/PromoUtils.h"
#include "engine/render/Texture.h"
#include "fuzz/FuzzFiles.h"

// A refusal and an accepted picture are both valid outcomes; what counts as broken is a refusal
// without a reason or a texture that contradicts its own size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ads::PromoPicture picture = ads::Utils::DecodePicture(bytes);
  if (!picture.texture) {
    if (picture.error.empty()) fuzz::Broken("a refused picture without a reason");
    fuzz::Refused(picture.error);
    return 0;
  }
  auto& t = *picture.texture;
  // Four values per pixel: a 2 x 3 picture must hold 24. The sign checks come first because a
  // negative size would turn huge in size_t.
  if (t.width() <= 0 || t.height() <= 0 || t.pixels().size() != size_t(t.width()) * t.height() * 4)
    fuzz::Broken("a picture whose pixels do not match its size");
  fuzz::Accepted(std::to_string(t.width()) + " x " + std::to_string(t.height()));
  return 0;
}
