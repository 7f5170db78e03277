/*
 * Draws the scene with OpenGL into an offscreen framebuffer, paints overlays on it and, when
 * asked, copies the result to the screen. Render takes the cameras in depth order; for each, the
 * shadow map comes first, then the water targets, then the main view, as later passes sample
 * earlier ones. Sky, meshes, terrain, water and effects read one View record, and UseMaterial
 * resets the per-draw state that they change. WarmUp sends the same path through in budgeted
 * pieces without presenting, while HeldFrame can go on showing the last finished picture.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <malloc.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Terrain.h"
#include "engine/render/Water.h"
#include "engine/render/shaders/Shaders.h"  // generated from engine/render/shaders/

namespace engine {

// Set by the constructor and again by each enabled Render, so with several renderers it points to
// the one used last.
Renderer* Renderer::current_ = nullptr;

namespace {

// An overlay with inPieces set is called in every warm-up pass and has to ask WarmPiece for its
// own parts; any other overlay counts as one piece.
struct OverlayEntry {
  Renderer::Overlay draw;
  bool inPieces;
};
// A static inside the function exists as soon as it is first asked for, so overlays can be added
// before there is a renderer. Entries of equal order keep the order in which they were added.
std::multimap<int, OverlayEntry>& Overlays() {
  static std::multimap<int, OverlayEntry> overlays;
  return overlays;
}

// A bounding sphere in world space, the shape used for all culling here.
struct Sphere {
  Vector3 centre;
  float radius;
};

// Planes of the view frustum from a view-projection matrix, inward facing (Gribb and Hartmann).
struct Frustum {
  float p[6][4];
  explicit Frustum(const Matrix4x4& m) {
    // Matrices are stored by column, so the row index comes second.
    auto row = [&](int r, int c) { return m.m[c][r]; };
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 2; ++s) {
        float sign = s ? -1.0f : 1.0f;
        float* q = p[i * 2 + s];
        for (int c = 0; c < 4; ++c) q[c] = row(3, c) + sign * row(i, c);
        // Unit-length normals make the plane value a distance in world units, which Sees can
        // compare with a radius.
        float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        for (int c = 0; c < 4; ++c) q[c] /= len;
      }
  }
  // Rejects a sphere when it lies wholly behind one plane. A sphere just outside a corner can
  // still pass, which costs a draw but never loses a visible object.
  bool Sees(const Sphere& s) const {
    for (auto& q : p)
      if (q[0] * s.centre.x + q[1] * s.centre.y + q[2] * s.centre.z + q[3] < -s.radius) return false;
    return true;
  }
};

}  // namespace

// Uniform locations, looked up once in the constructor. A name the linked program does not use
// gives -1, which glUniform calls ignore. Names starting with depth belong to the shadow program
// and those starting with sky to the sky program; the rest belong to the mesh program.
struct Renderer::Uniforms {
  int viewProj, tex, color, texST, kind, lightDir, lightColor, ambient, camPos, fogMode, fogColor, fog, blend,
      blendColor, time;
  int lightViewProj, clipPlane, terrain, splat, layers, layerColor, layerTile, specular, shadows, shadowMap,
      shadowTexel, waterMode, reflection, refraction, screen, reflectStrength;
  int surface, alphaMode, alphaCutoff, doubleSided;
  int depthViewProj, depthClip, depthTex, depthSurface, depthCutoff;
  int skyRight, skyUp, skyForward, skyTan, skyTop, skyHorizon, skyGround, skySunDir, skySunColor;
};

// Where a pass looks from and what it draws.
struct Renderer::View {
  Matrix4x4 viewProj;
  Vector3 position, right, up, forward;
  // Tangents of half the horizontal and vertical view angles, from which the sky shader gets its
  // view rays.
  float tanX = 1, tanY = 1;
  // -1 has all bits set, so every layer is drawn.
  int cullingMask = -1;
  float drawDistance = 1000;
  float clip[4] = {0, 0, 0, 1};  // keeps points where dot(clip, (p, 1)) >= 0
  bool mirrored = false;         // a planar reflection: front faces wind the other way
};

namespace {
// Texture units of the mesh program's samplers; each sampler type needs its own unit.
enum Unit {
  // The four terrain layers take units 2 to 5 from kLayerUnit on, which is why the shadow map
  // starts at 6.
  kTexUnit = 0,
  kSplatUnit = 1,
  kLayerUnit = 2,
  kShadowUnit = 6,
  kReflectionUnit = 7,
  kRefractionUnit = 8
};

// Gives the first directional light in registry order, or null; the shading and the shadow map
// both use this one, so they agree.
Light* DirectionalLight() {
  for (Light* l : Registry<Light>::items())
    if (l->type == Light::LightType::Directional) return l;
  return nullptr;
}

// The length of the longest axis column. A scale of (1, 3, 2) gives 3, so a bounding sphere grown
// by it still encloses the mesh, if loosely.
float MaxScale(const Matrix4x4& m) {
  float scale = 0;
  for (int c = 0; c < 3; ++c)
    scale = std::max(scale, std::sqrt(m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]));
  return scale;
}

// Adds 20 floats, 16 for the matrix by column and 4 for the tint. DrawInstances counts instances
// and sets its stride by the same 20.
void AppendInstance(std::vector<float>& out, const Matrix4x4& m, Color tint = Color::white()) {
  out.insert(out.end(), &m.m[0][0], &m.m[0][0] + 16);
  out.insert(out.end(), {tint.r, tint.g, tint.b, tint.a});
}

// A soft round sprite for particles.
std::shared_ptr<Texture2D> MakeParticleTexture() {
  constexpr int n = 32;
  auto t = std::make_shared<Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres map to the range -1 to 1, the first one of 32 to about -0.97. Doubling the
      // falloff below keeps the sprite opaque out to half its radius, after which it fades to
      // nothing at the rim.
      float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
      float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      uint8_t* p = &t->pixels()[(size_t(y) * n + x) * 4];
      p[0] = p[1] = p[2] = 255, p[3] = static_cast<uint8_t>(std::lround(std::min(1.0f, a * 2.0f) * 255));
    }
  t->repeat = false;
  return t;
}
}  // namespace

Renderer::Renderer(int width, int height) {
  // The GL stack frees about a frame's worth of memory at the top of the heap every frame; handed back to
  // the kernel each time, it was faulted in again the next frame (most of the main thread's time at
  // quality 3 went to the kernel). Keep up to this much free before returning any.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  program_ = gpu::BuildProgram("mesh", shaders::kMeshVert, shaders::kMeshFrag);
  // A full-screen triangle; each pixel's view ray picks a colour from ground, horizon and zenith, with
  // a sun disc towards the light.
  skyProgram_ = gpu::BuildProgram("sky", shaders::kSkyVert, shaders::kSkyFrag);
  // The vertex shader is the mesh program's, so shadow batches use the same instance layout and go
  // through DrawInstances too.
  depthProgram_ = gpu::BuildProgram("shadow depth", shaders::kMeshVert, shaders::kDepthFrag);
  u_ = new Uniforms;
  auto at = [this](const char* n) { return glGetUniformLocation(program_, n); };
  u_->viewProj = at("uViewProj"), u_->tex = at("uTex"), u_->color = at("uColor"), u_->texST = at("uTexST");
  u_->kind = at("uKind"), u_->lightDir = at("uLightDir"), u_->lightColor = at("uLightColor");
  u_->ambient = at("uAmbient"), u_->camPos = at("uCamPos"), u_->fogMode = at("uFogMode");
  u_->fogColor = at("uFogColor"), u_->fog = at("uFog"), u_->blend = at("uBlend");
  u_->blendColor = at("uBlendColor"), u_->time = at("uTime");
  u_->lightViewProj = at("uLightViewProj"), u_->clipPlane = at("uClipPlane"), u_->terrain = at("uTerrain");
  u_->splat = at("uSplat"), u_->layers = at("uLayers"), u_->layerColor = at("uLayerColor");
  u_->layerTile = at("uLayerTile"), u_->specular = at("uSpecular"), u_->shadows = at("uShadows");
  u_->shadowMap = at("uShadowMap"), u_->shadowTexel = at("uShadowTexel"), u_->waterMode = at("uWaterMode");
  u_->reflection = at("uReflection"), u_->refraction = at("uRefraction"), u_->screen = at("uScreen");
  u_->reflectStrength = at("uReflectStrength");
  u_->surface = at("uSurface"), u_->alphaMode = at("uAlphaMode"), u_->alphaCutoff = at("uAlphaCutoff");
  u_->doubleSided = at("uDoubleSided");
  u_->depthViewProj = glGetUniformLocation(depthProgram_, "uViewProj");
  u_->depthClip = glGetUniformLocation(depthProgram_, "uClipPlane");
  u_->depthTex = glGetUniformLocation(depthProgram_, "uTex");
  u_->depthSurface = glGetUniformLocation(depthProgram_, "uSurface");
  u_->depthCutoff = glGetUniformLocation(depthProgram_, "uAlphaCutoff");
  auto sky = [this](const char* n) { return glGetUniformLocation(skyProgram_, n); };
  u_->skyRight = sky("uRight"), u_->skyUp = sky("uUp"), u_->skyForward = sky("uForward");
  u_->skyTan = sky("uTan"), u_->skyTop = sky("uTop"), u_->skyHorizon = sky("uHorizon");
  u_->skyGround = sky("uGround"), u_->skySunDir = sky("uSunDir"), u_->skySunColor = sky("uSunColor");
  // Sampler units are stored in the program in use, so setting them once here is enough as long as
  // textures are bound to the matching units.
  glUseProgram(program_);
  glUniform1i(u_->tex, kTexUnit);
  glUniform1i(u_->splat, kSplatUnit);
  const int layerUnits[4] = {kLayerUnit, kLayerUnit + 1, kLayerUnit + 2, kLayerUnit + 3};
  glUniform1iv(u_->layers, 4, layerUnits);
  glUniform1i(u_->shadowMap, kShadowUnit);
  glUniform1i(u_->reflection, kReflectionUnit);
  glUniform1i(u_->refraction, kRefractionUnit);
  glUseProgram(depthProgram_);
  glUniform1i(u_->depthTex, kTexUnit);
  glUseProgram(0);
  // The sky triangle has no vertex data, but a core profile still needs a vertex array bound to
  // draw.
  glGenVertexArrays(1, &skyVao_);
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &colour_);
  glGenRenderbuffers(1, &depth_);
  // The shadow map always exists (1 × 1 while shadows are off) so its sampler never reads an empty unit.
  glGenFramebuffers(1, &shadowFbo_);
  glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a lookup returns whether the reference depth passes instead of the stored
  // depth, and linear filtering can soften the result between texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  // This framebuffer has no colour attachment, so drawing to and reading from colour are both
  // turned off.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  // Has to match the 1 × 1 storage made above, since DrawShadowMap allocates again when the wanted
  // size differs from it.
  shadowSize_ = 1;
  effects_ = std::make_unique<Mesh>();
  effects_->name = "effects";
  particleTexture_ = MakeParticleTexture();
  // The main renderbuffers have names but no storage until this call, which also attaches them.
  Resize(width, height);
  current_ = this;
}

Renderer::~Renderer() {
  // Another renderer may have become current since, and its pointer must stay.
  if (current_ == this) current_ = nullptr;
  // Without a context there is nothing left to delete and no GL call may be made; the uniform
  // table is ordinary memory and is freed either way.
  if (gpu::ContextAlive()) {
    glDeleteProgram(program_);
    glDeleteProgram(skyProgram_);
    glDeleteProgram(depthProgram_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowMap_);
    if (heldFbo_) glDeleteFramebuffers(1, &heldFbo_);
    if (heldColour_) glDeleteRenderbuffers(1, &heldColour_);
  }
  delete u_;
}

std::string Renderer::rendererName() const {
  const GLubyte* s = glGetString(GL_RENDERER);
  // glGetString gives null on failure, which a std::string cannot be built from.
  return s ? reinterpret_cast<const char*>(s) : "";
}

// Overlays are shared by all renderers and are not taken out again, so what a callback captures
// has to live as long as frames are drawn. Lower orders are painted first and end up underneath.
void Renderer::AddOverlay(int order, Overlay overlay, bool warmsInPieces) {
  Overlays().emplace(order, OverlayEntry{std::move(overlay), warmsInPieces});
}

void Renderer::Resize(int width, int height) {
  // A window of zero height would otherwise lead to a division by zero in the camera's aspect.
  width_ = std::max(1, width), height_ = std::max(1, height);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("renderer: the framebuffer is incomplete");
}

// Copies the finished frame aside once. The flag stays set until the next real Render, so repeated
// calls during a warm-up cannot replace the good picture with the partial one then in the main
// framebuffer.
void Renderer::KeepImage() {
  if (imageKept_) return;
  imageKept_ = true;
  if (!heldFbo_) {
    glGenFramebuffers(1, &heldFbo_);
    glGenRenderbuffers(1, &heldColour_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, heldColour_);
  // Storage is allocated for each copy taken, so it follows the size the renderer has at that
  // time.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, heldFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, heldColour_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, heldFbo_);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Shows the last finished frame again without drawing the scene, for example between warm-up
// passes. KeepImage does nothing here if a copy has already been taken.
void Renderer::HeldFrame() {
  if (!enabled || !presentToScreen) return;
  KeepImage();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, heldFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Draws as many new pieces as fit the budget and returns true once a pass ends without being cut.
// A false result means another call is needed, which goes on after the pieces already done.
bool Renderer::WarmUp(int budgetUs) {
  if (!enabled) return true;
  // The warm-up draws into the main framebuffer, so its picture has to be saved first.
  if (presentToScreen) KeepImage();
  warming_ = true, warmCut_ = false, warmIndex_ = 0;
  warmDeadline_ = std::chrono::steady_clock::now() + std::chrono::microseconds(budgetUs);
  bool present = presentToScreen;
  // A partly drawn frame must not reach the screen; the caller's setting is put back after the
  // pass.
  presentToScreen = false;
  Render();
  presentToScreen = present;
  warming_ = false;
  if (warmCut_) return false;
  // The count starts again, so a later warm-up goes through all pieces anew.
  warmed_ = 0;
  return true;
}

// Tells whether the piece now reached should be drawn. If earlier passes did 5 pieces, the first 5
// are refused, the sixth is drawn, and so on until the time is up.
bool Renderer::WarmPiece() {
  if (!warming_) return true;
  // Each piece once: those of earlier passes are warm, and this pass ends at its budget.
  if (warmIndex_++ < warmed_ || warmCut_) return false;
  ++warmed_;
  // The clock is read after a piece has been granted, so even a budget of zero lets one piece
  // through per pass and the warm-up moves forward.
  warmCut_ = std::chrono::steady_clock::now() > warmDeadline_;
  return true;
}

void Renderer::Render() {
  if (!enabled) return;
  // A real frame makes the kept copy out of date, while a warm-up frame must leave it in place.
  if (!warming_) imageKept_ = false;
  current_ = this;
  stats_ = {};
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  // glClear leaves depth alone while depth writes are off, so they are turned on first.
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The list is copied so that sorting does not change the registry's own order.
  std::vector<Camera*> cameras = Registry<Camera>::items();
  // Cameras of lower depth are drawn first and higher ones over them; a stable sort keeps equal
  // depths in registry order.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (Camera* c : cameras) DrawCamera(*c);

  // Overlays are painted over one another by order alone, without depth or face culling.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends by source alpha, while alpha itself adds up as coverage; using source alpha for
  // both would multiply it by itself.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto& [order, overlay] : Overlays())
    if (overlay.inPieces || WarmPiece()) overlay.draw(*this);
  glDisable(GL_BLEND);
  glBindVertexArray(0);

  // The main framebuffer is bound again afterwards, so later GL work does not land on the screen
  // by accident.
  if (presentToScreen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
}

void Renderer::DrawSky(const View& v) {
  if (SkipPiece()) return;
  glUseProgram(skyProgram_);
  glUniform3f(u_->skyRight, v.right.x, v.right.y, v.right.z);
  glUniform3f(u_->skyUp, v.up.x, v.up.y, v.up.z);
  glUniform3f(u_->skyForward, v.forward.x, v.forward.y, v.forward.z);
  glUniform2f(u_->skyTan, v.tanX, v.tanY);
  auto col = [](int loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); };
  col(u_->skyTop, RenderSettings::skyTopColor);
  col(u_->skyHorizon, RenderSettings::skyHorizonColor);
  col(u_->skyGround, RenderSettings::groundColor);
  Light* light = Registry<Light>::items().empty() ? nullptr : Registry<Light>::items().front();
  // A light's forward is the way its rays travel, so the sun stands in the opposite direction.
  Vector3 sun = light ? -light->transform()->forward() : Vector3(0, 1, 0);
  Color sc = light ? light->color : Color::black();
  float k = light ? light->intensity : 0.0f;
  glUniform3f(u_->skySunDir, sun.x, sun.y, sun.z);
  glUniform3f(u_->skySunColor, sc.r * k, sc.g * k, sc.b * k);
  // The sky neither tests nor writes depth, so it has to be drawn before the scene, which then
  // covers it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CLIP_DISTANCE0);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  CountDrawCall(1);
  glDepthMask(GL_TRUE);
}

// Sets the program's state for one material. It has to come before UseSurface and before the
// terrain and water settings, as it resets what those change.
void Renderer::UseMaterial(const Material& m, double time) {
  (m.mainTexture ? m.mainTexture : Texture2D::White())->Bind(kTexUnit);
  glUniform4f(u_->color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform4f(u_->texST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
              m.mainTextureOffset.y);
  glUniform1i(u_->kind, static_cast<int>(m.shader));
  glUniform1f(u_->blend, m.GetFloat("_Blend"));
  Color mud = m.GetColor("_BlendColor", Color(0.24f, 0.17f, 0.1f));
  glUniform3f(u_->blendColor, mud.r, mud.g, mud.b);
  glUniform1f(u_->time, static_cast<float>(time));
  glUniform1f(u_->specular, m.GetFloat("_Specular"));
  // The values down to doubleSided are neutral ones, so a terrain, water or glTF part drawn before
  // leaves nothing behind for this draw.
  glUniform1i(u_->terrain, 0);
  glUniform1i(u_->waterMode, 0);
  glUniform4f(u_->surface, 1, 1, 1, 1);
  glUniform1i(u_->alphaMode, 0);
  glUniform1i(u_->doubleSided, 0);
  bool blended = m.transparent();
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  // Blended surfaces still test depth but do not write it, so they cannot hide what is drawn after
  // them.
  glDepthMask(blended ? GL_FALSE : GL_TRUE);
  // Line strips may turn either side to the camera, so culling would drop some of them.
  if (m.shader == ShaderKind::Particles)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
}

// Lays a glTF part's surface over the material already set. Without a base texture of its own, the
// part keeps the one that UseMaterial bound.
void Renderer::UseSurface(const Material& m, const Surface& s) {
  if (s.baseColorTexture) s.baseColorTexture->Bind(kTexUnit);
  glUniform4f(u_->surface, s.baseColor.r, s.baseColor.g, s.baseColor.b, s.baseColor.a);
  // 1 stands for opaque and 2 for masked; a blended part gets 0, the value UseMaterial also sets
  // for meshes without parts.
  glUniform1i(u_->alphaMode, s.alphaMode == AlphaMode::Opaque ? 1 : s.alphaMode == AlphaMode::Mask ? 2 : 0);
  glUniform1f(u_->alphaCutoff, s.alphaCutoff);
  glUniform1i(u_->doubleSided, s.doubleSided ? 1 : 0);
  // A transparent material already has blending on and depth writes off.
  if (s.alphaMode == AlphaMode::Blend && !m.transparent()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  }
  if (s.doubleSided) glDisable(GL_CULL_FACE);
}

// Draws one mesh, or one part of it, once per 20 floats in instances. The caller has to have set
// the program and its uniforms already.
void Renderer::DrawInstances(const Mesh& mesh, const std::vector<float>& instances, const MeshPart* part) {
  int count = static_cast<int>(instances.size() / 20);
  if (!count) return;
  int indices = mesh.Bind();
  size_t first = 0;
  if (part) {
    // A part reaching past the triangles (an edited mesh) draws what remains of it.
    first = std::min<size_t>(part->firstIndex, size_t(indices));
    // With 300 indices, a part that starts at 240 and asks for 90 draws the last 60.
    indices = static_cast<int>(std::min<size_t>(part->indexCount, size_t(indices) - first));
    if (!indices) return;
  }
  // The mesh has to be bound before this and the pointers set after it, because
  // glVertexAttribPointer stores into the bound vertex array the buffer that is bound at that
  // moment.
  size_t at = gpu::StreamInstances(instances.data(), instances.size() * sizeof(float));
  // The mesh's vertex array reads this batch where it landed: a model matrix (4 columns) and a colour.
  for (int col = 0; col < 5; ++col)
    glVertexAttribPointer(4 + col, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                          reinterpret_cast<void*>(at + col * 4 * sizeof(float)));
  // The start is given as a byte offset into the index buffer, hence the factor of four bytes per
  // index.
  glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(first * sizeof(uint32_t)), count);
  CountDrawCall(indices / 3 * count);
}

// Draws all passes of one camera. The shadow map and water targets change the framebuffer and
// viewport, so both are set again before the main view.
void Renderer::DrawCamera(Camera& camera) {
  float aspect = static_cast<float>(width_) / height_;
  const Transform* t = camera.transform();
  View v;
  v.viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
  v.position = t->position(), v.right = t->right(), v.up = t->up(), v.forward = t->forward();
  // At 60 degrees and 16:9 these are about 0.58 upwards and 1.03 sideways.
  v.tanY = std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f), v.tanX = v.tanY * aspect;
  v.cullingMask = camera.cullingMask;
  // The projection keeps its full far plane, and just the culling distance shrinks: a far plane of
  // 1000 gives 550 at quality level 1.
  v.drawDistance = camera.farClipPlane * RenderQuality::drawDistance();

  Light* light = DirectionalLight();
  // Set before the water passes, so that reflected and refracted scenes receive the same shadows
  // as the main view.
  shadowsOn_ = RenderQuality::shadows() && light && light->shadows && light->intensity > 0;
  // Passes are no pieces: their draws are, and a piece never holds others, so each warm-up pass meets
  // the pieces in the same order and counts those of earlier passes right.
  if (shadowsOn_) DrawShadowMap(v, *light);
  DrawWaterTargets(v);

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  // The shader gets this size as uScreen, and the water passes leave their own size in it.
  viewportWidth_ = width_, viewportHeight_ = height_;
  switch (camera.clearFlags) {
    case Camera::ClearFlags::Skybox:
      // The sky fills the whole picture, so colour needs no clearing. Depth does, or an earlier
      // camera's objects would hide this one's.
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawSky(v);
      break;
    case Camera::ClearFlags::SolidColor:
      glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                   camera.backgroundColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    // Keeping the colour lets this camera draw over the picture of the cameras before it.
    case Camera::ClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case Camera::ClearFlags::Nothing: break;
  }
  DrawScene(v, true);
  shadowsOn_ = false;
}

// Sets what stays the same for all draws of a view. DrawScene calls it at the start of each pass
// because clip plane, winding and screen size differ between the main view and the water views.
void Renderer::SetViewUniforms(const View& v) {
  glUseProgram(program_);
  glUniformMatrix4fv(u_->viewProj, 1, GL_FALSE, &v.viewProj.m[0][0]);
  glUniform3f(u_->camPos, v.position.x, v.position.y, v.position.z);
  Light* light = DirectionalLight();
  // Without a directional light the colour is black, so the direction has no weight and ambient
  // light remains.
  Vector3 ld = light ? light->transform()->forward() : Vector3::down();
  Color lc = light ? light->color : Color::black();
  float li = light ? light->intensity : 0.0f;
  glUniform3f(u_->lightDir, ld.x, ld.y, ld.z);
  glUniform3f(u_->lightColor, lc.r * li, lc.g * li, lc.b * li);
  Color amb = RenderSettings::ambientLight;
  glUniform3f(u_->ambient, amb.r, amb.g, amb.b);
  // Fog modes count from 0, so -1 is free to mean no fog.
  int fogMode = RenderSettings::fog ? static_cast<int>(RenderSettings::fogMode) : -1;
  glUniform1i(u_->fogMode, fogMode);
  glUniform3f(u_->fogColor, RenderSettings::fogColor.r, RenderSettings::fogColor.g,
              RenderSettings::fogColor.b);
  glUniform3f(u_->fog, RenderSettings::fogDensity, RenderSettings::fogStartDistance,
              RenderSettings::fogEndDistance);
  glUniform4fv(u_->clipPlane, 1, v.clip);
  glUniformMatrix4fv(u_->lightViewProj, 1, GL_FALSE, &lightViewProj_.m[0][0]);
  glUniform1i(u_->shadows, shadowsOn_ ? 1 : 0);
  // The step from one shadow texel to the next in texture coordinates; a map of 2048 gives about
  // 0.0005.
  glUniform1f(u_->shadowTexel, 1.0f / shadowSize_);
  glUniform2f(u_->screen, float(viewportWidth_), float(viewportHeight_));
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glActiveTexture(GL_TEXTURE0);
  // A plane without a normal, such as the default (0, 0, 0, 1), keeps all points, so clipping is
  // switched off for it.
  if (v.clip[0] != 0 || v.clip[1] != 0 || v.clip[2] != 0)
    glEnable(GL_CLIP_DISTANCE0);
  else
    glDisable(GL_CLIP_DISTANCE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Front faces are clockwise here, and a reflection reverses the winding. Without the switch,
  // mirrored objects would show their insides.
  glFrontFace(v.mirrored ? GL_CCW : GL_CW);
  glCullFace(GL_BACK);
}

// Draws all objects of a view in an order that blending needs: opaque meshes, terrain, water,
// blended meshes and then effects. Water targets pass false for withWater, so a surface is not
// drawn into the texture it will sample.
void Renderer::DrawScene(const View& v, bool withWater) {
  SetViewUniforms(v);
  // Opaque renderers group by material and mesh into one instanced draw each; blended ones are drawn
  // one by one from far to near.
  Frustum frustum(v.viewProj);
  // A mesh with parts goes in once per part (-1: the whole mesh); a part that blends goes with the
  // blended renderers.
  struct Batch {
    const Material* material;
    const Mesh* mesh;
    int part;
    std::vector<float> instances;
  };
  // The map finds a batch, while the vector keeps the order in which batches were first met.
  // Drawing in that order rather than by pointer value keeps it tied to the registry.
  std::map<std::tuple<const Material*, const Mesh*, int>, size_t> batchIndex;
  std::vector<Batch> batches;
  struct Blended {
    float distance;
    const Material* material;
    const Mesh* mesh;
    int part;
    std::vector<float> instance;
  };
  std::vector<Blended> blended;
  for (MeshRenderer* r : Registry<MeshRenderer>::items()) {
    GameObject* go = r->gameObject();
    // The mask holds one bit per layer, so layer 3 is tested with the value 8.
    if (!(v.cullingMask & (1 << go->layer))) continue;
    MeshFilter* filter = go->GetComponent<MeshFilter>();
    if (!filter) continue;
    const Mesh* mesh = filter->sharedMesh().get();
    const Material* material = r->sharedMaterial().get();
    if (!mesh || !material) continue;
    const Matrix4x4& m = r->transform()->localToWorldMatrix();
    const Bounds& b = mesh->bounds();
    // Half the diagonal of the bounds, grown by the largest scale, encloses the mesh in any
    // rotation.
    Sphere s{m.MultiplyPoint(b.center), b.extents.Magnitude() * MaxScale(m)};
    float distance = Vector3::Distance(s.centre, v.position);
    // The distance is taken to the near side of the sphere: at 110 metres with a radius of 15, an
    // object is still drawn within a limit of 100.
    if (distance - s.radius > v.drawDistance || !frustum.Sees(s)) {
      ++stats_.culled;
      continue;
    }
    ++stats_.objects;
    int parts = mesh->parts.empty() ? 1 : static_cast<int>(mesh->parts.size());
    for (int p = 0; p < parts; ++p) {
      int part = mesh->parts.empty() ? -1 : p;
      // Points into a vector that may grow on the next turn, so it is filled at once below and not
      // kept.
      std::vector<float>* out;
      if (material->transparent() ||
          (part >= 0 && mesh->parts[size_t(part)].surface.alphaMode == AlphaMode::Blend)) {
        blended.push_back({distance, material, mesh, part, {}});
        out = &blended.back().instance;
      } else {
        // try_emplace adds the next free index if the key is new and otherwise returns the
        // existing one, so one lookup serves both cases.
        auto [it, fresh] = batchIndex.try_emplace({material, mesh, part}, batches.size());
        if (fresh) batches.push_back({material, mesh, part, {}});
        out = &batches[it->second].instances;
      }
      AppendInstance(*out, m);
    }
  }
  double time = Time::time();
  // The material comes first and the part's surface second, as the surface changes what the
  // material has set.
  auto draw = [&](const Material& material, const Mesh& mesh, int part, const std::vector<float>& instances) {
    if (SkipPiece()) return;
    UseMaterial(material, time);
    const MeshPart* p = part >= 0 ? &mesh.parts[size_t(part)] : nullptr;
    if (p) UseSurface(material, p->surface);
    DrawInstances(mesh, instances, p);
  };
  for (Batch& b : batches) draw(*b.material, *b.mesh, b.part, b.instances);
  for (Terrain* t : Registry<Terrain>::items())
    if (v.cullingMask & (1 << t->gameObject()->layer)) DrawTerrain(*t, v);
  if (withWater) DrawWater(v);
  // Sorting is by the centre of the whole object, so the parts of one mesh have equal distances,
  // and the stable sort leaves them in their own order.
  std::stable_sort(blended.begin(), blended.end(),
                   [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
  for (Blended& b : blended) draw(*b.material, *b.mesh, b.part, b.instance);
  DrawEffects(v);
  // The next pass starts with a clear, which needs depth writes on.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CLIP_DISTANCE0);
}

// Draws the visible ground chunks with the layered material, then the small detail objects in one
// instanced draw per kind.
void Renderer::DrawTerrain(Terrain& terrain, const View& v) {
  Frustum frustum(v.viewProj);
  // Terrains neither rotate nor scale, as their colliders.
  Matrix4x4 m = Matrix4x4::TRS(terrain.transform()->position(), Quaternion::identity(), Vector3::one());
  // The material and layers are bound with the first chunk drawn, so a warm-up uploads them in that
  // chunk's piece.
  bool bound = false;
  // uTerrain has to be set after UseMaterial, which puts it back to 0.
  auto bind = [&] {
    UseMaterial(terrain.material(), Time::time());
    glUniform1i(u_->terrain, 1);
    terrain.splatTexture().Bind(kSplatUnit);
    float colours[16], tiles[4];
    for (int i = 0; i < 4; ++i) {
      terrain.layerTexture(i).Bind(kLayerUnit + i);
      Color c = terrain.layerColor(i);
      colours[i * 4] = c.r, colours[i * 4 + 1] = c.g, colours[i * 4 + 2] = c.b, colours[i * 4 + 3] = c.a;
      tiles[i] = terrain.layerTileSize(i);
    }
    // The layer textures were bound on higher units; unit 0 becomes active again for code that
    // does not choose one.
    glActiveTexture(GL_TEXTURE0);
    glUniform4fv(u_->layerColor, 4, colours);
    glUniform1fv(u_->layerTile, 4, tiles);
    bound = true;
  };
  // Warming up, each texture's upload (and the splat map's making) is a piece before the chunks'.
  if (warming_) {
    if (terrain.material().mainTexture && WarmPiece()) terrain.material().mainTexture->Bind(kTexUnit);
    if (WarmPiece()) terrain.splatTexture().Bind(kSplatUnit);
    for (int i = 0; i < 4; ++i)
      if (WarmPiece()) terrain.layerTexture(i).Bind(kLayerUnit + i);
    glActiveTexture(GL_TEXTURE0);
  }
  std::vector<float> one;
  AppendInstance(one, m);
  for (const auto& chunk : terrain.chunks()) {
    const Bounds& b = chunk->bounds();
    // The terrain is not scaled, so the radius needs no scale factor.
    Sphere s{m.MultiplyPoint(b.center), b.extents.Magnitude()};
    if (Vector3::Distance(s.centre, v.position) - s.radius > v.drawDistance || !frustum.Sees(s)) {
      ++stats_.culled;
      continue;
    }
    ++stats_.objects;
    if (SkipPiece()) continue;
    if (!bound) bind();
    DrawInstances(*chunk, one);
  }
  glUniform1i(u_->terrain, 0);

  // Water passes leave grass and stones out: too small to tell in a reflection, costly to draw twice.
  float density = terrain.effectiveDetailDensity();
  // Only the water passes have a clip plane with a vertical part, which is how they are told apart
  // here.
  if (density <= 0 || v.clip[1] != 0) return;
  float reach = std::min(terrain.detailObjectDistance * RenderQuality::drawDistance(), v.drawDistance);
  Vector3 origin = terrain.transform()->position();
  std::vector<float> instances;
  for (const Terrain::DetailKind& kind : terrain.details()) {
    instances.clear();
    // The product of the two lengths is never less than the length of the scaled extents, so the
    // sphere is at times too large but never too small.
    float radius = kind.scale.Magnitude() * kind.mesh->bounds().extents.Magnitude();
    for (size_t i = 0; i < kind.positions.size(); ++i) {
      // At a density of 0.33, positions ranked below 0.33 stay. A lower quality level thus draws a
      // subset of the same objects instead of a new scatter.
      if (kind.ranks[i] >= density) continue;
      Vector3 p = origin + kind.positions[i];
      if (Vector3::Distance(p, v.position) > reach || !frustum.Sees({p, radius})) continue;
      Quaternion turn = Quaternion::identity();
      // An object straight above or below the camera has no horizontal direction to turn to and
      // keeps its own.
      if (kind.facesCamera && (p.x != v.position.x || p.z != v.position.z))
        turn =
            Quaternion::LookRotation({p.x - v.position.x, 0, p.z - v.position.z});  // front (−Z) to the eye
      AppendInstance(instances, Matrix4x4::TRS(p, turn, kind.scale));
    }
    if (instances.empty() || SkipPiece()) continue;
    UseMaterial(*kind.material, Time::time());
    DrawInstances(*kind.mesh, instances);
  }
}

namespace {
// Whether a water surface is in a view and within its draw distance, with its mesh.
const Mesh* WaterMesh(Water& w) {
  MeshFilter* filter = w.gameObject()->GetComponent<MeshFilter>();
  const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
  // Water without a usable mesh of its own is drawn as a flat plane.
  return mesh ? mesh : GetPrimitive(PrimitiveType::Plane).get();
}
bool WaterSeen(Water& w, const Mesh& mesh, const Frustum& frustum, Vector3 eye, float drawDistance) {
  const Matrix4x4& m = w.transform()->localToWorldMatrix();
  Sphere s{m.MultiplyPoint(mesh.bounds().center), mesh.bounds().extents.Magnitude() * MaxScale(m)};
  return Vector3::Distance(s.centre, eye) - s.radius <= drawDistance && frustum.Sees(s);
}
}  // namespace

// Renders what the visible water surfaces mirror and show through, before the main view needs it.
// Each target belongs to the surface that first asked for it, and the drawn pointers on the others
// merely refer to it.
void Renderer::DrawWaterTargets(const View& v) {
  // Cleared for each camera, so a surface cannot show a target made for another camera's view.
  for (Water* w : Registry<Water>::items()) w->drawnReflection = w->drawnRefraction = nullptr;
  int size = RenderQuality::reflectionResolution();
  // With the pointers left null, DrawWater falls back to the simple mode.
  if (size <= 0) return;
  Frustum frustum(v.viewProj);
  // Surfaces in one plane that see the same layers share their passes: a river in many pieces costs
  // what one surface costs.
  struct Pass {
    float height;
    int reflectLayers, refractLayers;
    RenderTarget *reflection, *refraction;
  };
  std::vector<Pass> done;
  for (Water* w : Registry<Water>::items()) {
    Water::WaterMode mode = w->effectiveMode();
    if (mode == Water::WaterMode::Simple || !(v.cullingMask & (1 << w->gameObject()->layer))) continue;
    if (!WaterSeen(*w, *WaterMesh(*w), frustum, v.position, v.drawDistance)) continue;
    float h = w->height();
    bool refract = mode == Water::WaterMode::Refractive;
    // A surface that just reflects can share with any pass of equal height and reflected layers. A
    // refractive one also needs that pass to have a refraction of the same layers.
    auto same = std::find_if(done.begin(), done.end(), [&](const Pass& p) {
      return p.height == h && p.reflectLayers == w->reflectLayers &&
             (!refract || (p.refraction && p.refractLayers == w->refractLayers));
    });
    if (same != done.end()) {
      w->drawnReflection = same->reflection;
      w->drawnRefraction = refract ? same->refraction : nullptr;
      continue;
    }
    // Both passes are seen from this camera: the reflection about the water plane, the refraction as is.
    View mirror = v;
    Matrix4x4 reflect;
    // Mirrors height about the water plane as y' = 2h - y: with water at 2, a point at 5 goes to
    // -1.
    reflect.m[1][1] = -1, reflect.m[3][1] = 2 * h;
    // The mirror stands on the right, so world points are reflected before the camera's own
    // transform.
    mirror.viewProj = v.viewProj * reflect;
    auto flip = [](Vector3 d) { return Vector3(d.x, -d.y, d.z); };
    mirror.position = {v.position.x, 2 * h - v.position.y, v.position.z};
    // The sky is drawn from these axes and not from the matrix, so they have to be mirrored as
    // well.
    mirror.right = flip(v.right), mirror.up = flip(v.up), mirror.forward = flip(v.forward);
    mirror.mirrored = true;
    mirror.cullingMask = w->reflectLayers;
    // Gives y - h, which keeps points on or above the water. Without it, things under the surface
    // would appear in the reflection.
    mirror.clip[1] = 1, mirror.clip[3] = -h;
    // The target is kept from frame to frame, and Begin allocates again just when its size or the
    // GL context changes.
    if (!w->reflection) w->reflection = std::make_unique<RenderTarget>();
    w->reflection->Begin(size, size);
    viewportWidth_ = viewportHeight_ = size;
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSky(mirror);
    DrawScene(mirror, false);
    w->drawnReflection = w->reflection.get();
    if (refract) {
      View below = v;
      below.cullingMask = w->refractLayers;
      // The signs are reversed to give h - y, which keeps points on or below the surface.
      below.clip[1] = -1, below.clip[3] = h;
      if (!w->refraction) w->refraction = std::make_unique<RenderTarget>();
      w->refraction->Begin(size, size);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      DrawSky(below);
      DrawScene(below, false);
      w->drawnRefraction = w->refraction.get();
    }
    // Recorded after both passes, so that later surfaces in the same plane find complete targets.
    done.push_back({h, w->reflectLayers, w->refractLayers, w->drawnReflection, w->drawnRefraction});
  }
}

// Draws the water surfaces themselves, sampling the targets that DrawWaterTargets left for this
// view.
void Renderer::DrawWater(const View& v) {
  Frustum frustum(v.viewProj);
  for (Water* w : Registry<Water>::items()) {
    GameObject* go = w->gameObject();
    if (!(v.cullingMask & (1 << go->layer))) continue;
    const Mesh* mesh = WaterMesh(*w);
    const Matrix4x4& m = w->transform()->localToWorldMatrix();
    if (!WaterSeen(*w, *mesh, frustum, v.position, v.drawDistance)) {
      ++stats_.culled;
      continue;
    }
    ++stats_.objects;
    if (SkipPiece()) continue;
    const Material& material = w->material();
    UseMaterial(material, Time::time());
    Water::WaterMode mode = w->effectiveMode();
    // A mode is used just when the textures it samples exist; otherwise the shader gets mode 0 and
    // the surface is drawn in the simple way.
    bool targets = mode != Water::WaterMode::Simple && w->drawnReflection &&
                   (mode != Water::WaterMode::Refractive || w->drawnRefraction);
    // Set after UseMaterial, which resets the mode to 0.
    glUniform1i(u_->waterMode, targets ? static_cast<int>(mode) : 0);
    glUniform1f(u_->reflectStrength, w->reflectionStrength);
    if (targets) {
      w->drawnReflection->BindTexture(kReflectionUnit);
      if (w->drawnRefraction) w->drawnRefraction->BindTexture(kRefractionUnit);
      // Refractive water shows what is below itself, so it is drawn opaque.
      if (mode == Water::WaterMode::Refractive) glDisable(GL_BLEND);
    }
    std::vector<float> one;
    AppendInstance(one, m);
    DrawInstances(*mesh, one);
    glUniform1i(u_->waterMode, 0);
  }
}

// Builds particles and lines as quads in world space and draws them last, over the finished scene.
// One mesh is filled, drawn and emptied again for each particle system and line.
void Renderer::DrawEffects(const View& v) {
  Material sprite;
  sprite.shader = ShaderKind::Particles;
  sprite.mainTexture = particleTexture_;
  Material strip;
  strip.shader = ShaderKind::Particles;
  std::vector<float> identity;
  // The vertices are already in world space, so one identity instance is enough.
  AppendInstance(identity, Matrix4x4());
  Mesh& mesh = *effects_;
  auto begin = [&] {
    mesh.vertices.clear(), mesh.normals.clear(), mesh.uv.clear(), mesh.colors.clear(), mesh.triangles.clear();
  };
  // Takes the corners in order around the quad. The first two get colour ca and the last two cb,
  // which gives lines their gradient along each segment.
  auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color ca, Color cb) {
    uint32_t i = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {a, b, c, d});
    Vector3 n = -v.forward;
    mesh.normals.insert(mesh.normals.end(), {n, n, n, n});
    mesh.uv.insert(mesh.uv.end(), {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)});
    mesh.colors.insert(mesh.colors.end(), {ca, ca, cb, cb});
    mesh.triangles.insert(mesh.triangles.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
  };
  auto draw = [&](const Material& material) {
    if (mesh.triangles.empty() || SkipPiece()) return;
    // The arrays were changed in place, so the mesh has to be told before it is bound for drawing.
    mesh.MarkChanged();
    UseMaterial(material, Time::time());
    DrawInstances(mesh, identity);
  };
  for (ParticleSystem* ps : Registry<ParticleSystem>::items()) {
    if (!(v.cullingMask & (1 << ps->gameObject()->layer)) || ps->particles().empty()) continue;
    // Far to near, so the blended sprites overlap correctly.
    std::vector<std::pair<float, const ParticleSystem::Particle*>> order;
    // Depth is measured along the view direction rather than as a distance, so sprites in one
    // plane facing the camera count as equally far.
    for (const auto& p : ps->particles())
      order.emplace_back(Vector3::Dot(ps->WorldPosition(p) - v.position, v.forward), &p);
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    begin();
    for (auto& [depth, p] : order) {
      // A negative depth lies behind the camera.
      if (depth < 0 || depth > v.drawDistance) continue;
      // The size is the full side of the sprite, so each corner lies half of it away along the
      // camera's right and up.
      Vector3 c = ps->WorldPosition(*p), r = v.right * (p->size * 0.5f), u = v.up * (p->size * 0.5f);
      quad(c - r - u, c + r - u, c + r + u, c - r + u, p->color, p->color);
    }
    ++stats_.objects;
    draw(sprite);
  }
  for (LineRenderer* line : Registry<LineRenderer>::items()) {
    int n = line->positionCount();
    // A line needs two points to have a segment, and the divisions by n - 1 below rely on it.
    if (!(v.cullingMask & (1 << line->gameObject()->layer)) || n < 2) continue;
    begin();
    for (int i = 0; i + 1 < n; ++i) {
      Vector3 a = line->WorldPoint(i), b = line->WorldPoint(i + 1);
      // Position along the line by point number, not by length: with 5 points, the second segment
      // runs from 0.25 to 0.5.
      float ta = float(i) / (n - 1), tb = float(i + 1) / (n - 1);
      // The strip's side is across the segment and the view, so it shows its width from any side.
      Vector3 side = Vector3::Cross(b - a, v.position - (a + b) * 0.5f).Normalized();
      // A segment seen end-on has no sideways direction of its own, so the view's up is used
      // instead.
      if (side == Vector3::zero()) side = v.up;
      Vector3 sa = side * (Mathf::Lerp(line->startWidth, line->endWidth, ta) * 0.5f);
      Vector3 sb = side * (Mathf::Lerp(line->startWidth, line->endWidth, tb) * 0.5f);
      quad(a - sa, a + sa, b + sb, b - sb, Color::Lerp(line->startColor, line->endColor, ta),
           Color::Lerp(line->startColor, line->endColor, tb));
    }
    ++stats_.objects;
    draw(strip);
  }
}

// Renders depth from the light into the shadow map and leaves the matching matrix in
// lightViewProj_, which SetViewUniforms hands to the mesh program.
void Renderer::DrawShadowMap(const View& v, const Light& light) {
  int size = RenderQuality::shadowResolution();
  float extent = RenderQuality::level() >= 3 ? 60.0f : 40.0f;  // half the side covered, metres
  // Storage is made again when the quality level asks for another size, not on each frame.
  if (size != shadowSize_) {
    shadowSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
  }
  // An orthographic view along the light around the part of the view nearest the camera, snapped to
  // whole texels so edges do not crawl as the camera moves.
  Vector3 dir = light.transform()->forward();
  // A light shining almost straight down is nearly parallel to the up vector, which would leave
  // the rotation undefined, so forward takes its place.
  Quaternion rot =
      Quaternion::LookRotation(dir, std::abs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
  Matrix4x4 lightView = Matrix4x4::TRS(Vector3::zero(), rot, Vector3::one()).InverseAffine();
  // The covered square is centred ahead of the camera, 36 metres for an extent of 60, as most of
  // what it sees lies in front.
  Vector3 centre = lightView.MultiplyPoint(v.position + v.forward * (extent * 0.6f));
  // An extent of 60 and a map of 2048 give texels of about 6 centimetres.
  float texel = 2 * extent / size;
  centre.x = std::floor(centre.x / texel) * texel, centre.y = std::floor(centre.y / texel) * texel;
  const float depthRange = 600.0f;
  Matrix4x4 ortho;
  ortho.m[0][0] = 1 / extent, ortho.m[1][1] = 1 / extent, ortho.m[2][2] = 2 / depthRange;
  ortho.m[3][0] = -centre.x / extent, ortho.m[3][1] = -centre.y / extent;
  // Puts the centre at depth 0, so objects up to 300 metres before or behind it along the light
  // fall within -1 to 1.
  ortho.m[3][2] = -2 * (centre.z - depthRange * 0.5f) / depthRange - 1;
  lightViewProj_ = ortho * lightView;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(u_->depthViewProj, 1, GL_FALSE, &lightViewProj_.m[0][0]);
  const float noClip[4] = {0, 0, 0, 1};
  glUniform4fv(u_->depthClip, 1, noClip);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // single-sided quads and planes cast too
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light, so that lit surfaces do not shadow
  // themselves through rounding.
  glPolygonOffset(2.0f, 4.0f);
  // Culling uses the light's volume, not the camera's, because an object out of sight can still
  // throw a shadow into view.
  Frustum frustum(lightViewProj_);
  // Per mesh part (-1: a mesh without parts); blended parts cast nothing, as transparent materials.
  std::map<std::pair<const Mesh*, int>, std::vector<float>> casters;
  for (MeshRenderer* r : Registry<MeshRenderer>::items()) {
    GameObject* go = r->gameObject();
    if (!r->castShadows || !(v.cullingMask & (1 << go->layer))) continue;
    MeshFilter* filter = go->GetComponent<MeshFilter>();
    const Material* material = r->sharedMaterial().get();
    if (!filter || !material || material->transparent()) continue;
    const Mesh* mesh = filter->sharedMesh().get();
    if (!mesh) continue;
    const Matrix4x4& m = r->transform()->localToWorldMatrix();
    Sphere s{m.MultiplyPoint(mesh->bounds().center), mesh->bounds().extents.Magnitude() * MaxScale(m)};
    if (!frustum.Sees(s)) continue;
    if (mesh->parts.empty()) AppendInstance(casters[{mesh, -1}], m);
    for (size_t p = 0; p < mesh->parts.size(); ++p)
      if (mesh->parts[p].surface.alphaMode != AlphaMode::Blend) AppendInstance(casters[{mesh, int(p)}], m);
  }
  for (auto& [key, instances] : casters) {
    if (SkipPiece()) continue;
    const MeshPart* part = key.second >= 0 ? &key.first->parts[size_t(key.second)] : nullptr;
    // Just masked parts need their texture and cutoff here, so that leaves, for instance, cast
    // their outline; other parts use plain white and a cutoff of 0.
    bool masked = part && part->surface.alphaMode == AlphaMode::Mask;
    Color c = masked ? part->surface.baseColor : Color::white();
    (masked && part->surface.baseColorTexture ? part->surface.baseColorTexture : Texture2D::White())
        ->Bind(kTexUnit);
    glUniform4f(u_->depthSurface, c.r, c.g, c.b, c.a);
    glUniform1f(u_->depthCutoff, masked ? part->surface.alphaCutoff : 0.0f);
    DrawInstances(*key.first, instances, part);
  }
  glUniform1f(u_->depthCutoff, 0.0f);
  // Left on, the offset would also shift depths in the main view.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Returns the main framebuffer as RGBA bytes with the top row first, the order image files expect.
std::vector<uint8_t> Renderer::ReadPixels() const {
  std::vector<uint8_t> rows(size_t(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL gives the bottom row first, so rows are copied in reverse: with a height of 3, row 0 comes
  // from row 2.
  std::vector<uint8_t> flipped(rows.size());
  size_t stride = size_t(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::copy_n(rows.data() + (height_ - 1 - y) * stride, stride, flipped.data() + y * stride);
  return flipped;
}

// Saves the last drawn frame and returns false, after logging, if the file cannot be written.
bool Renderer::WritePng(const std::string& path) const {
  std::vector<uint8_t> pixels = ReadPixels();
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // a screenshot is opaque
  if (!stbi_write_png(path.c_str(), width_, height_, 4, pixels.data(), width_ * 4)) {
    Log::Error("cannot write screenshot ", path);
    return false;
  }
  return true;
}

}  // namespace engine
