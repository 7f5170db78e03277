#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

namespace engine {

class UiMesh;

// A rectangle of the immediate-mode pass: screen pixels, origin at the top left, y down.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

struct GUIStyle {
  int fontSize = 14;
  Color textColor = Color::white();
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  Color background = Color::clear();
};

struct GUISkin {
  GUIStyle label;
  GUIStyle box{14, Color::white(), TextAnchor::UpperCenter, FontStyle::Normal, {0, 0, 0, 0.55f}};
  GUIStyle button{
      14, Color::white(), TextAnchor::MiddleCenter, FontStyle::Normal, {0.25f, 0.25f, 0.25f, 0.85f}};
};

// The immediate-mode pass: calls made from OnGUI draw this frame only, over the canvases, through
// GUI::matrix (a 2D transform; RotateAroundPivot and ScaleAroundPivot change it).
class GUI {
 public:
  static inline GUISkin skin;
  static inline Color color = Color::white();
  // 2D affine transform of GUI coordinates: x' = a x + c y + tx, y' = b x + d y + ty.
  struct Matrix {
    float a, b, c, d, tx, ty;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Matrix operator*(const Matrix& o) const {
      return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
              b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
  };
  static inline Matrix matrix{1, 0, 0, 1, 0, 0};

  static void Label(const Rect& r, const std::string& text) { Label(r, text, skin.label); }
  static void Label(const Rect& r, const std::string& text, const GUIStyle& style);
  static void Box(const Rect& r, const std::string& text) { Box(r, text, skin.box); }
  static void Box(const Rect& r, const std::string& text, const GUIStyle& style);
  // True on the frame a press that started inside the rectangle is released inside it.
  static bool Button(const Rect& r, const std::string& text) { return Button(r, text, skin.button); }
  static bool Button(const Rect& r, const std::string& text, const GUIStyle& style);
  static void DrawTexture(const Rect& r, const Texture2D* texture);

  // Drops what was drawn, the matrix and the colour (tests; the pass itself starts afresh each frame).
  static void Reset();
  // What the pass has drawn this frame, in screen pixels.
  static const UiMesh& drawn();
};

struct GUIUtility {
  static void RotateAroundPivot(float degrees, Vector2 pivot);
  static void ScaleAroundPivot(Vector2 scale, Vector2 pivot);
};

}  // namespace engine
