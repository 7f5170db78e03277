/*
 * Serves clips from a static map keyed by full path, so later requests for a path share the object
 * its first request loaded.
 */
#include "game/environment/EnvironmentClips.h"

#include <map>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

std::shared_ptr<AudioClip> EnvironmentClip(const AssetRef& clip) {
  if (clip.path.empty()) return nullptr;
  static std::map<std::string, std::shared_ptr<AudioClip>> loaded;
  std::string path = AudioSource::contentRoot + "/" + clip.path;
  auto it = loaded.find(path);
  if (it != loaded.end()) return it->second;
  std::string error;
  auto decoded = AudioClip::Load(path, &error);
  if (!decoded) Log::Error(error);
  // A failed load is stored too, as null, so the next request neither reads the file nor logs
  // again.
  loaded[path] = decoded;
  return decoded;
}

std::shared_ptr<AudioClip> RandomEnvironmentClip(const std::vector<AssetRef>& clips) {
  if (clips.empty()) return nullptr;
  return EnvironmentClip(clips[Random::Range(0, static_cast<int>(clips.size()))]);
}
