#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {

// A text element of a canvas.
class Text : public Component {
 public:
  std::string text;
  int fontSize = 14;
  Color color = Color::white();
  static void Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("color", &Text::color);
  }
};

}  // namespace engine
