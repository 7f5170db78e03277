/*
 * Collects immediate-mode drawing into one mesh per frame, which an overlay callback hands to the
 * renderer. Labels, boxes, buttons and textures all become triangles whose corners go through
 * GUI::matrix and then have y flipped, because GUI space runs down from the top left and the mesh
 * runs up from the bottom left. The matrix and colour are shared static state read at each call,
 * so set them before drawing.
 */
#include "engine/ui/GUI.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

namespace {

struct GuiFrame {
  int64_t frame = -1;
  UiMesh mesh;
};
// Clears the mesh on its first use in a new frame. The overlay fetches it here too, so a frame
// without GUI calls draws nothing instead of the previous frame's mesh.
GuiFrame& Gui() {
  static GuiFrame g;
  if (g.frame != Time::frameCount()) {
    g.frame = Time::frameCount();
    g.mesh.Clear();
  }
  return g;
}

float ScreenH() { return static_cast<float>(Screen::height()); }

// A GUI rectangle through GUI::matrix as two screen triangles (origin bottom left).
void GuiQuad(const Texture2D* t, const Rect& r, Vector2 uv0, Vector2 uv1, Color c) {
  // Order is bottom left, top left, top right, bottom right as seen on screen; uvs below matches
  // it, with uv0.y at the bottom edge.
  Vector2 corners[4] = {
      {r.x, r.y + r.height}, {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}};
  Vector2 uvs[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
  UiVertex v[4];
  for (int i = 0; i < 4; ++i) {
    Vector2 p = GUI::matrix.Apply(corners[i]);
    v[i] = {p.x, ScreenH() - p.y, uvs[i].x, uvs[i].y, c.r, c.g, c.b, c.a};
  }
  UiMesh& m = Gui().mesh;
  m.Triangle(t, v[0], v[1], v[2]);
  m.Triangle(t, v[0], v[2], v[3]);
}

void GuiText(const Rect& r, const std::string& text, const GUIStyle& style) {
  if (text.empty()) return;
  UiMesh local;
  // The root of the determinant is the matrix's mean scale. At an even scale of 2 it is sqrt(4) =
  // 2, so a 14-unit font is laid out at 28 pixels and stays sharp; a pure rotation gives 1.
  float scale = std::sqrt(std::fabs(GUI::matrix.a * GUI::matrix.d - GUI::matrix.b * GUI::matrix.c));
  local.TextIn({0, 0, r.width * scale, r.height * scale}, text,
               static_cast<int>(std::lround(style.fontSize * scale)), style.fontStyle, style.alignment,
               {style.textColor.r * GUI::color.r, style.textColor.g * GUI::color.g,
                style.textColor.b * GUI::color.b, style.textColor.a * GUI::color.a},
               false, 1.0f);
  // Laid out unrotated at the rectangle's size, then carried through the matrix like any quad.
  for (auto& b : local.batches)
    for (size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
      UiVertex v[3];
      for (int k = 0; k < 3; ++k) {
        v[k] = b.vertices[i + k];
        // Undoes the layout scale and turns y over: with height 30 and scale 2, a local y of 60
        // gives r.y + 30 - 30, the top edge.
        Vector2 p = GUI::matrix.Apply({r.x + v[k].x / scale, r.y + r.height - v[k].y / scale});
        v[k].x = p.x, v[k].y = ScreenH() - p.y;
      }
      Gui().mesh.Triangle(b.texture, v[0], v[1], v[2]);
    }
}

// Drawn over the canvases.
struct Registrar {
  Registrar() {
    Renderer::AddOverlay(10, [](Renderer& r) {
      GuiFrame& g = Gui();
      DrawUiMesh(r, g.mesh);
    });
  }
};
// Its constructor adds the overlay during static initialisation, so no other code has to.
const Registrar registrar;

}  // namespace

void GUI::Label(const Rect& r, const std::string& text, const GUIStyle& style) { GuiText(r, text, style); }

void GUI::Box(const Rect& r, const std::string& text, const GUIStyle& style) {
  Color b = style.background;
  GuiQuad(Texture2D::White().get(), r, {0, 0}, {1, 1},
          {b.r * color.r, b.g * color.g, b.b * color.b, b.a * color.a});
  GuiText(r, text, style);
}

bool GUI::Button(const Rect& r, const std::string& text, const GUIStyle& style) {
  bool clicked = false, held = false;
  // Presses are in screen space; the rectangle is in GUI space, so undo the matrix first.
  const Matrix& m = matrix;
  float det = m.a * m.d - m.b * m.c;
  auto toGui = [&](Vector2 p) {
    Vector2 q{p.x - m.tx, p.y - m.ty};
    // Inverse of Matrix::Apply. With a = d = 2 and no offset, det is 4 and pixel 100 maps back to
    // 2 * 100 / 4 = 50. A zero determinant has no inverse, so only the offset is undone.
    return det == 0 ? q : Vector2{(m.d * q.x - m.c * q.y) / det, (-m.b * q.x + m.a * q.y) / det};
  };
  for (auto& p : EventSystem::presses()) {
    if (p.used || !r.Contains(toGui(p.down))) continue;
    if (!p.released) {
      held = true;
    } else if (r.Contains(toGui(p.up))) {
      // Marking the press stops a button called later, overlapping this one, from counting the
      // same click.
      p.used = true;
      clicked = true;
    }
  }
  GUIStyle s = style;
  if (held)
    s.background = {s.background.r * 0.7f, s.background.g * 0.7f, s.background.b * 0.7f, s.background.a};
  Box(r, text, s);
  return clicked;
}

void GUI::DrawTexture(const Rect& r, const Texture2D* texture) {
  GuiQuad(texture ? texture : Texture2D::White().get(), r, {0, 0}, {1, 1}, color);
}

const UiMesh& GUI::drawn() { return Gui().mesh; }

void GUI::Reset() {
  Gui().mesh.Clear();
  matrix = {1, 0, 0, 1, 0, 0};
  color = Color::white();
  skin = {};
}

void GUIUtility::RotateAroundPivot(float degrees, Vector2 pivot) {
  // GUI y points down, so a positive angle turns clockwise on screen.
  float rad = degrees * Mathf::Deg2Rad, cs = std::cos(rad), sn = std::sin(rad);
  GUI::Matrix toPivot{1, 0, 0, 1, pivot.x, pivot.y}, rot{cs, sn, -sn, cs, 0, 0},
      back{1, 0, 0, 1, -pivot.x, -pivot.y};
  // Multiplying on the left applies the turn after the existing matrix, so the pivot is in that
  // matrix's output space, not in the coordinates passed to it.
  GUI::matrix = toPivot * rot * back * GUI::matrix;
}

void GUIUtility::ScaleAroundPivot(Vector2 scale, Vector2 pivot) {
  GUI::Matrix toPivot{1, 0, 0, 1, pivot.x, pivot.y}, s{scale.x, 0, 0, scale.y, 0, 0},
      back{1, 0, 0, 1, -pivot.x, -pivot.y};
  // Scaling by 2 around x = 100 takes a point at 110 to 10, then 20, then 120, while the pivot
  // itself stays put.
  GUI::matrix = toPivot * s * back * GUI::matrix;
}

}  // namespace engine
