/*
 * Looks up the LevelEndFlags component on the menu canvas at each call and raises its flags,
 * keeping no pointer between calls. Succeed, Fail and FailUnlessWon all go through Flags, which
 * logs a missing menu, so a caller only has to test the returned bool.
 */
#include "game/common/LevelEnd.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace level_end {

LevelEndFlags* Flags(const char* who, Find find) {
  engine::GameObject* canvas = find == Find::ByName ? engine::GameObject::Find("GameCanvas")
                                                    : engine::GameObject::FindWithTag("GameController");
  LevelEndFlags* flags = canvas ? canvas->GetComponent<LevelEndFlags>() : nullptr;
  if (!flags) {
    if (find == Find::ByName)
      engine::Log::Error(who, ": no PauseResumeMenu on \"GameCanvas\"");
    else
      engine::Log::Error(who, ": no PauseResumeMenu on the object tagged \"GameController\"");
  }
  return flags;
}

bool Succeed(const char* who, Find find) {
  LevelEndFlags* flags = Flags(who, find);
  if (!flags) return false;
  flags->GameFinished = true;
  flags->pause = true;
  return true;
}

bool Fail(const char* who, Find find) {
  LevelEndFlags* flags = Flags(who, find);
  if (!flags) return false;
  flags->GameFailed = true;
  return true;
}

bool FailUnlessWon(const char* who, Find find) {
  LevelEndFlags* flags = Flags(who, find);
  // False here means either no menu or a level already won, and only the first has been logged.
  if (!flags || flags->GameFinished) return false;
  flags->GameFailed = true;
  return true;
}

}  // namespace level_end
