/*
 * Bakes glyphs from a TrueType file into a texture atlas with stb_truetype and measures text from
 * the result. Font::Get does the work on the first request for a style and size, then serves the
 * same object from a static cache that owns it, so callers must not delete the pointer. Measure
 * splits its string with DecodeUtf8 and sums the advances that Find returns.
 */
#include "engine/ui/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/Log.h"

namespace engine {

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text, or a byte that can't start one, gives one '?' and
    // moves on a single byte, so text[i + k] below stays in range.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back('?');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits: for C3 A9, extra is 1, C3 & 1F is 3, and (3 <<
    // 6) | 29 hex gives E9, the letter é.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = text[i + k];
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(ok ? cp : '?');
    // After a bad continuation byte only the lead is skipped, so a valid character right behind it
    // is still read.
    i += ok ? extra + 1 : 1;
  }
  return out;
}

std::string Font::FilePath(FontStyle style) {
  return style == FontStyle::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                  : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

Font* Font::Get(FontStyle style, int pixelSize) {
  pixelSize = std::max(4, std::min(pixelSize, 256));
  static std::map<std::pair<int, int>, std::unique_ptr<Font>> cache;
  static std::map<int, std::vector<unsigned char>> files;
  auto key = std::make_pair(static_cast<int>(style), pixelSize);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  std::vector<unsigned char>& file = files[static_cast<int>(style)];
  if (file.empty()) {
    std::ifstream in(FilePath(style), std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), {});
    if (file.empty()) {
      Log::Error("no font at ", FilePath(style), " (install fonts-dejavu-core)");
      // Caching the null makes later calls for this key return early, without reading the disk or
      // logging again.
      cache[key] = nullptr;
      return nullptr;
    }
  }
  stbtt_fontinfo info;
  stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0));
  auto font = std::make_unique<Font>();
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  font->ascent_ = asc * scale, font->descent_ = desc * scale, font->lineGap_ = gap * scale;

  // Code points 32 to 126, 160 to 383 and 0x2010 to 0x202F: 95, 224 and 32 glyphs, stored back to
  // back in packed from offsets 0, 95 and 319.
  const int first[3] = {32, 160, 0x2010}, count[3] = {95, 384 - 160, 0x2030 - 0x2010};
  std::vector<stbtt_packedchar> packed(count[0] + count[1] + count[2]);
  const int offset[3] = {0, count[0], count[0] + count[1]};
  // The smallest square atlas that holds every glyph.
  for (int side = 256; side <= 4096; side *= 2) {
    std::vector<unsigned char> pixels(size_t(side) * side);
    stbtt_pack_context pc{};
    stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 1, nullptr);
    stbtt_PackSetOversampling(&pc, pixelSize < 40 ? 2 : 1, 1);
    stbtt_pack_range ranges[3];
    for (int r = 0; r < 3; ++r) {
      ranges[r] = {};
      ranges[r].font_size = static_cast<float>(pixelSize);
      ranges[r].first_unicode_codepoint_in_range = first[r];
      ranges[r].num_chars = count[r];
      ranges[r].chardata_for_range = packed.data() + offset[r];
    }
    bool ok = stbtt_PackFontRanges(&pc, file.data(), 0, ranges, 3);
    stbtt_PackEnd(&pc);
    if (!ok && side < 4096) continue;
    font->atlas_ = std::make_shared<Texture2D>(side, side, Texture2D::Format::Alpha8);
    font->atlas_->pixels() = std::move(pixels);
    font->atlas_->repeat = false;
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < count[r]; ++i) {
        // x starts at 0 for each glyph, so after the call it holds that glyph's advance.
        float x = 0, y = 0;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data(), side, side, offset[r] + i, &x, &y, &q, 0);
        // stb's quads grow downwards from the baseline; ours grow upwards.
        font->glyphs_[first[r] + i] = {q.x0, -q.y1, q.x1, -q.y0, q.s0, q.t1, q.s1, q.t0, x};
      }
    break;
  }
  Font* raw = font.get();
  cache[key] = std::move(font);
  return raw;
}

// Falls back to '?' for a code point that was not baked; null only if that is absent too.
const Font::Glyph* Font::Find(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return &it->second;
  it = glyphs_.find('?');
  return it == glyphs_.end() ? nullptr : &it->second;
}

float Font::Measure(const std::string& utf8) const {
  float w = 0;
  for (uint32_t c : DecodeUtf8(utf8))
    if (const Glyph* g = Find(c)) w += g->advance;
  return w;
}

}  // namespace engine
