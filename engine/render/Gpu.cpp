/*
 * Tracks the life of the GL context, builds shader programs, streams per-instance data and makes a
 * windowless context through EGL. Creating a context raises a generation counter and destroying it
 * clears a flag; the instance buffer compares its own remembered generation with the counter to
 * notice that its name is stale. This state is file-wide, so it describes one context at a time.
 * StreamInstances takes its buffer from InstanceBuffer, and both need a current context already
 * announced through ContextCreated.
 */
#include "engine/render/Gpu.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace gpu {
namespace {
// Zero means no context so far: the first ContextCreated makes it 1, so an object still holding 0
// counts as out of date.
uint64_t generation = 0;
bool alive = false;
unsigned instanceBuffer = 0;
uint64_t instanceGeneration = 0;
// Both in bytes: the size of the current store, and the end of the last batch written into it.
size_t instanceCapacity = 0, instanceUsed = 0;

unsigned Compile(const char* name, GLenum kind, const char* source) {
  unsigned s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  int ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    // A message longer than the buffer is cut short but still null-terminated.
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("shader ") + name + ": " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

uint64_t Generation() { return generation; }
bool ContextAlive() { return alive; }
void ContextCreated() {
  ++generation;
  alive = true;
}
// The generation stays as it is, so until the next context only this flag tells that the old names
// are dead.
void ContextDestroyed() { alive = false; }

unsigned BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
  unsigned vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  unsigned fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs) return 0;
  unsigned p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  int ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("program ") + name + ": " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

unsigned InstanceBuffer() {
  if (instanceGeneration != generation) {
    glGenBuffers(1, &instanceBuffer);
    instanceGeneration = generation;
    // The new buffer has no store yet; zero capacity makes the next StreamInstances allocate one.
    instanceCapacity = instanceUsed = 0;
  }
  return instanceBuffer;
}

size_t StreamInstances(const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer());
  constexpr size_t kAlign = 256;
  // Rounds up to a multiple of 256: after a first batch of 80 bytes the next starts at 256.
  size_t at = (instanceUsed + kAlign - 1) / kAlign * kAlign;
  // The store never shrinks: a 3 MiB batch that no longer fits in 4 MiB raises the capacity to 6
  // MiB.
  if (at + bytes > instanceCapacity) {
    // Full: fresh storage for the batches to come, while draws still queued read the old.
    instanceCapacity = std::max({instanceCapacity, bytes * 2, size_t(4) << 20});
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    at = 0;
  }
  // No earlier batch reads this range of the current storage, so no wait for the GPU either.
  void* out = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (out) {
    std::memcpy(out, data, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  } else {
    // Mapping can fail; this slower path leaves the copying and its ordering to the driver.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
  }
  instanceUsed = at + bytes;
  return at;
}
}  // namespace gpu

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " (EGL error 0x" + std::to_string(eglGetError()) + ")";
    return nullptr;
  };
  EGLDisplay display = EGL_NO_DISPLAY;
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  // Without the surfaceless platform, or if it gives no display, the default display is tried.
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY) return fail("no EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize failed");
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("no desktop OpenGL through EGL");
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(display, configAttributes, &config, 1, &count);
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      3,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  // With no matching config the context is made without one, which needs driver support.
  EGLContext context =
      eglCreateContext(display, count ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    return fail("no GL 3.3 core context");
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    eglTerminate(display);
    return fail("cannot make the context current without a surface");
  }
  std::unique_ptr<OffscreenContext> c(new OffscreenContext);
  c->display_ = display;
  c->context_ = context;
  // Announced only once the context is current, so a failed attempt leaves the generation
  // untouched.
  gpu::ContextCreated();
  return c;
}

OffscreenContext::~OffscreenContext() {
  // Comes first, so that meshes destroyed later skip their GL deletes.
  gpu::ContextDestroyed();
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
  eglTerminate(display_);
}

std::string OffscreenContext::rendererName() const {
  const GLubyte* name = glGetString(GL_RENDERER);
  // glGetString gives null when no context is current; the result is then empty.
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace engine
