#pragma once
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A coloured rectangle, optionally with a sprite, optionally filled only in part.
class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left.
  enum class Origin { Bottom = 0, Right = 1, Top = 2, Left = 3 };
  AssetRef sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1.0f;
  int fillOrigin = 0;
  bool fillClockwise = true;
  std::shared_ptr<Texture2D> texture;  // set directly or loaded from the sprite

  static void Describe(TypeBuilder<Image>& t) {
    ENGINE_FIELDS(t, color, raycastTarget, sprite);
    ENGINE_ENUM(t, type, {{"Simple", Type::Simple}, {"Filled", Type::Filled}});
    ENGINE_ENUM(t, fillMethod,
                {{"Horizontal", FillMethod::Horizontal},
                 {"Vertical", FillMethod::Vertical},
                 {"Radial360", FillMethod::Radial360}});
    ENGINE_FIELDS(t, fillAmount, fillOrigin, fillClockwise);
  }
};

}  // namespace engine
