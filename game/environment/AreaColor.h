#pragma once
#include "engine/core/Engine.h"

// A level designer's zone marker: in the debug view (`debugView` set before the level loads) a
// translucent sphere in `myColor` of radius half the object's y scale marks it; in the game, nothing.
class AreaColor : public engine::Component {
 public:
  static inline bool debugView = false;

  engine::Color myColor = engine::Color::white();

  void Start() override;

  static void Describe(engine::TypeBuilder<AreaColor>& t) { ENGINE_FIELDS(t, myColor); }
};
