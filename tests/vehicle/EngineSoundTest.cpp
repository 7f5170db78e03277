// The engine as the player hears it: the mixer's output, pitch and loudness, while the jeep idles and
// then climbs through its rpm under full throttle.
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "game/vehicle/GearShifter.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {

constexpr int kRate = 48000;

// The fundamental of a stretch of mono sound: the shortest lag between 30 and 120 Hz whose
// autocorrelation peaks near the highest (longer ones are its multiples), refined between samples.
float Fundamental(const std::vector<float>& x) {
  const int lo = kRate / 120, hi = kRate / 30;
  const int n = static_cast<int>(x.size()) - hi - 1;  // the lags run to hi + 1
  std::vector<double> r(static_cast<size_t>(hi + 2));
  for (int lag = lo - 1; lag <= hi + 1; ++lag) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i + lag)];
    r[static_cast<size_t>(lag)] = s;
  }
  double top = 0;
  for (int lag = lo; lag <= hi; ++lag) top = std::max(top, r[static_cast<size_t>(lag)]);
  int best = lo;
  for (int lag = lo; lag <= hi; ++lag) {
    size_t k = static_cast<size_t>(lag);
    if (r[k] >= 0.85 * top && r[k] >= r[k - 1] && r[k] >= r[k + 1]) {
      best = lag;
      break;
    }
  }
  double a = r[static_cast<size_t>(best - 1)], b = r[static_cast<size_t>(best)],
         c = r[static_cast<size_t>(best + 1)];
  double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
  return static_cast<float>(kRate / (best + shift));
}

float Rms(const std::vector<float>& x) {
  double s = 0;
  for (float v : x) s += v * v;
  return static_cast<float>(std::sqrt(s / std::max<size_t>(1, x.size())));
}

}  // namespace

class EngineSound : public VehicleWorld {
 protected:
  AudioMixer mixer{kRate};
  std::vector<float> heard;  // the left channel, frame by frame

  // Runs frames and mixes the sound of each, as a device would pull it.
  void Listen(float seconds) {
    std::vector<float> out(2 * kRate / 60);
    for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5f); ++f) {
      engine.RunFrames(1);
      mixer.Render(out.data(), kRate / 60);
      for (size_t i = 0; i < out.size(); i += 2) heard.push_back(out[i]);
    }
  }
  std::vector<float> Last(float seconds) const {
    size_t n = static_cast<size_t>(seconds * kRate);
    return {heard.end() - static_cast<long>(n), heard.end()};
  }
};

TEST_F(EngineSound, PitchFollowsTheRpmSmoothlyAndLoudnessTheThrottle) {
  TolvaCarControllerV2* car = Spawn("Jeep");
  ASSERT_NE(car, nullptr);
  // The ears ride in the cab, so distance never changes what is heard.
  auto* ears = GameObject::Create("Ears");
  ears->transform()->SetParent(car->transform(), false);
  ears->AddComponent<AudioListener>();
  // High mode stays in first gear: no gear-change clunks over the engine, and its rpm climbs to near
  // the top as the jeep reaches the mode's cap.
  auto* selector = GameObject::Create("Selector");
  for (int i = 0; i < 4; ++i) GameObject::Create("Marker")->transform()->SetParent(selector->transform());
  auto* shifter = selector->AddComponent<GearShifter>();
  engine.RunFrames(1);
  shifter->High();

  Listen(2);
  const float idlePitch = Fundamental(Last(0.3f));
  const float idleLoudness = Rms(Last(0.3f));
  const float idleRpm = car->EngineRPM;
  ASSERT_GT(idleLoudness, 0.01f) << "the engine is heard at idle";

  axes.vertical = 1;
  const size_t from = heard.size();
  Listen(5);
  const float fullPitch = Fundamental(Last(0.3f));
  const float fullLoudness = Rms(Last(0.3f));
  const float fullRpm = car->EngineRPM;
  ASSERT_GT(fullRpm, idleRpm * 3);

  // The clip's pitch is 1 plus the rpm's share of the range: the heard frequency keeps that ratio.
  auto pitchAt = [car](float rpm) {
    return 1 + Mathf::Clamp01((rpm - car->minEngineRPM / 1.5f) / (car->minEngineRPM + car->maxEngineRPM));
  };
  EXPECT_NEAR(fullPitch / idlePitch, pitchAt(fullRpm) / pitchAt(idleRpm), 0.02f)
      << idlePitch << " Hz at " << idleRpm << " rpm, " << fullPitch << " Hz at " << fullRpm << " rpm";
  // Volume: 0.35 resting, 0.85 at full throttle.
  EXPECT_NEAR(fullLoudness / idleLoudness, 0.85f / 0.35f, 0.25f);

  // Through the climb the pitch glides up: every tenth of a second a little higher or level, never
  // back down and never a jump.
  float last = idlePitch;
  const size_t window = kRate / 10;
  for (size_t at = from; at + window <= heard.size(); at += window) {
    float f =
        Fundamental({heard.begin() + static_cast<long>(at), heard.begin() + static_cast<long>(at + window)});
    EXPECT_LT(f / last, 1.2f) << "a jump at " << (at - from) / float(kRate) << " s";
    EXPECT_GT(f / last, 0.99f) << "falling at " << (at - from) / float(kRate) << " s";
    last = f;
  }
  // And the sound never clicks: no sample leaps much further from the last than the sound moves.
  double sum = 0, jump = 0;
  for (size_t i = from + 1; i < heard.size(); ++i) {
    double d = std::fabs(heard[i] - heard[i - 1]);
    sum += d * d, jump = std::max(jump, d);
  }
  double typical = std::sqrt(sum / static_cast<double>(heard.size() - from - 1));
  EXPECT_LT(jump, 8 * typical) << "largest step " << jump << ", typical " << typical;
}
