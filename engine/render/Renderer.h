#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class Camera;
class Material;
class Mesh;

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
  // Headless runs switch drawing off except for the frames they capture.
  bool enabled = true;
  // Copy each frame to the default framebuffer (a window's back buffer).
  bool presentToScreen = false;

  // The last frame as RGBA, top row first.
  std::vector<uint8_t> ReadPixels() const;
  bool WritePng(const std::string& path) const;
  const FrameStats& stats() const { return stats_; }
  std::string rendererName() const;

  // Overlays draw after the cameras, lowest order first, with depth testing off.
  using Overlay = std::function<void(Renderer&)>;
  static void AddOverlay(int order, Overlay overlay);
  void CountDrawCall(int triangles) {
    ++stats_.drawCalls;
    stats_.triangles += triangles;
  }

 private:
  struct Uniforms;
  void DrawCamera(Camera& camera);
  void DrawSky(Camera& camera, const Matrix4x4& view);
  void UseMaterial(const Material& m, double time);
  void DrawInstances(const Mesh& mesh, const std::vector<float>& instances);

  static Renderer* current_;
  int width_ = 0, height_ = 0;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  unsigned program_ = 0, skyProgram_ = 0, skyVao_ = 0;
  Uniforms* u_ = nullptr;
  FrameStats stats_;
};

}  // namespace engine
