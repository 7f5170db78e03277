/*
 * Gathers the canvases' elements into a UiMesh and draws it with OpenGL as overlays of the
 * renderer. A static object registers the two overlay passes, each of which calls DrawCanvases.
 * That function turns elements into triangles through AddElement and DrawElement, then hands the
 * mesh to DrawUiMesh. Pictures are loaded when an element is first drawn and kept in its
 * component, while the program and buffers are shared by all meshes and rebuilt when the GPU
 * generation changes.
 */
#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/render/Gpu.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/shaders/Shaders.h"  // generated from engine/ui/shaders/

namespace engine {

namespace {

// Elements without a picture use the white texture, so a batch has something to bind. The batch
// keeps a plain pointer, and the texture must live until the mesh is drawn.
const Texture2D* TextureOf(const std::shared_ptr<Texture2D>& t) {
  return t ? t.get() : Texture2D::White().get();
}

// Filling crops the picture and does not squeeze it: a horizontal fill of 0.25 from the right
// covers the last quarter of the rectangle and shows u from 0.75 to 1. A Simple image ignores the
// fill settings.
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

// Draws the same shapes for the shadow and for the element itself, with text last so that it lies
// over the pictures.
void DrawElement(UiMesh& mesh, const UiElement& e, bool shadowPass, Vector2 offset, Color shadowColor) {
  ScreenRect r = e.layout.rect;
  r.x += offset.x, r.y += offset.y;
  auto tint = [&](Color c) {
    // The shadow fades with its element: alpha 0.5 on an element of alpha 0.5 gives 0.25.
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
    // Glyphs are made at their final pixel size: font size 14 at scale 1.5 asks for 21 pixels.
    int px = static_cast<int>(std::lround(text->fontSize * std::fabs(e.layout.scale.y)));
    // A menu scaled to nothing (the pause menu while driving) shows no text, not a speck of it.
    if (px > 0 && r.width > 0 && r.height > 0)
      mesh.TextIn(r, text->text, px, text->fontStyle, text->alignment, tint(text->color), text->wrap,
                  text->lineSpacing);
  }
}

struct UiGpu {
  uint64_t generation = 0;
  unsigned program = 0, vao = 0, vbo = 0;
  int screen = -1, tex = -1;
  void Ensure() {
    // Names from an earlier generation are of no use in the new one, so everything below is made
    // again.
    if (generation == gpu::Generation()) return;
    generation = gpu::Generation();
    program = gpu::BuildProgram("ui", shaders::kUiVert, shaders::kUiFrag);
    screen = glGetUniformLocation(program, "uScreen");
    tex = glGetUniformLocation(program, "uTex");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Position, texture coordinate and colour, in UiVertex's field order: byte offsets 0, 8 and
    // 16. Changing that struct means changing this table and the shader's inputs.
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

}  // namespace

void DrawUiMesh(Renderer& renderer, const UiMesh& mesh) {
  static UiGpu g;
  g.Ensure();
  glUseProgram(g.program);
  glUniform2f(g.screen, static_cast<float>(renderer.width()), static_cast<float>(renderer.height()));
  glUniform1i(g.tex, 0);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // The layout works in the device's screen size; the target may differ (a window being resized).
  float sx = renderer.width() / std::max(1.0f, static_cast<float>(Screen::width()));
  // A layout 600 high on a target 1200 high gives 2. The lower bound of 1 avoids dividing by zero
  // when the screen has no size.
  float sy = renderer.height() / std::max(1.0f, static_cast<float>(Screen::height()));
  for (const UiBatch& b : mesh.batches) {
    if (b.vertices.empty()) continue;
    if (b.clip.width > 0) {
      glEnable(GL_SCISSOR_TEST);
      // Scissor rectangles are in target pixels from the bottom left, as the layout is, so they
      // need the stretch but no flip.
      glScissor(static_cast<int>(b.clip.x * sx), static_cast<int>(b.clip.y * sy),
                static_cast<int>(std::ceil(b.clip.width * sx)),
                static_cast<int>(std::ceil(b.clip.height * sy)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The mesh is const and may be drawn again, so the stretch is applied to a copy.
    std::vector<UiVertex> v = b.vertices;
    if (sx != 1 || sy != 1)
      for (auto& p : v) p.x *= sx, p.y *= sy;
    b.texture->Bind(0);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(UiVertex), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(v.size()));
    renderer.CountDrawCall(static_cast<int>(v.size() / 3));
  }
  // Later drawing would otherwise be cut to the last batch's clip.
  glDisable(GL_SCISSOR_TEST);
}

namespace {

// The clip comes first because batches take it as triangles are added, and the shadow comes before
// the element so that it lies beneath. The shadow's distance is in layout units, hence the scale.
void AddElement(UiMesh& mesh, const UiElement& e) {
  mesh.SetClip(e.clip);
  if (Shadow* s = e.object->GetComponent<Shadow>(); s && s->enabled())
    DrawElement(mesh, e, true,
                {s->effectDistance.x * e.layout.scale.x, s->effectDistance.y * e.layout.scale.y},
                s->effectColor);
  DrawElement(mesh, e, false, {}, {});
}

void DrawCanvases(Renderer& r, bool overImmediateMode) {
  std::vector<UiElement> elements = CollectUiElements();
  // While warming, one pass takes the elements of both, each in its own mesh; WarmPiece decides
  // which are drawn this time.
  if (r.warming()) {
    if (overImmediateMode) return;  // warmed with the others
    // A first draw reads and uploads an element's pictures and bakes its fonts: each element is a
    // piece of its own, drawn alone, so no held frame does a whole canvas's.
    for (const UiElement& e : elements) {
      if (!r.WarmPiece()) continue;
      UiMesh mesh;
      AddElement(mesh, e);
      DrawUiMesh(r, mesh);
    }
    return;
  }
  // Outside warming, one mesh takes all the pass's elements, so neighbours with the same texture
  // and clip share a draw call.
  UiMesh mesh;
  for (const UiElement& e : elements)
    if (e.overImmediateMode == overImmediateMode) AddElement(mesh, e);
  DrawUiMesh(r, mesh);
}

// The game's canvases draw first among the overlays, under the immediate-mode pass (order 10); the
// canvases over it (the ad layer's windows) after it.
struct Registrar {
  Registrar() {
    Renderer::AddOverlay(
        0, [](Renderer& r) { DrawCanvases(r, false); }, true);
    Renderer::AddOverlay(
        15, [](Renderer& r) { DrawCanvases(r, true); }, true);
  }
};
// Constructed during static initialisation, so linking this file in is enough to add the overlays.
const Registrar registrar;

}  // namespace

}  // namespace engine
