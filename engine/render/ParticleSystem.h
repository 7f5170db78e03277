#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace engine {

// Camera-facing particles emitted from the object's origin into a cone around its +Z. In world space a
// particle stays where it was emitted as the object moves; in local space it moves with the object.
class ParticleSystem : public Component {
 public:
  enum class SimulationSpace { Local, World };
  bool playOnAwake = true;
  bool loop = true;
  float duration = 5.0f;       // seconds of emission of one cycle
  float emissionRate = 10.0f;  // particles per second
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Color startColor = Color::white();
  float startLifetime = 5.0f;
  float gravityModifier = 0.0f;
  float coneAngle = 25.0f;  // degrees off +Z
  int maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int randomSeed = 1;

  void Play();
  // Stops emitting; live particles run out their lifetime. Clear() removes them.
  void Stop();
  void Clear() { particles_.clear(); }
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  struct Particle {
    Vector3 position, velocity;  // in simulation space
    float age, lifetime, size;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  // A particle's position in world space.
  Vector3 WorldPosition(const Particle& p) const;

  void Awake() override;
  void Update() override;
  void OnEnable() override { Registry<ParticleSystem>::Add(this); }
  void OnDisable() override { Registry<ParticleSystem>::Remove(this); }
  static void Describe(TypeBuilder<ParticleSystem>& t);

 private:
  float Unit();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0, emitDebt_ = 0;
  uint32_t state_ = 0;
};

}  // namespace engine
