/*
 * Mixes the enabled sources into one block of interleaved stereo. Render derives a left and right
 * gain for each source from its volume, pan and place relative to the active listener. An audible
 * source has its clip and one-shots summed into scratch_ by RenderSource and then scaled into the
 * output; a silent one only has its positions moved on by SkipSource. Both routes use the same
 * pitch and step, so a source that becomes audible again is where it would have been.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

// Adds one voice to `mix` by linear interpolation; false once a non-looping voice has run out.
bool RenderVoice(const AudioClip& c, double& pos, float scale, bool loop, double step, float* mix,
                 int frames) {
  const int n = c.samples();
  if (n == 0) return false;
  const bool stereo = c.channels() > 1;
  for (int i = 0; i < frames; ++i) {
    // Tested before reading, as the position may already be at the end after a seek. fmod copes
    // with a step longer than the whole clip.
    if (pos >= n) {
      if (!loop) return false;
      pos = std::fmod(pos, n);
    }
    int a = static_cast<int>(pos);
    // The last frame blends towards the first when looping, for a smooth seam, and otherwise
    // towards itself.
    int b = a + 1 < n ? a + 1 : (loop ? 0 : a);
    float f = static_cast<float>(pos - a);
    float l = c.Sample(a, 0) + (c.Sample(b, 0) - c.Sample(a, 0)) * f;
    // Mono feeds both sides; of a clip with more than two channels only the first two are heard.
    float r = stereo ? c.Sample(a, 1) + (c.Sample(b, 1) - c.Sample(a, 1)) * f : l;
    mix[2 * i] += l * scale;
    mix[2 * i + 1] += r * scale;
    pos += step;
  }
  return loop || pos < n;
}

// Advances one voice by `frames` without reading the clip; false once a non-looping voice has run out.
bool SkipVoice(const AudioClip& c, double& pos, bool loop, double step, int frames) {
  const int n = c.samples();
  if (n == 0) return false;
  pos += step * frames;
  if (pos < n) return true;
  if (!loop) return false;
  pos = std::fmod(pos, n);
  return true;
}

// Below -100 dB, past what 16-bit output resolves: such a source is skipped, not mixed.
constexpr float kInaudible = 1e-5f;

float Rolloff(const AudioSource& s, float distance) {
  // The floor keeps the logarithmic division away from zero, and hi is never below lo. With
  // distances 1 and 500, logarithmic gain at 4 is 0.25 and stays at 0.002 beyond 500; linear gain
  // with 1 and 5 is 0.5 at 3.
  float lo = std::max(s.minDistance, 1e-4f);
  float hi = std::max(s.maxDistance, lo);
  if (s.rolloffMode == AudioRolloffMode::Linear)
    return hi > lo ? 1.0f - Mathf::Clamp01((distance - lo) / (hi - lo)) : (distance <= lo ? 1.0f : 0.0f);
  return lo / Mathf::Clamp(distance, lo, hi);
}

}  // namespace

void AudioMixer::Render(float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  AudioListener* listener = AudioListener::active();
  mixed_ = 0;
  for (AudioSource* s : AudioSource::all()) {
    // A paused source is passed over entirely, so its one-shots hold their positions as well.
    if ((!s->playing_ && s->shots_.empty()) || s->paused_) continue;
    if (AudioListener::pause() && !s->ignoreListenerPause) continue;
    float gain = 0, pan = Mathf::Clamp(s->panStereo, -1.0f, 1.0f);
    // Without a listener, or when muted, the gain stays 0 and the source takes the skip path
    // below.
    if (listener && !s->mute) {
      gain = std::max(s->volume, 0.0f) * AudioListener::volume();
      float blend = Mathf::Clamp01(s->spatialBlend);
      if (blend > 0) {
        Vector3 d = s->transform()->position() - listener->transform()->position();
        float distance = d.Magnitude();
        // The cosine between the direction to the source and the listener's right: 1 is fully
        // right, -1 fully left. A source at the listener's own position has no direction and
        // counts as centred.
        float side = distance > 1e-6f ? Vector3::Dot(d / distance, listener->transform()->right()) : 0.0f;
        gain *= Mathf::Lerp(1.0f, Rolloff(*s, distance), blend);
        pan = Mathf::Lerp(pan, side, blend);
      }
    }
    // Balance: the far side fades, the near side stays at full gain.
    float left = gain * (pan > 0 ? 1 - pan : 1);
    // A pan of 0.5 gives left 0.5 and right 1.
    float right = gain * (pan < 0 ? 1 + pan : 1);
    if (left < kInaudible && right < kInaudible) {
      SkipSource(*s, frames);
      continue;
    }
    ++mixed_;
    RenderSource(*s, frames);
    for (int i = 0; i < frames; ++i) {
      out[2 * i] += scratch_[2 * i] * left;
      out[2 * i + 1] += scratch_[2 * i + 1] * right;
    }
  }
}

void AudioMixer::SkipSource(AudioSource& s, int frames) {
  float pitch = Mathf::Clamp(s.pitch, 0.0f, 3.0f);
  if (s.playing_ && s.clip &&
      !SkipVoice(*s.clip, s.position_, s.loop, static_cast<double>(pitch) * s.clip->frequency() / rate_,
                 frames)) {
    s.playing_ = false;
    s.position_ = 0;
  }
  // The predicate advances each shot as it tests it, so it has to run exactly once per shot.
  std::erase_if(s.shots_, [&](auto& v) {
    return !SkipVoice(*v.clip, v.position, false, static_cast<double>(pitch) * v.clip->frequency() / rate_,
                      frames);
  });
}

void AudioMixer::RenderSource(AudioSource& s, int frames) {
  // RenderVoice adds to the buffer, so it must start at zero for each source.
  scratch_.assign(2 * static_cast<size_t>(frames), 0.0f);
  float pitch = Mathf::Clamp(s.pitch, 0.0f, 3.0f);
  if (s.playing_ && s.clip) {
    // Clip frames per output frame: a 44100 Hz clip at pitch 1 and a 48000 Hz mixer steps by
    // 0.91875. Pitch 0 holds the position.
    double step = static_cast<double>(pitch) * s.clip->frequency() / rate_;
    if (!RenderVoice(*s.clip, s.position_, 1.0f, s.loop, step, scratch_.data(), frames)) {
      s.playing_ = false;
      s.position_ = 0;
    }
  }
  for (auto it = s.shots_.begin(); it != s.shots_.end();) {
    double step = static_cast<double>(pitch) * it->clip->frequency() / rate_;
    if (RenderVoice(*it->clip, it->position, it->volumeScale, false, step, scratch_.data(), frames))
      ++it;
    else
      it = s.shots_.erase(it);
  }
  // Runs on the sum of all voices, because the filter keeps a single history per output channel.
  if (auto* filter = s.GetComponent<AudioLowPassFilter>(); filter && filter->enabled())
    filter->Process(scratch_.data(), frames, rate_);
}

}  // namespace engine
