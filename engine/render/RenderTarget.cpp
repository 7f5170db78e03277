/*
 * Manages an offscreen framebuffer with a colour texture that later draws can sample. Begin
 * creates or resizes the storage and leaves the framebuffer bound, so the caller has to bind its
 * own again afterwards. A generation number tells whether the GL names still belong to the present
 * context.
 */
#include "engine/render/RenderTarget.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/Gpu.h"

namespace engine {

RenderTarget::~RenderTarget() {
  // Names from an earlier context may belong to other objects in the new one, so they are not
  // deleted.
  if (!fbo_ || generation_ != gpu::Generation() || !gpu::ContextAlive()) return;
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &colour_);
  glDeleteRenderbuffers(1, &depth_);
}

void RenderTarget::Begin(int width, int height) {
  // Old names are dropped without deletion, and the zero size forces new storage below.
  if (generation_ != gpu::Generation()) fbo_ = colour_ = depth_ = 0, width_ = height_ = 0;
  generation_ = gpu::Generation();
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &colour_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (width != width_ || height != height_) {
    width_ = width, height_ = height;
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("render target: the framebuffer is incomplete");
  }
  glViewport(0, 0, width_, height_);
}

void RenderTarget::BindTexture(int unit) const {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, colour_);
  // Unit 0 is left active because other code binds textures without choosing a unit first.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
