#pragma once
#include <cstdint>

namespace engine {

// A colour texture with a depth buffer to render into, re-created after a context change.
class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Binds it as the draw framebuffer at this size, allocating or resizing first.
  void Begin(int width, int height);
  void BindTexture(int unit) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace engine
