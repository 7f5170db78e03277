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

// A strip through two or more points, facing the camera, with a width and a colour each blended from
// start to end.
class LineRenderer : public Component {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::white(), endColor = Color::white();

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : n); }
  void SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions[index] = p;
  }
  Vector3 GetPosition(int index) const { return positions.at(index); }
  void SetWidth(float start, float end) { startWidth = start, endWidth = end; }
  void SetColors(Color start, Color end) { startColor = start, endColor = end; }
  Vector3 WorldPoint(int index) const;

  void OnEnable() override { Registry<LineRenderer>::Add(this); }
  void OnDisable() override { Registry<LineRenderer>::Remove(this); }
  static void Describe(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
  }
};

}  // namespace engine
