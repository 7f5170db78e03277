/*
 * Builds small sound files byte by byte, writes them to the temporary directory and loads them
 * with AudioClip::Load. Le encodes the numbers, Wav puts the chunks together and Write stores the
 * result under a name that the clip then takes as its own. Good files are checked for their
 * decoded samples, bad ones for a null clip and the exact error text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {

// Lowest byte first, as RIFF stores numbers: Le(0x4000, 2) gives the bytes 00 40.
std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// A RIFF file with a format chunk, an odd-sized chunk to skip, and a data chunk.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
  // The last three fields are bytes per second, bytes per frame and bits per sample. For 16-bit
  // stereo at 22050 Hz that is 88200, 4 and 16.
  std::string fmt = Le(format, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * channels * bits / 8, 4) +
                    Le(channels * bits / 8, 2) + Le(bits, 2);
  // The LIST chunk states a size of 3 but takes up 4 bytes, since RIFF pads chunks to an even
  // length. A reader that skips just the stated size would miss the "data" tag.
  std::string body = "WAVEfmt " + Le(16, 4) + fmt + "LIST" + Le(3, 4) + "abc" + std::string(1, '\0') +
                     "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

// Replaces any file of that name; the caller removes it.
std::string Write(const std::string& name, const std::string& bytes) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

TEST(AudioClip, ReadsWavSampleFormats) {
  float half = 0.5f;
  uint32_t halfBits;
  std::memcpy(&halfBits, &half, 4);
  struct Case {
    const char* what;
    std::string file;
    int channels;
    std::vector<float> samples;
  };
  // Integer samples are scaled to -1..1: 0x4000 is 16384 / 32768 = 0.5. 8-bit samples are unsigned
  // around 0x80, so 0xc0 is (192 - 128) / 128 = 0.5. That string needs its length given because it
  // ends in a zero byte.
  const Case cases[] = {
      {"16-bit stereo",
       Wav(1, 2, 22050, 16, Le(0x4000, 2) + Le(0xC000, 2) + Le(0x7fff, 2) + Le(0x8000, 2)),
       2,
       {0.5f, -0.5f, 32767 / 32768.0f, -1}},
      {"8-bit mono", Wav(1, 1, 22050, 8, std::string("\x80\xc0\x00", 3)), 1, {0, 0.5f, -1}},
      {"24-bit mono", Wav(1, 1, 22050, 24, Le(0x400000, 3) + Le(0xC00000, 3)), 1, {0.5f, -0.5f}},
      {"32-bit float", Wav(3, 1, 22050, 32, Le(halfBits, 4)), 1, {0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Write("clip-test.wav", c.file);
    std::string error;
    auto clip = AudioClip::Load(path, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "clip-test");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->data(), c.samples);
    std::remove(path.c_str());
  }
}

TEST(AudioClip, RefusesWhatItCannotPlay) {
  // The cut at 36 bytes keeps the 12-byte RIFF header and the 24-byte format chunk, so the file
  // ends before any data chunk.
  const std::pair<std::string, std::string> bad[] = {
      {"RIFX....WAVE", "not a WAV file"},
      {Wav(2, 1, 22050, 4, "\x01\x02"), "unsupported WAV encoding 2/4"},
      {"RIFF" + Le(4, 4) + "WAVE", "no format chunk"},
      {Wav(1, 1, 8000, 16, "").substr(0, 36), "no data chunk"},
      {"OggS but no real stream", "not an OGG Vorbis file"},
      {"", "cannot read a sound file"},
  };
  for (auto& [bytes, message] : bad) {
    std::string path = Write("bad-clip.wav", bytes);
    std::string error;
    EXPECT_EQ(AudioClip::Load(path, &error), nullptr) << message;
    EXPECT_EQ(error, path + ": " + message);
    std::remove(path.c_str());
  }
  std::string error;
  // For a missing file just the null result is checked, not the message.
  EXPECT_EQ(AudioClip::Load("/nonexistent/horn.ogg", &error), nullptr);
}

}  // namespace
