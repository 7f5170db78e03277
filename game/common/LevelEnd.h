#pragma once
#include "engine/core/Component.h"

// The end-of-level interface. The in-level menu carries these flags and polls them every frame: on
// either it pauses the game, and on GameFinished it also records progress. Components end a level only
// through the calls below, which set a flag and never clear one.
class LevelEndFlags : public engine::Component {
 public:
  bool pause = false;
  bool GameFinished = false;
  bool GameFailed = false;
};

namespace level_end {

// Where a component finds the menu: by the canvas's name "GameCanvas", or by its tag "GameController".
enum class Find { ByName, ByTag };

// The menu's flags, or null with an error naming `who` when the scene lacks the canvas or its menu.
LevelEndFlags* Flags(const char* who, Find find = Find::ByName);

// Success: GameFinished, then pause. False when there is no menu to tell.
bool Succeed(const char* who, Find find = Find::ByName);
// Failure: GameFailed, even after a success (what the menu shows then is its own rule).
bool Fail(const char* who, Find find = Find::ByName);
// Failure unless the level is already won, for the causes that must not spoil a finish.
bool FailUnlessWon(const char* who, Find find = Find::ByName);

}  // namespace level_end
