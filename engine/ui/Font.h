#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

namespace engine {

// DejaVu Sans (from fonts-dejavu-core) baked at one pixel size into an atlas: Latin-1, Latin
// Extended-A (Turkish and the other European texts) and the common punctuation (dashes, quotes, …).
class Font {
 public:
  struct Glyph {
    float x0, y0, x1, y1;  // from the pen on the baseline, y up, pixels
    float u0, v0, u1, v1;
    float advance;
  };
  // Cached per style and size; null (logged once) when the font file is missing.
  static Font* Get(FontStyle style, int pixelSize);
  static std::string FilePath(FontStyle style);

  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  const Glyph* Find(uint32_t codepoint) const;
  float Measure(const std::string& utf8) const;
  const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }

 private:
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::shared_ptr<Texture2D> atlas_;
};

// Decodes UTF-8; invalid bytes read as '?'.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace engine
