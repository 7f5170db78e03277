#pragma once
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A texture drawn as it is, with a sub-rectangle of it (offset and size in 0..1).
class RawImage : public Graphic {
 public:
  AssetRef textureAsset;
  std::shared_ptr<Texture2D> texture;
  Vector2 uvOffset;
  Vector2 uvSize{1, 1};
  static void Describe(TypeBuilder<RawImage>& t) {
    t.Field("color", &RawImage::color)
        .Field("raycastTarget", &RawImage::raycastTarget)
        .Field("texture", &RawImage::textureAsset)
        .Field("uvOffset", &RawImage::uvOffset)
        .Field("uvSize", &RawImage::uvSize);
  }
};

}  // namespace engine
