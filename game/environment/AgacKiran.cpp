#include "game/environment/AgacKiran.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "game/environment/EnvironmentClips.h"
#include "game/environment/SceneryName.h"
#include "game/environment/destroyAfter.h"

using namespace engine;

void AgacKiran::OnCollisionEnter(const Collision& collision) {
  GameObject* tree = SceneryNamed(collision.gameObject, "tree15");
  if (!tree || tree->CompareTag("Terrain")) return;
  // The speed the vehicle came in with: after the solver the tree has already stopped it.
  auto* body = GetComponent<Rigidbody>();
  float speed = body ? body->preVelocity().Magnitude() : 0.0f;
  if (speed * 3.2f <= 1.0f) return;
  tree->tag = "Terrain";  // breaks once
  auto* loose = tree->AddComponent<Rigidbody>();
  loose->drag = 0.5f;
  loose->mass = 200;
  loose->angularDrag = 2;
  tree->AddComponent<destroyAfter>();
  // The trunk gave way: the vehicle goes on with the motion it came in with, not the dead stop (and the
  // pitch over its nose) that a standing trunk gave it in this step; the next step's contact shares it
  // with the loose tree.
  body->SetVelocity(body->preVelocity());
  body->SetAngularVelocity(body->preAngularVelocity());
  if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(RandomEnvironmentClip(Crash));
}
