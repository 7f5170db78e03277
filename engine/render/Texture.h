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

  // A 1 × 1 white texture, the default of every material and image.
  static std::shared_ptr<Texture2D> White();
  // A PNG/JPEG/TGA file, cached by path; null (logged) when unreadable.
  static std::shared_ptr<Texture2D> Load(const std::string& path);
  // One channel of an image as 0..1, rows bottom first; empty (logged) when unreadable.
  static std::vector<float> LoadGrey(const std::string& path, int* width, int* height);

 private:
  int width_, height_;
  Format format_;
  std::vector<uint8_t> pixels_;
  mutable unsigned id_ = 0;
  mutable uint64_t generation_ = 0;
  mutable bool changed_ = true;
};

}  // namespace engine
