/*
 * Keeps an image's pixels in memory and uploads them to GL only when the texture is bound after a
 * change. Because the pixels stay, a texture can be uploaded again into a new GL context. The
 * loaders read the image header and check its size before decoding: Load shares textures by path,
 * Decode reads from memory without caching, and LoadGrey returns plain floats without making a
 * texture.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
// The formats content uses; the other decoders are attack surface and nothing more.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include <stb_image.h>

#include <climits>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Gpu.h"

namespace engine {

// Starts with every byte at 255, which White() relies on. Makes no GL call, so it needs no
// context.
Texture2D::Texture2D(int width, int height, Format format) : width_(width), height_(height), format_(format) {
  pixels_.assign(size_t(width) * height * (format == Format::RGBA8 ? 4 : 1), 255);
}

Texture2D::~Texture2D() {
  // A name from an earlier context is not deleted, since the same number may now belong to another
  // texture.
  if (id_ && generation_ == gpu::Generation() && gpu::ContextAlive()) glDeleteTextures(1, &id_);
}

void Texture2D::Bind(int unit) const {
  glActiveTexture(GL_TEXTURE0 + unit);
  // A new context knows nothing of the old name, so it is dropped and the pixels are uploaded
  // afresh.
  if (generation_ != gpu::Generation()) {
    id_ = 0;
    generation_ = gpu::Generation();
    changed_ = true;
  }
  if (!id_) glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  if (!changed_) return;
  // Rows are tightly packed. With GL's default alignment of 4, a one-channel row 5 pixels wide
  // would be read as 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  bool rgba = format_ == Format::RGBA8;
  glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, width_, height_, 0, rgba ? GL_RGBA : GL_RED,
               GL_UNSIGNED_BYTE, pixels_.data());
  if (!rgba) {
    // Shaders then read white with the stored channel as alpha, just as from an RGBA texture.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  // The repeat and smooth flags are read only during an upload, so changing them later needs
  // Apply().
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Without mipmaps the minifying filter must not ask for them, or GL treats the texture as
  // incomplete.
  bool mips = smooth && rgba && width_ > 1;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mips ? GL_LINEAR_MIPMAP_LINEAR : (smooth ? GL_LINEAR : GL_NEAREST));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  changed_ = false;
}

// One instance shared by all callers and held until the program ends; writing to its pixels would
// change it for everyone.
std::shared_ptr<Texture2D> Texture2D::White() {
  static auto white = std::make_shared<Texture2D>(1, 1);
  return white;
}

bool Texture2D::SizeAllowed(int width, int height, SizeLimit limit) {
  // The product is taken in 64 bits so it cannot overflow. Under kImageLimit, 8192 × 2048 just
  // passes, while 8192 × 8192 fails on total pixels though each side is allowed.
  return width > 0 && height > 0 && width <= limit.maxSide && height <= limit.maxSide &&
         int64_t(width) * height <= limit.maxPixels;
}

std::string Texture2D::SizeRefusal(int width, int height, SizeLimit limit) {
  return Log::Concat(width, " x ", height, " pixels, more than the ", limit.maxSide, " on a side and ",
                     limit.maxPixels, " in all that are allowed");
}

bool Texture2D::ReadImageSize(const unsigned char* bytes, size_t size, int* width, int* height) {
  int channels = 0;
  // stb takes the length as an int, so larger buffers are refused before the cast.
  return size <= size_t(INT_MAX) && stbi_info_from_memory(bytes, int(size), width, height, &channels);
}

namespace {
// Reads the header alone, so an oversized image is refused before any pixel is allocated.
bool CheckHeader(const std::string& path, Texture2D::SizeLimit limit) {
  int w = 0, h = 0, n = 0;
  if (!stbi_info(path.c_str(), &w, &h, &n)) {
    Log::Error("cannot read image ", path, ": ", stbi_failure_reason());
    return false;
  }
  if (!Texture2D::SizeAllowed(w, h, limit)) {
    Log::Error("cannot read image ", path, ": ", Texture2D::SizeRefusal(w, h, limit));
    return false;
  }
  return true;
}
}  // namespace

// The cache holds weak references: a texture is freed with its last user and read again on the
// next request. A refused path is not tried again while the program runs.
std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
  static std::map<std::string, std::weak_ptr<Texture2D>> cache;
  static std::set<std::string> refused;  // reported once each
  if (auto t = cache[path].lock()) return t;
  if (refused.count(path)) return nullptr;
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load(1);
  unsigned char* data = nullptr;
  if (CheckHeader(path, kImageLimit)) {
    // Asking for 4 channels gives RGBA whatever the file holds, matching the copy size below.
    data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) Log::Error("cannot read image ", path, ": ", stbi_failure_reason());
  }
  if (!data) {
    refused.insert(path);
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>(w, h);
  std::copy(data, data + size_t(w) * h * 4, t->pixels().begin());
  stbi_image_free(data);
  cache[path] = t;
  return t;
}

// The error pointer must not be null, as each failure writes through it.
std::shared_ptr<Texture2D> Texture2D::Decode(const unsigned char* bytes, size_t size, std::string* error) {
  int w = 0, h = 0, n = 0;
  if (!ReadImageSize(bytes, size, &w, &h)) {
    *error = std::string("not an image that can be read (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  if (!SizeAllowed(w, h)) {
    *error = SizeRefusal(w, h);
    return nullptr;
  }
  // Flipped here rather than through stb's global switch, which the file loaders set for themselves.
  stbi_set_flip_vertically_on_load(0);
  unsigned char* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
  if (!data) {
    *error = std::string("cannot be decoded (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>(w, h);
  size_t row = size_t(w) * 4;
  // Row y is taken from decoded row h - 1 - y: with three rows, 0 comes from 2.
  for (int y = 0; y < h; ++y) std::copy_n(data + size_t(h - 1 - y) * row, row, t->pixels().begin() + y * row);
  stbi_image_free(data);
  return t;
}

std::vector<float> Texture2D::LoadGrey(const std::string& path, int* width, int* height, SizeLimit limit) {
  int n = 0;
  *width = *height = 0;
  stbi_set_flip_vertically_on_load_thread(1);  // height maps are read on load workers too
  if (!CheckHeader(path, limit)) return {};
  // 16 bits a sample where the file has them: height maps need more than 256 steps.
  stbi_us* data = stbi_load_16(path.c_str(), width, height, &n, 1);
  if (!data) {
    Log::Error("cannot read image ", path, ": ", stbi_failure_reason());
    *width = *height = 0;
    return {};
  }
  std::vector<float> grey(size_t(*width) * *height);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = data[i] / 65535.0f;
  stbi_image_free(data);
  return grey;
}

}  // namespace engine
