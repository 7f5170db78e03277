#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A 2D texture: RGBA8, or one channel (fonts, masks) read as white with that channel as alpha.
class Texture2D {
 public:
  enum class Format { RGBA8, Alpha8 };
  Texture2D(int width, int height, Format format = Format::RGBA8);
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Format format() const { return format_; }
  // Rows bottom first, as GL reads them.
  std::vector<uint8_t>& pixels() { return pixels_; }
  void Apply() { changed_ = true; }
  bool repeat = true;
  bool smooth = true;

  void Bind(int unit) const;

  // The largest image a loader decodes, checked from the file's header first: a few hundred bytes of
  // PNG can declare gigabytes of pixels.
  struct SizeLimit {
    int maxSide;
    int64_t maxPixels;
  };
  // Textures and sprites: 8192 on a side (what GL 3.3 drivers take), 4096² in all (64 MB as RGBA8).
  static constexpr SizeLimit kImageLimit{8192, int64_t(4096) * 4096};
  static bool SizeAllowed(int width, int height, SizeLimit limit = kImageLimit);
  // Why a size is refused, for the log.
  static std::string SizeRefusal(int width, int height, SizeLimit limit = kImageLimit);
  // An image's size from its header alone; false when it is not an image these loaders read.
  static bool ReadImageSize(const unsigned char* bytes, size_t size, int* width, int* height);

  // A 1 × 1 white texture, the default of every material and image.
  static std::shared_ptr<Texture2D> White();
  // A PNG/JPEG/TGA file, cached by path; null (logged once) when unreadable or beyond the limit.
  static std::shared_ptr<Texture2D> Load(const std::string& path);
  // A PNG/JPEG/TGA image held in memory (embedded in a mesh file), uncached; null with the reason in
  // *error when it is not one or is beyond the limit.
  static std::shared_ptr<Texture2D> Decode(const unsigned char* bytes, size_t size, std::string* error);
  // One channel of an image as 0..1, rows bottom first; empty (logged) when unreadable or beyond `limit`.
  static std::vector<float> LoadGrey(const std::string& path, int* width, int* height,
                                     SizeLimit limit = kImageLimit);

 private:
  int width_, height_;
  Format format_;
  std::vector<uint8_t> pixels_;
  mutable unsigned id_ = 0;
  mutable uint64_t generation_ = 0;
  mutable bool changed_ = true;
};

}  // namespace engine
