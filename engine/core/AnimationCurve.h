#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

// Tangents are slopes (value per unit of time): outTangent leaves the key to the right, inTangent arrives
// from the left. An infinite tangent makes its segment a step that holds the left key's value.
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

// Cubic Hermite segments between keys kept sorted by time, clamped to the end keys outside their range.
// Evaluate is a binary search plus one cubic, so it is fit for per-wheel, per-step lookups.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);

  // 0 for an empty curve; a NaN time reads as the first key.
  float Evaluate(float t) const;
  // Inserts in time order and returns the key's index; a key already at that time is replaced.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }

  // A straight line from (t0, v0) to (t1, v1), flat beyond.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  int length() const { return static_cast<int>(keys_.size()); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  const Keyframe& operator[](int i) const { return keys_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
