#pragma once
#include "engine/core/Component.h"

namespace engine {

// Draws its object's text or image again underneath, offset, in another colour.
class Shadow : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  static void Describe(TypeBuilder<Shadow>& t) { ENGINE_FIELDS(t, effectColor, effectDistance); }
};

}  // namespace engine
