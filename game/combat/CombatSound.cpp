/*
 * Load keeps a decoded clip and Play hands it to the owner's sound source. An empty path means
 * silence by choice and logs nothing; a failed load is logged there, after which Play does
 * nothing.
 */
#include "game/combat/CombatSound.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace engine;

void CombatSound::Load(const Component& owner, const AssetRef& clip) {
  clip_.reset();
  if (clip.path.empty()) return;
  std::string error;
  clip_ = AudioClip::Load(AudioSource::contentRoot + "/" + clip.path, &error);
  if (!clip_) Log::Error(owner.gameObject()->name, ": ", error);
}

void CombatSound::Play(Component& owner) const {
  if (!clip_) return;
  if (AudioSource* source = owner.GetComponent<AudioSource>())
    source->PlayOneShot(clip_);
  else
    Log::Error(owner.gameObject()->name, ": no sound source to play its sound");
}
