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
    ENGINE_FIELDS(t, text, fontSize, color);
    ENGINE_ENUM(t, alignment,
                {{"UpperLeft", TextAnchor::UpperLeft},
                 {"UpperCenter", TextAnchor::UpperCenter},
                 {"UpperRight", TextAnchor::UpperRight},
                 {"MiddleLeft", TextAnchor::MiddleLeft},
                 {"MiddleCenter", TextAnchor::MiddleCenter},
                 {"MiddleRight", TextAnchor::MiddleRight},
                 {"LowerLeft", TextAnchor::LowerLeft},
                 {"LowerCenter", TextAnchor::LowerCenter},
                 {"LowerRight", TextAnchor::LowerRight}});
    ENGINE_ENUM(t, fontStyle, {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}});
    ENGINE_FIELDS(t, wrap, lineSpacing, raycastTarget);
  }
};

}  // namespace engine
