#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Bookkeeping of the current GL context. GPU objects remember the generation they were made in, so a
// mesh or texture that outlives one context (tests make several) is uploaded again in the next rather
// than used with stale names.
namespace gpu {
uint64_t Generation();
bool ContextAlive();
void ContextCreated();
void ContextDestroyed();
// Compiles and links a program; logs the driver's message and returns 0 on failure.
unsigned BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);
// The per-instance matrix buffer every mesh's vertex array reads locations 4..8 from.
unsigned InstanceBuffer();
// Writes a batch's instances into the instance buffer, bound to GL_ARRAY_BUFFER afterwards, and
// returns the byte offset they start at. Batches follow one another through one long-lived store,
// which is orphaned only when it fills, so drawing allocates (and faults in) no memory per batch.
size_t StreamInstances(const void* data, size_t bytes);
}  // namespace gpu

// A GL 3.3 core context without a window: EGL on Mesa's surfaceless platform. Rendering goes to the
// renderer's framebuffer object.
class OffscreenContext {
 public:
  // Null with a reason when no context can be made.
  static std::unique_ptr<OffscreenContext> Create(std::string* error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  std::string rendererName() const;

 private:
  OffscreenContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
