#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle { Normal, Bold };

// A text element of a canvas, in DejaVu Sans, laid out in its rectangle; lines break at '\n' and, when
// `wrap` is on, between words that would cross the rectangle's right edge.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  FontStyle fontStyle = FontStyle::Normal;
  bool wrap = false;
  float lineSpacing = 1.0f;

  Text() { raycastTarget = false; }
  static void Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("color", &Text::color);
    t.Enum("alignment", &Text::alignment,
           {{"UpperLeft", TextAnchor::UpperLeft},
            {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight},
            {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter},
            {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft},
            {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight}});
    t.Enum("fontStyle", &Text::fontStyle, {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}});
    t.Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("raycastTarget", &Text::raycastTarget);
  }
};

}  // namespace engine
