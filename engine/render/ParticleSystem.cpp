/*
 * Simulates particles on the CPU. An update first ages, moves and drops the live ones and then,
 * while playing, emits the number now due, so new particles start at age zero and are not moved
 * until the next update. Random numbers come from a private state seeded in Awake, before Play can
 * lead to any emission there.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  ENGINE_FIELDS(t, playOnAwake, loop, duration, emissionRate, startSpeed, startSize, startColor,
                startLifetime, gravityModifier, coneAngle, maxParticles, randomSeed);
  ENGINE_ENUM(t, simulationSpace, {{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
}

// Its own generator: effects must not shift the game's random sequence (replays depend on it).
float ParticleSystem::Unit() {
  // The top 24 bits of the mixed state become a float from 0 up to but not including 1.
  uint32_t x = state_ += 0x9e3779b9U;
  x ^= x >> 16, x *= 0x7feb352dU, x ^= x >> 15, x *= 0x846ca68bU, x ^= x >> 16;
  return (x >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Awake() {
  state_ = static_cast<uint32_t>(randomSeed);
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  // Playing again while already playing does not restart the cycle.
  if (!playing_) cycleTime_ = 0, emitDebt_ = 0;
  playing_ = true;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Emit(int count) {
  bool world = simulationSpace == SimulationSpace::World;
  const Transform* t = transform();
  // The tangent grows without bound towards 90 degrees, hence the clamp; 25 degrees gives a spread
  // of about 0.47.
  float spread = std::tan(Mathf::Clamp(coneAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    // A uniform point on the cone's unit-distance disc gives the direction.
    float a = Unit() * 2 * Mathf::PI, r = std::sqrt(Unit()) * spread;
    Vector3 dir = Vector3(std::cos(a) * r, std::sin(a) * r, 1).Normalized();
    Particle p;
    p.position = world ? t->position() : Vector3::zero();
    p.velocity = (world ? t->TransformDirection(dir) : dir) * startSpeed;
    p.age = 0, p.lifetime = std::max(startLifetime, 1e-3f), p.size = startSize, p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  float dt = Time::deltaTime();
  Vector3 g = Vector3(0, -9.81f, 0) * gravityModifier;
  // Local velocities use the object's axes, so world-down gravity is turned into them.
  if (simulationSpace == SimulationSpace::Local) g = transform()->InverseTransformDirection(g);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  emitDebt_ += emissionRate * dt;
  // The fraction is carried over: at 10 per second and 0.016 s steps the debt reaches 1.12 on the
  // seventh update, one particle leaves and 0.12 stays.
  int n = static_cast<int>(emitDebt_);
  emitDebt_ -= n;
  Emit(n);
  cycleTime_ += dt;
  if (cycleTime_ >= duration) {
    if (loop)
      cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
    else
      playing_ = false;
  }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::World ? p.position : transform()->TransformPoint(p.position);
}

}  // namespace engine
