#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Triangles of the user interface in screen pixels (origin bottom left), batched by texture.
struct UiVertex {
  float x, y, u, v, r, g, b, a;
};
struct UiBatch {
  const Texture2D* texture;
  std::vector<UiVertex> vertices;
  ScreenRect clip;  // width 0: no clip
};

class UiMesh {
 public:
  std::vector<UiBatch> batches;
  void Triangle(const Texture2D* t, const UiVertex& a, const UiVertex& b, const UiVertex& c);
  void Quad(const Texture2D* t, const ScreenRect& r, Vector2 uv0, Vector2 uv1, Color color);
  // Lays text out in the rectangle at the given pixel size.
  void TextIn(const ScreenRect& r, const std::string& text, int pixelSize, FontStyle style, TextAnchor align,
              Color color, bool wrap, float lineSpacing);
  void SetClip(const ScreenRect& clip) { clip_ = clip; }
  void Clear() { batches.clear(); }

 private:
  UiBatch& Batch(const Texture2D* t);
  ScreenRect clip_;
};

// A radially filled rectangle: the part swept from `origin` (0 bottom, 1 right, 2 top, 3 left) through
// `amount` of a turn, clockwise or not, as a triangle fan from the centre.
void RadialFill(UiMesh& mesh, const Texture2D* t, const ScreenRect& r, float amount, int origin,
                bool clockwise, Color color);

}  // namespace engine
