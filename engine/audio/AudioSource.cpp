/*
 * Keeps the shared lists of enabled sources and listeners, a source's playback controls, and the
 * low-pass filter's arithmetic. Enabling and disabling maintain the lists, which the mixer reads
 * through all() and active(). The controls only set flags, positions and one-shots; sound is
 * produced, and playback advanced, when the mixer renders.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::vector<AudioSource*>& Sources() {
  static std::vector<AudioSource*> s;
  return s;
}
std::vector<AudioListener*>& Listeners() {
  static std::vector<AudioListener*> l;
  return l;
}

// Keeps the order of the rest, so when the front listener goes, the next one enabled takes over.
template <typename T>
void Remove(std::vector<T*>& v, T* item) {
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

}  // namespace

// ---- listener ------------------------------------------------------------------------------

void AudioListener::OnEnable() { Listeners().push_back(this); }
void AudioListener::OnDisable() { Remove(Listeners(), this); }
AudioListener* AudioListener::active() { return Listeners().empty() ? nullptr : Listeners().front(); }

// ---- low-pass filter -----------------------------------------------------------------------

void AudioLowPassFilter::Process(float* stereo, int frames, int rate) {
  // The ceiling stays below half the sample rate, where the filter design breaks down: at 44100 Hz
  // it is 19845 Hz.
  float fc = Mathf::Clamp(cutoffFrequency, 10.0f, std::min(22000.0f, rate * 0.45f));
  float q = Mathf::Clamp(lowpassResonanceQ, 0.5f, 10.0f);
  // The stored values start at -1, which no clamped setting equals, so the first call computes the
  // coefficients.
  if (fc != coeffFor_[0] || q != coeffFor_[1] || static_cast<float>(rate) != coeffFor_[2]) {
    // The audio-EQ cookbook's low-pass.
    double w0 = 2 * M_PI * fc / rate;
    double alpha = std::sin(w0) / (2 * q);
    double c = std::cos(w0);
    double a0 = 1 + alpha;
    b0_ = (1 - c) / 2 / a0;
    b1_ = (1 - c) / a0;
    b2_ = b0_;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
    coeffFor_[0] = fc;
    coeffFor_[1] = q;
    coeffFor_[2] = static_cast<float>(rate);
  }
  for (int i = 0; i < frames; ++i)
    for (int ch = 0; ch < 2; ++ch) {
      double x = stereo[2 * i + ch];
      double y = b0_ * x + z1_[ch];
      // Needs the old z2_, so it must come before the next line. Both persist between calls, which
      // lets consecutive blocks join without a click.
      z1_[ch] = b1_ * x - a1_ * y + z2_[ch];
      z2_[ch] = b2_ * x - a2_ * y;
      stereo[2 * i + ch] = static_cast<float>(y);
    }
}

// ---- source --------------------------------------------------------------------------------

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clipAsset);  // scenes name the file; `clip` is the decoded one
  ENGINE_FIELDS(t, volume, pitch, loop, mute, playOnAwake, ignoreListenerPause, panStereo, spatialBlend,
                minDistance, maxDistance);
  ENGINE_ENUM(t, rolloffMode,
              {{"Logarithmic", AudioRolloffMode::Logarithmic}, {"Linear", AudioRolloffMode::Linear}});
}

const std::vector<AudioSource*>& AudioSource::all() { return Sources(); }

// A clip assigned beforehand wins over the asset. After a failed load the clip stays null and Play
// does nothing.
void AudioSource::Awake() {
  if (clip || clipAsset.path.empty()) return;
  std::string error;
  clip = AudioClip::Load(contentRoot + "/" + clipAsset.path, &error);
  if (!clip) Log::Error(error);
}

void AudioSource::OnEnable() {
  Sources().push_back(this);
  // Happens on every enabling, not just the first.
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Remove(Sources(), this);
  // Also drops the one-shots, so nothing resumes on re-enabling.
  Stop();
}

// Restarts the main clip from the beginning and leaves running one-shots alone.
void AudioSource::Play() {
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  position_ = 0;
}

void AudioSource::Stop() {
  playing_ = paused_ = false;
  position_ = 0;
  shots_.clear();
}

void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
  // Null clips are refused here because the mixer dereferences every shot's clip unchecked.
  if (shot && isActiveAndEnabled()) shots_.push_back({std::move(shot), 0, volumeScale});
}

// Looks at the main clip only; a source with just one-shots sounding reports false.
bool AudioSource::isPlaying() const { return playing_ && !paused_; }

float AudioSource::time() const { return clip ? static_cast<float>(position_ / clip->frequency()) : 0.0f; }

void AudioSource::SetTime(float seconds) {
  // Stored in clip frames: 2 seconds at 44100 Hz is 88200. A seek to the very end finishes the
  // clip at the next render, or wraps to the start when looping.
  if (clip) position_ = Mathf::Clamp(seconds, 0.0f, clip->length()) * static_cast<double>(clip->frequency());
}

}  // namespace engine
