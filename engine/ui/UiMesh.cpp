/*
 * Builds the triangle lists that the user interface is drawn from. Quad, TextIn and RadialFill
 * reduce their shapes to Triangle calls, and Batch picks the list that each triangle joins by
 * texture and current clip. Triangles stay in the order they were added, so callers add what lies
 * behind first and set the clip before adding.
 */
#include "engine/ui/UiMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Only the last batch is compared, because joining an earlier one would change what covers what:
// textures A, B, A make three batches. The reference holds only until another batch is added.
UiBatch& UiMesh::Batch(const Texture2D* t) {
  if (batches.empty() || batches.back().texture != t || batches.back().clip.x != clip_.x ||
      batches.back().clip.y != clip_.y || batches.back().clip.width != clip_.width ||
      batches.back().clip.height != clip_.height)
    batches.push_back({t, {}, clip_});
  return batches.back();
}

void UiMesh::Triangle(const Texture2D* t, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  auto& v = Batch(t).vertices;
  v.insert(v.end(), {a, b, c});
}

// The corner at r.x, r.y takes uv0 and the opposite one uv1; both triangles share the diagonal
// between them.
void UiMesh::Quad(const Texture2D* t, const ScreenRect& r, Vector2 uv0, Vector2 uv1, Color c) {
  UiVertex a{r.x, r.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
  UiVertex b{r.x, r.y + r.height, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
  UiVertex d{r.x + r.width, r.y + r.height, uv1.x, uv1.y, c.r, c.g, c.b, c.a};
  UiVertex e{r.x + r.width, r.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
  Triangle(t, a, b, d);
  Triangle(t, a, d, e);
}

void UiMesh::TextIn(const ScreenRect& r, const std::string& text, int pixelSize, FontStyle style,
                    TextAnchor align, Color color, bool wrap, float lineSpacing) {
  Font* font = Font::Get(style, pixelSize);
  if (!font || text.empty()) return;
  // Lines: explicit breaks, then word wrapping inside the rectangle's width.
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (wrap && r.width > 0) {
      std::string current;
      size_t p = 0;
      while (p <= line.size()) {
        size_t sp = line.find(' ', p);
        std::string word = line.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
        std::string candidate = current.empty() ? word : current + " " + word;
        // A line is closed only when it already holds something, so a single word wider than the
        // rectangle stays whole and sticks out.
        if (!current.empty() && font->Measure(candidate) > r.width) {
          lines.push_back(current);
          current = word;
        } else {
          current = candidate;
        }
        if (sp == std::string::npos) break;
        p = sp + 1;
      }
      // Also runs for an empty line, which keeps blank lines in wrapped text.
      lines.push_back(current);
    } else {
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // Relies on TextAnchor's order, three columns to a row: MiddleRight is 5, giving column 2 and
  // row 1.
  int a = static_cast<int>(align);
  int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float lineHeight = font->lineHeight() * lineSpacing;
  // Full height from the first line's ascent to the last line's descent: ascent 12, descent -4,
  // line height 20 and three lines give 16 + 40 = 56.
  float block = font->ascent() - font->descent() + lineHeight * (lines.size() - 1);
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height / 2 + block / 2 : r.y + block;
  const Texture2D* atlas = font->atlas().get();
  float baseline = std::round(top - font->ascent());
  for (const std::string& line : lines) {
    float w = font->Measure(line);
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
    x = std::round(x);
    for (uint32_t cp : DecodeUtf8(line)) {
      const Font::Glyph* g = font->Find(cp);
      if (!g) continue;
      // A glyph without width, such as a space, adds no quad but still advances the pen.
      if (g->x1 > g->x0)
        Quad(atlas, {x + g->x0, baseline + g->y0, g->x1 - g->x0, g->y1 - g->y0}, {g->u0, g->v0},
             {g->u1, g->v1}, color);
      x += g->advance;
    }
    baseline -= std::round(lineHeight);
  }
}

void RadialFill(UiMesh& mesh, const Texture2D* t, const ScreenRect& r, float amount, int origin,
                bool clockwise, Color color) {
  amount = Mathf::Clamp01(amount);
  if (amount <= 0) return;
  Vector2 c{r.x + r.width / 2, r.y + r.height / 2};
  float hw = r.width / 2, hh = r.height / 2;
  // Angles run clockwise from straight up; origins bottom, right, top, left.
  const float starts[4] = {180, 90, 0, 270};
  // The mask keeps the index within the table, so an origin of 5 acts as 1.
  float a0 = starts[origin & 3], sweep = 360 * amount * (clockwise ? 1 : -1);
  auto at = [&](float deg) {
    float rad = deg * Mathf::Deg2Rad;
    Vector2 d{std::sin(rad), std::cos(rad)};
    // Stretches the direction until it meets the nearer edge. With half sizes 100 and 50, 45
    // degrees ends on the top edge, 50 right of the centre.
    float k = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f,
                       std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f);
    Vector2 p = c + d * k;
    UiVertex v{p.x, p.y, (p.x - r.x) / r.width, (p.y - r.y) / r.height, color.r, color.g, color.b, color.a};
    return v;
  };
  // The corners lie between straight edges: fan vertices at each corner crossed, and at both ends.
  float cornerAngle = std::atan2(hw, hh) * Mathf::Rad2Deg;
  const float corners[4] = {cornerAngle, 180 - cornerAngle, 180 + cornerAngle, 360 - cornerAngle};
  std::vector<float> angles = {a0};
  float lo = std::min(a0, a0 + sweep), hi = std::max(a0, a0 + sweep);
  // A sweep can pass below 0 or above 360 degrees, so corners are tried a turn either way: a
  // square swept clockwise from 270 to 450 crosses 315 and 405.
  for (int turn = -1; turn <= 1; ++turn)
    for (float k : corners) {
      float a = k + 360 * turn;
      if (a > lo && a < hi) angles.push_back(a);
    }
  angles.push_back(a0 + sweep);
  // Sorting also puts a counter-clockwise sweep in rising order, so neighbouring angles bound one
  // slice.
  std::sort(angles.begin(), angles.end());
  UiVertex centre{c.x, c.y, 0.5f, 0.5f, color.r, color.g, color.b, color.a};
  for (size_t i = 0; i + 1 < angles.size(); ++i) mesh.Triangle(t, centre, at(angles[i]), at(angles[i + 1]));
}

}  // namespace engine
