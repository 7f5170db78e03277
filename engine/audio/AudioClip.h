#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved float samples in -1..1 at the clip's own rate.
class AudioClip {
 public:
  // WAV (PCM 8, 16, 24 or 32 bit, or 32-bit float) or OGG Vorbis, by the file's contents.
  // Null with a message naming the file on failure.
  static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error);
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string* error);
  static std::shared_ptr<AudioClip> LoadOgg(const std::string& path, std::string* error);
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> interleaved, int channels,
                                           int frequency);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames (one sample per channel each).
  int samples() const { return channels_ ? static_cast<int>(data_.size() / channels_) : 0; }
  float length() const { return frequency_ ? static_cast<float>(samples()) / frequency_ : 0.0f; }
  float Sample(int frame, int channel) const {
    return data_[static_cast<size_t>(frame) * channels_ + channel];
  }
  const std::vector<float>& data() const { return data_; }

 private:
  std::string name_;
  std::vector<float> data_;
  int channels_ = 1;
  int frequency_ = 44100;
};

}  // namespace engine
