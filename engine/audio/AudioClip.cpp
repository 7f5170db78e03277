/*
 * Turns a WAV or OGG Vorbis file into interleaved float samples. Load reads the first four bytes
 * to pick LoadOgg or LoadWav, which open the path again themselves, and both finish in Create,
 * where the channel count, rate and whole-frame length are settled. A failed load gives null and a
 * message starting with the path, written only when the caller passed an error pointer.
 */
#include "engine/audio/AudioClip.h"

// The decoder itself is compiled into libstb.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Little-endian on any host. The top byte is widened to unsigned first, because 128 or more
// shifted left by 24 does not fit a signed int.
uint32_t U32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

bool ReadAll(const std::string& path, std::vector<unsigned char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  // At least 1, so the division below and the ones by rate elsewhere cannot divide by zero.
  clip->channels_ = channels < 1 ? 1 : channels;
  clip->frequency_ = frequency < 1 ? 1 : frequency;
  clip->data_ = std::move(interleaved);
  // Drops a trailing partial frame: 7 floats at 2 channels become 7 / 2 * 2 = 6.
  clip->data_.resize(clip->data_.size() / clip->channels_ * clip->channels_);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  if (!in.read(magic, 4)) {
    if (error) *error = path + ": cannot read a sound file";
    return nullptr;
  }
  // Anything without the Ogg mark goes to LoadWav, which checks its own header and reports a
  // foreign file.
  if (std::memcmp(magic, "OggS", 4) == 0) return LoadOgg(path, error);
  return LoadWav(path, error);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return nullptr;
  };
  std::vector<unsigned char> b;
  if (!ReadAll(path, &b)) return fail("cannot read a sound file");
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
    return fail("not a WAV file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const unsigned char* samples = nullptr;
  size_t sampleBytes = 0;
  // Chunks are word aligned; unknown ones (LIST, fact, cue) are skipped.
  for (size_t p = 12; p + 8 <= b.size();) {
    uint32_t size = U32(&b[p + 4]);
    const unsigned char* body = &b[p + 8];
    size_t available = b.size() - (p + 8);
    if (!std::memcmp(&b[p], "fmt ", 4)) {
      // The last field read below, the bit depth, ends at byte 16 of the body.
      if (size < 16 || available < 16) return fail("short format chunk");
      format = U16(body);
      channels = U16(body + 2);
      rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(body + 24);  // extensible: the sub-format's tag
    } else if (!std::memcmp(&b[p], "data", 4)) {
      samples = body;
      sampleBytes = std::min<size_t>(size, available);  // a truncated file keeps what it has
    }
    // An odd-sized chunk is followed by a pad byte: size 5 moves on by 8 + 5 + 1 = 14.
    p += 8 + static_cast<size_t>(size) + (size & 1);
  }
  if (!channels || !rate) return fail("no format chunk");
  // An empty data chunk still sets the pointer, so it loads as a clip with no samples.
  if (!samples) return fail("no data chunk");
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool ieee = format == 3 && bits == 32;
  if (!pcm && !ieee)
    return fail("unsupported WAV encoding " + std::to_string(format) + "/" + std::to_string(bits));
  // The encoding check leaves only 8, 16, 24 or 32 bits, so the width is 1 to 4 bytes; an
  // incomplete last sample is dropped by the division.
  size_t width = bits / 8;
  size_t count = sampleBytes / width;
  std::vector<float> data(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* s = samples + i * width;
    // Float data borrows case 0, since its 32 bits would otherwise select the 32-bit integer
    // branch.
    switch (ieee ? 0 : bits) {
      case 0: {
        uint32_t u = U32(s);
        std::memcpy(&data[i], &u, 4);
        break;
      }
      // 8-bit samples are unsigned with silence at 128: 0 becomes -1 and 255 becomes 127/128.
      case 8: data[i] = (static_cast<int>(s[0]) - 128) / 128.0f; break;
      case 16: data[i] = static_cast<int16_t>(U16(s)) / 32768.0f; break;
      case 24:
        // The three bytes go into the top of a 32-bit word so that their sign bit becomes its sign
        // bit: 00 00 80 gives -1.0.
        data[i] = static_cast<int32_t>((s[0] << 8 | s[1] << 16 | static_cast<uint32_t>(s[2]) << 24)) /
                  2147483648.0f;
        break;
      default: data[i] = static_cast<int32_t>(U32(s)) / 2147483648.0f; break;
    }
  }
  return Create(Stem(path), std::move(data), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::LoadOgg(const std::string& path, std::string* error) {
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
  if (!v) {
    if (error) *error = path + ": not an OGG Vorbis file";
    return nullptr;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  std::vector<float> data;
  std::vector<float> chunk(4096 * info.channels);
  for (;;) {
    // Takes the buffer size in floats but returns frames per channel, hence the multiplication
    // when appending; zero marks the end of the stream.
    int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk.data(),
                                                          static_cast<int>(chunk.size()));
    if (frames <= 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + frames * info.channels);
  }
  stb_vorbis_close(v);
  return Create(Stem(path), std::move(data), info.channels, static_cast<int>(info.sample_rate));
}

}  // namespace engine
