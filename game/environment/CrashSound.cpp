/*
 * Plays randomly picked clips on the sound source of the component's own object, CrashSound on
 * matching collisions and RandomSounder once at start.
 */
#include "game/environment/CrashSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/environment/EnvironmentClips.h"
#include "game/environment/SceneryName.h"

using namespace engine;

void CrashSound::Start() {
  if (auto* source = GetComponent<AudioSource>()) source->spatialBlend = 1.0f;
}

void CrashSound::OnCollisionEnter(const Collision& collision) {
  auto* source = GetComponent<AudioSource>();
  if (!source) return;
  if (SceneryNamed(collision.gameObject, "Rock")) source->PlayOneShot(RandomEnvironmentClip(Rocks));
  if (SceneryNamed(collision.gameObject, "tree")) source->PlayOneShot(RandomEnvironmentClip(Woods));
}

void RandomSounder::Start() {
  auto* source = GetComponent<AudioSource>();
  auto clip = RandomEnvironmentClip(myClips);
  // An empty list or an unreadable clip gives null here, and the source then keeps its clip and is
  // not started.
  if (!source || !clip) return;
  source->clip = clip;
  source->loop = false;
  source->Play();
}
