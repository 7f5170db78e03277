/*
 * Renders AudioSource components through an AudioMixer and measures the interleaved stereo floats
 * that come out. The fixture supplies an engine, a listener and helpers: Source places a speaker,
 * Pull renders the next stretch of time, and Rms sums up a channel's loudness. Playback moves on
 * with each Pull, so the order and length of the pulls decide what the time checks expect. One
 * test goes through AudioSystem and a silent device instead, where engine frames drive the clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

constexpr int kRate = 48000;

// A sine that starts at zero, mono and at the mixer's own rate, so at pitch 1 one clip sample
// matches one output frame.
std::shared_ptr<AudioClip> Tone(float hz, float seconds, float amplitude = 0.5f) {
  std::vector<float> s(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * std::sin(2 * static_cast<float>(M_PI) * hz * i / kRate);
  return AudioClip::Create("tone", std::move(s), 1, kRate);
}

// With a constant sample the output is simply that value times the gain, so a single sample shows
// the gain.
std::shared_ptr<AudioClip> Level(float value, float seconds) {
  return AudioClip::Create("level", std::vector<float>(static_cast<size_t>(seconds * kRate), value), 1,
                           kRate);
}

// The offset from counts stereo frames, not floats: the sum starts at 2 * from + channel and steps
// by 2. It returns 0 when nothing is left to measure.
float Rms(const std::vector<float>& v, size_t from, int channel) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 2 * from + channel; i < v.size(); i += 2, ++n) sum += double(v[i]) * v[i];
  return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

// A listener at the origin facing +z (its right is +x) and a mixer to pull from.
struct MixerTest : testing::Test {
  // Members are built in this order, so the engine exists before the listener's GameObject is
  // created.
  Engine engine;
  AudioMixer mixer{kRate};
  AudioListener* listener = GameObject::Create("Camera")->AddComponent<AudioListener>();

  // Volume and pause are static on AudioListener and would carry over into the next test.
  void TearDown() override {
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
  }
  AudioSource* Source(std::shared_ptr<AudioClip> clip, Vector3 at = {}) {
    GameObject* o = GameObject::Create("Speaker");
    o->transform()->SetPosition(at);
    auto* s = o->AddComponent<AudioSource>();
    // Keeps the source from starting by itself when enabled; tests call Play when they want sound.
    s->playOnAwake = false;
    s->clip = std::move(clip);
    return s;
  }
  // Two floats per frame, while Render takes the number of frames. Each call continues where the
  // last one stopped.
  std::vector<float> Pull(float seconds) {
    std::vector<float> out(2 * static_cast<size_t>(seconds * kRate));
    mixer.Render(out.data(), static_cast<int>(out.size() / 2));
    return out;
  }
};

TEST_F(MixerTest, LowPassCutsAboveItsCutoffAndPassesBelow) {
  struct Case {
    float toneHz, cutoffHz, q, minGainDb, maxGainDb;
  };
  const Case cases[] = {
      {10000, 500, 1, -200, -20},  // far above the cut-off
      {100, 500, 1, -1, 1},        // well below: unchanged
      {2000, 500, 1, -30, -20},    // two octaves above a two-pole filter: about -24 dB
      {1000, 1000, 5, 10, 16},     // resonance lifts the cut-off band (by Q: about +14 dB)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.toneHz << " Hz through " << c.cutoffHz << " Hz, Q " << c.q);
    AudioSource* s = Source(Tone(c.toneHz, 1));
    // The two half-second pulls together use up the whole one-second tone, so looping keeps it
    // from running out.
    s->loop = true;
    s->Play();
    // Skips the first 4800 frames (0.1 s). The unfiltered level of the same source is the
    // reference for the filtered one.
    float plain = Rms(Pull(0.5f), kRate / 10, 0);
    auto* filter = s->gameObject()->AddComponent<AudioLowPassFilter>();
    filter->cutoffFrequency = c.cutoffHz;
    filter->lowpassResonanceQ = c.q;
    float filtered = Rms(Pull(0.5f), kRate / 10, 0);  // after the filter has settled
    // A ratio in decibels: a tenth of the amplitude gives -20, equal levels give 0.
    float db = 20 * std::log10(filtered / plain);
    EXPECT_GE(db, c.minGainDb);
    EXPECT_LE(db, c.maxGainDb);
    // The source loops, so without its removal it would sound on in the next case's measurements.
    Destroy(s->gameObject());
    engine.ProcessDestroyQueue();
  }
}

TEST_F(MixerTest, PitchTwoPlaysAClipInHalfTheTimeAnOctaveUp) {
  // Counts sign changes in the left channel, which tells how many waves were played whatever their
  // speed.
  auto countCrossings = [](const std::vector<float>& v) {
    int n = 0;
    for (size_t i = 2; i < v.size(); i += 2) n += (v[i - 2] < 0) != (v[i] < 0);
    return n;
  };
  // Gives the frame index of the last non-zero left sample, in effect the length of the sound.
  auto lastSound = [](const std::vector<float>& v) {
    size_t last = 0;
    for (size_t i = 0; i < v.size(); i += 2)
      if (v[i] != 0) last = i / 2;
    return last;
  };
  AudioSource* s = Source(Tone(100, 1));
  s->Play();
  std::vector<float> normal = Pull(1.5f);
  EXPECT_FALSE(s->isPlaying());
  s->pitch = 2;
  s->Play();
  std::vector<float> fast = Pull(1.5f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_NEAR(lastSound(normal), kRate, 2);
  EXPECT_NEAR(lastSound(fast), kRate / 2, 2);
  EXPECT_EQ(countCrossings(fast), countCrossings(normal));  // the same waves, in half the time
}

TEST_F(MixerTest, TheSilentDeviceAdvancesPlaybackWithTheFrameClock) {
  AudioSystem audio(engine, std::make_unique<SilentAudioDevice>(kRate));
  auto framesPlaying = [&](float pitch) {
    AudioSource* s = Source(Level(0.5f, 1));
    s->pitch = pitch;
    s->Play();
    int frames = 0;
    // The cap of 1000 frames makes a source that never ends fail the test instead of hanging it.
    while (s->isPlaying() && frames < 1000) {
      engine.Frame(1.0 / 60);
      ++frames;
    }
    return frames;
  };
  EXPECT_EQ(framesPlaying(1), 60);
  EXPECT_EQ(framesPlaying(2), 30);
  // The two runs take 60 + 30 engine frames, at 48000 / 60 = 800 audio frames each: 72000 in all.
  EXPECT_EQ(static_cast<SilentAudioDevice&>(audio.device()).framesPulled(), kRate * 90 / 60);
}

TEST_F(MixerTest, DistanceBlendAndSideSetTheGainOfEachChannel) {
  struct Case {
    const char* what;
    Vector3 at;
    float blend;
    AudioRolloffMode mode;
    float left, right;
  };
  // The logarithmic gain is minimum / distance, held from maxDistance (10) on: 1 / 10 = 0.1. The
  // linear one falls from 1 at the minimum to 0 at the maximum: (10 - 5.5) / (10 - 1) = 0.5. The
  // blend mixes this with the flat 2D gain: 0.5 * 1 + 0.5 * 0.1 = 0.55.
  const Case cases[] = {
      {"2D ignores distance", {0, 0, 100}, 0, AudioRolloffMode::Logarithmic, 1, 1},
      {"within the minimum distance", {0, 0, 1}, 1, AudioRolloffMode::Logarithmic, 1, 1},
      {"ten times the minimum", {0, 0, 10}, 1, AudioRolloffMode::Logarithmic, 0.1f, 0.1f},
      {"past the maximum holds", {0, 0, 1000}, 1, AudioRolloffMode::Logarithmic, 0.1f, 0.1f},
      {"half-blended", {0, 0, 10}, 0.5f, AudioRolloffMode::Logarithmic, 0.55f, 0.55f},
      {"linear half way", {0, 0, 5.5f}, 1, AudioRolloffMode::Linear, 0.5f, 0.5f},
      {"linear at the maximum", {0, 0, 10}, 1, AudioRolloffMode::Linear, 0, 0},
      {"to the right", {1, 0, 0}, 1, AudioRolloffMode::Logarithmic, 0, 1},
      {"to the left, half 3D", {-1, 0, 0}, 0.5f, AudioRolloffMode::Logarithmic, 1, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* s = Source(Level(0.5f, 1), c.at);
    s->spatialBlend = c.blend;
    s->rolloffMode = c.mode;
    s->maxDistance = 10;
    s->Play();
    std::vector<float> out = Pull(0.1f);
    // Floats 100 and 101 are the left and right samples of frame 50.
    EXPECT_NEAR(out[100], 0.5f * c.left, 1e-4);
    EXPECT_NEAR(out[101], 0.5f * c.right, 1e-4);
    Destroy(s->gameObject());
    engine.ProcessDestroyQueue();
  }
}

TEST_F(MixerTest, ListenerVolumePauseMuteAndOneShots) {
  AudioSource* s = Source(Level(0.5f, 1));
  s->Play();
  AudioListener::SetVolume(0.5f);
  EXPECT_FLOAT_EQ(Pull(0.1f)[0], 0.25f);

  // Pausing everything holds playback where it was.
  AudioListener::SetPause(true);
  EXPECT_EQ(Pull(0.2f)[0], 0);
  // The 0.2 s pulled during the pause did not count.
  EXPECT_NEAR(s->time(), 0.1f, 1e-4);
  AudioListener::SetPause(false);
  AudioListener::SetVolume(1);

  // Muted, or with no listener, it is silent but keeps time.
  s->mute = true;
  EXPECT_EQ(Pull(0.1f)[0], 0);
  s->mute = false;
  listener->SetEnabled(false);
  EXPECT_EQ(Pull(0.1f)[0], 0);
  listener->SetEnabled(true);
  // 0.1 s heard, 0.1 s muted and 0.1 s without a listener.
  EXPECT_NEAR(s->time(), 0.3f, 1e-4);

  s->PlayOneShot(Level(0.25f, 0.1f), 2.0f);
  std::vector<float> out = Pull(0.2f);
  // The clip at 0.5 plus the shot at 0.25 * 2; the sum reaches full scale.
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out.back(), 0.5f);  // the shot is over
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Pull(0.1f)[0], 0);
  s->UnPause();
  s->PlayOneShot(Level(0.25f, 1));
  s->Stop();
  EXPECT_EQ(Pull(0.1f)[0], 0);  // Stop ends one-shots too
}

TEST_F(MixerTest, ALoopWrapsAndDisablingStops) {
  AudioSource* s = Source(Level(0.5f, 0.1f));
  s->loop = true;
  s->Play();
  std::vector<float> out = Pull(0.35f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(out.back(), 0.5f);
  // 0.35 s into a 0.1 s loop is three full turns and 0.05 s.
  EXPECT_NEAR(s->time(), 0.05f, 1e-4);
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Pull(0.1f)[0], 0);

  // A source in a scene plays on enabling by default.
  s->playOnAwake = true;
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
}

// Silent sources are skipped, not mixed, yet keep time with audible ones: a looping murmur out of
// range comes back in step, and a one-shot nobody hears still finishes when it would have.
TEST_F(MixerTest, SilentSourcesCostNoMixingButKeepTheirPlaybackTime) {
  auto loopAt = [&](Vector3 at, float volume) {
    AudioSource* s = Source(Level(0.5f, 0.1f), at);
    s->loop = true;
    s->spatialBlend = 1;
    s->rolloffMode = AudioRolloffMode::Linear;
    s->minDistance = 1;
    s->maxDistance = 10;
    s->volume = volume;
    // An uneven pitch makes the positions fractional, so a skipped source that advanced by another
    // rule than a mixed one would drift from it.
    s->pitch = 1.3f;
    s->Play();
    return s;
  };
  AudioSource* heard = loopAt({0, 0, 2}, 1);
  AudioSource* far = loopAt({0, 0, 50}, 1);
  AudioSource* quiet = loopAt({0, 0, 2}, 0);
  AudioSource* shot = Source(Level(0.5f, 0.3f), {0, 0, 50});
  shot->PlayOneShot(Level(0.5f, 0.25f));

  // A third of a second at pitch 1.3 is about 0.43 s of clip, so the 0.1 s loops have wrapped four
  // times before they are compared.
  for (int i = 0; i < 20; ++i) Pull(1 / 60.0f);
  EXPECT_EQ(mixer.mixedSources(), 1);
  EXPECT_NEAR(far->time(), heard->time(), 1e-5);
  EXPECT_NEAR(quiet->time(), heard->time(), 1e-5);
  EXPECT_TRUE(far->isPlaying());

  // Brought into range, it plays at once from where it would be.
  far->transform()->SetPosition({0, 0, 2});
  // With the other loop off, whatever is heard next comes from the source just moved.
  heard->SetEnabled(false);
  std::vector<float> out = Pull(0.05f);
  EXPECT_EQ(mixer.mixedSources(), 1);
  EXPECT_GT(Rms(out, 0, 0), 0.1f);

  // The unheard one-shot (0.25 s at pitch 1) is gone after 20 / 60 s, and the source no longer counts.
  shot->pitch = 1;
  EXPECT_FALSE(shot->isPlaying());
  far->SetEnabled(false);
  quiet->SetEnabled(false);
  // Near the listener a shot still running would be heard, so silence here shows that it really
  // ended.
  shot->transform()->SetPosition({0, 0, 2});
  EXPECT_EQ(Rms(Pull(0.05f), 0, 0), 0.0f);
}

}  // namespace
