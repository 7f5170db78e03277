#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Gpu.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiElements.h"

namespace engine {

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
        if (!current.empty() && font->Measure(candidate) > r.width) {
          lines.push_back(current);
          current = word;
        } else {
          current = candidate;
        }
        if (sp == std::string::npos) break;
        p = sp + 1;
      }
      lines.push_back(current);
    } else {
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  int a = static_cast<int>(align);
  int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float lineHeight = font->lineHeight() * lineSpacing;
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
  float a0 = starts[origin & 3], sweep = 360 * amount * (clockwise ? 1 : -1);
  auto at = [&](float deg) {
    float rad = deg * Mathf::Deg2Rad;
    Vector2 d{std::sin(rad), std::cos(rad)};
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
  for (int turn = -1; turn <= 1; ++turn)
    for (float k : corners) {
      float a = k + 360 * turn;
      if (a > lo && a < hi) angles.push_back(a);
    }
  angles.push_back(a0 + sweep);
  std::sort(angles.begin(), angles.end());
  UiVertex centre{c.x, c.y, 0.5f, 0.5f, color.r, color.g, color.b, color.a};
  for (size_t i = 0; i + 1 < angles.size(); ++i) mesh.Triangle(t, centre, at(angles[i]), at(angles[i + 1]));
}

namespace {

const Texture2D* TextureOf(const std::shared_ptr<Texture2D>& t) {
  return t ? t.get() : Texture2D::White().get();
}

void DrawImage(UiMesh& mesh, Image& image, const ScreenRect& r, Color color) {
  if (!image.texture && !image.sprite.path.empty())
    image.texture = Texture2D::Load(ContentRootPath() + "/" + image.sprite.path);
  const Texture2D* t = TextureOf(image.texture);
  if (image.type == Image::Type::Simple) {
    mesh.Quad(t, r, {0, 0}, {1, 1}, color);
    return;
  }
  float f = Mathf::Clamp01(image.fillAmount);
  switch (image.fillMethod) {
    case Image::FillMethod::Horizontal: {
      bool fromRight = image.fillOrigin == 1;
      ScreenRect part{fromRight ? r.x + r.width * (1 - f) : r.x, r.y, r.width * f, r.height};
      mesh.Quad(t, part, {fromRight ? 1 - f : 0, 0}, {fromRight ? 1 : f, 1}, color);
      break;
    }
    case Image::FillMethod::Vertical: {
      bool fromTop = image.fillOrigin == 1;
      ScreenRect part{r.x, fromTop ? r.y + r.height * (1 - f) : r.y, r.width, r.height * f};
      mesh.Quad(t, part, {0, fromTop ? 1 - f : 0}, {1, fromTop ? 1 : f}, color);
      break;
    }
    case Image::FillMethod::Radial360:
      RadialFill(mesh, t, r, f, image.fillOrigin, image.fillClockwise, color);
      break;
  }
}

void DrawElement(UiMesh& mesh, const UiElement& e, bool shadowPass, Vector2 offset, Color shadowColor) {
  ScreenRect r = e.layout.rect;
  r.x += offset.x, r.y += offset.y;
  auto tint = [&](Color c) {
    return shadowPass ? Color(shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * c.a) : c;
  };
  if (Image* image = e.object->GetComponent<Image>(); image && image->enabled())
    DrawImage(mesh, *image, r, tint(image->color));
  if (RawImage* raw = e.object->GetComponent<RawImage>(); raw && raw->enabled()) {
    if (!raw->texture && !raw->textureAsset.path.empty())
      raw->texture = Texture2D::Load(ContentRootPath() + "/" + raw->textureAsset.path);
    mesh.Quad(TextureOf(raw->texture), r, raw->uvOffset, raw->uvOffset + raw->uvSize, tint(raw->color));
  }
  if (Text* text = e.object->GetComponent<Text>(); text && text->enabled()) {
    int px = static_cast<int>(std::lround(text->fontSize * std::fabs(e.layout.scale.y)));
    // A menu scaled to nothing (the pause menu while driving) shows no text, not a speck of it.
    if (px > 0 && r.width > 0 && r.height > 0)
      mesh.TextIn(r, text->text, px, text->fontStyle, text->alignment, tint(text->color), text->wrap,
                  text->lineSpacing);
  }
}

// --- GL side

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 frag;
uniform sampler2D uTex;
void main() { frag = texture(uTex, vUv) * vColor; }
)";

struct UiGpu {
  uint64_t generation = 0;
  unsigned program = 0, vao = 0, vbo = 0;
  int screen = -1, tex = -1;
  void Ensure() {
    if (generation == gpu::Generation()) return;
    generation = gpu::Generation();
    program = gpu::BuildProgram("ui", kUiVertex, kUiFragment);
    screen = glGetUniformLocation(program, "uScreen");
    tex = glGetUniformLocation(program, "uTex");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const int sizes[3] = {2, 2, 4};
    size_t offset = 0;
    for (int a = 0; a < 3; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            reinterpret_cast<void*>(offset));
      offset += sizes[a] * sizeof(float);
    }
  }
};

