#pragma once
#include "engine/core/Component.h"

namespace engine {

// What every drawn element shares: a colour and whether pointer events stop at it.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
};

}  // namespace engine
