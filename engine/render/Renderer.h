#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
struct MeshPart;
struct Surface;
class Terrain;
class Texture2D;

struct FrameStats {
  int drawCalls = 0;
  int triangles = 0;
  int objects = 0;  // mesh renderers drawn
  int culled = 0;   // outside the view or beyond the draw distance
};

// Draws every enabled camera's view and then the overlays (the user interface) into a framebuffer
// object of the given size; a window build copies it to the screen, a headless one reads it back.
// Needs a current GL 3.3 core context for its whole life.
class Renderer : public EngineSystem {
 public:
  Renderer(int width, int height);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer* current() { return current_; }

  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void Render() override;
  // The window shows the last finished image again while a scene switches on.
  void HeldFrame() override;
  // Draws the new scene unseen, a slice a call: each draw not made in an earlier call until the
  // budget is spent, so the scene's first shown frame compiles and uploads nothing.
  bool WarmUp(int budgetUs) override;
  // Headless runs switch drawing off except for the frames they capture.
  bool enabled = true;
  // Copy each frame to the default framebuffer (a window's back buffer).
  bool presentToScreen = false;

  // The last frame as RGBA, top row first.
  std::vector<uint8_t> ReadPixels() const;
  bool WritePng(const std::string& path) const;
  const FrameStats& stats() const { return stats_; }
  std::string rendererName() const;

  // Overlays draw after the cameras, lowest order first, with depth testing off. While warming up, each
  // is one piece, unless it `warmsInPieces`: then it is called on every warm-up pass and asks
  // WarmPiece before each piece of its own.
  using Overlay = std::function<void(Renderer&)>;
  static void AddOverlay(int order, Overlay overlay, bool warmsInPieces = false);
  bool warming() const { return warming_; }
  // While warming up: whether to make the next draw or upload (false once made in an earlier slice,
  // or past this slice's budget); always true otherwise. A piece never contains another.
  bool WarmPiece();
  void CountDrawCall(int triangles) {
    ++stats_.drawCalls;
    stats_.triangles += triangles;
  }

 private:
  struct Uniforms;
  struct View;
  void DrawCamera(Camera& camera);
  void DrawSky(const View& v);
  // Everything a view sees: opaque batches, terrain, water (unless drawing a water target), blended
  // meshes, particles and lines.
  void DrawScene(const View& v, bool withWater);
  void SetViewUniforms(const View& v);
  void DrawTerrain(Terrain& terrain, const View& v);
  void DrawWaterTargets(const View& v);
  void DrawWater(const View& v);
  void DrawEffects(const View& v);
  void DrawShadowMap(const View& v, const Light& light);
  void UseMaterial(const Material& m, double time);
  // A mesh part's surface over the material in use: its colour, texture, alpha and sides.
  void UseSurface(const Material& m, const Surface& s);
  // The whole mesh, or only `part`'s triangles.
  void DrawInstances(const Mesh& mesh, const std::vector<float>& instances, const MeshPart* part = nullptr);
  void KeepImage();
  bool SkipPiece() { return warming_ && !WarmPiece(); }

  static Renderer* current_;
  int width_ = 0, height_ = 0;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  unsigned program_ = 0, skyProgram_ = 0, skyVao_ = 0, depthProgram_ = 0;
  unsigned shadowFbo_ = 0, shadowMap_ = 0;
  int shadowSize_ = 0;
  bool shadowsOn_ = false;
  Matrix4x4 lightViewProj_;
  int viewportWidth_ = 0, viewportHeight_ = 0;  // of the target drawn into now
  std::unique_ptr<Mesh> effects_;               // rebuilt for each particle system and line
  std::shared_ptr<Texture2D> particleTexture_;
  Uniforms* u_ = nullptr;
  FrameStats stats_;
  // The image a held frame shows, kept while warm-up draws overwrite the frame buffer.
  unsigned heldFbo_ = 0, heldColour_ = 0;
  bool imageKept_ = false;
  // Warm-up: draws of the pass so far, those warmed in earlier passes, and this pass's end.
  bool warming_ = false, warmCut_ = false;
  int warmIndex_ = 0, warmed_ = 0;
  std::chrono::steady_clock::time_point warmDeadline_;
};

}  // namespace engine