void Submit(Renderer& renderer, const UiMesh& mesh) {
  static UiGpu g;
  g.Ensure();
  glUseProgram(g.program);
  glUniform2f(g.screen, static_cast<float>(renderer.width()), static_cast<float>(renderer.height()));
  glUniform1i(g.tex, 0);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // The layout works in the device's screen size; the target may differ (a window being resized).
  float sx = renderer.width() / std::max(1.0f, static_cast<float>(Screen::width()));
  float sy = renderer.height() / std::max(1.0f, static_cast<float>(Screen::height()));
  for (const UiBatch& b : mesh.batches) {
    if (b.vertices.empty()) continue;
    if (b.clip.width > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<int>(b.clip.x * sx), static_cast<int>(b.clip.y * sy),
                static_cast<int>(std::ceil(b.clip.width * sx)),
                static_cast<int>(std::ceil(b.clip.height * sy)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    std::vector<UiVertex> v = b.vertices;
    if (sx != 1 || sy != 1)
      for (auto& p : v) p.x *= sx, p.y *= sy;
    b.texture->Bind(0);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(UiVertex), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(v.size()));
    renderer.CountDrawCall(static_cast<int>(v.size() / 3));
  }
  glDisable(GL_SCISSOR_TEST);
}

// --- the immediate-mode pass

struct GuiFrame {
  int64_t frame = -1;
  UiMesh mesh;
};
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
        Vector2 p = GUI::matrix.Apply({r.x + v[k].x / scale, r.y + r.height - v[k].y / scale});
        v[k].x = p.x, v[k].y = ScreenH() - p.y;
      }
      Gui().mesh.Triangle(b.texture, v[0], v[1], v[2]);
    }
}

struct Registrar {
  Registrar() {
    Renderer::AddOverlay(0, [](Renderer& r) {
      UiMesh mesh;
      std::vector<UiElement> elements = CollectUiElements();
      for (const UiElement& e : elements) {
        mesh.SetClip(e.clip);
        if (Shadow* s = e.object->GetComponent<Shadow>(); s && s->enabled())
          DrawElement(mesh, e, true,
                      {s->effectDistance.x * e.layout.scale.x, s->effectDistance.y * e.layout.scale.y},
                      s->effectColor);
        DrawElement(mesh, e, false, {}, {});
      }
      Submit(r, mesh);
    });
    Renderer::AddOverlay(10, [](Renderer& r) {
      GuiFrame& g = Gui();
      Submit(r, g.mesh);
    });
  }
};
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
    return det == 0 ? q : Vector2{(m.d * q.x - m.c * q.y) / det, (-m.b * q.x + m.a * q.y) / det};
  };
  for (auto& p : EventSystem::presses()) {
    if (p.used || !r.Contains(toGui(p.down))) continue;
    if (!p.released) {
      held = true;
    } else if (r.Contains(toGui(p.up))) {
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
  GUI::matrix = toPivot * rot * back * GUI::matrix;
}

void GUIUtility::ScaleAroundPivot(Vector2 scale, Vector2 pivot) {
  GUI::Matrix toPivot{1, 0, 0, 1, pivot.x, pivot.y}, s{scale.x, 0, 0, scale.y, 0, 0},
      back{1, 0, 0, 1, -pivot.x, -pivot.y};
  GUI::matrix = toPivot * s * back * GUI::matrix;
}

}  // namespace engine
