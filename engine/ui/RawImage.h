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
    ENGINE_FIELDS(t, color, raycastTarget);
    t.Field("texture", &RawImage::textureAsset);  // scenes name the file; the member holds the loaded one
    ENGINE_FIELDS(t, uvOffset, uvSize);
  }
};

}  // namespace engine
