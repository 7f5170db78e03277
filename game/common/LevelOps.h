#pragma once
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/common/VehicleControl.h"

namespace engine {
class Collider;
class Image;
}  // namespace engine

// The operations every mission and combat component shares. Each names its caller in the error it
// logs when the scene lacks what it needs, and then does nothing (no half-applied step).
namespace level_ops {

// The controller of the object tagged "Player", or null with an error naming `who`.
VehicleControl* PlayerVehicle(const char* who);

// The vehicle stops obeying the player.
bool Freeze(const char* who);
// Freeze, and the vehicle's body loses its velocity in the same step.
bool FreezeAndStop(const char* who);
// Freeze the controller on the object of an entering collider (not searched by tag).
bool FreezeCollider(const char* who, engine::Collider* other);

// Puts the vehicle on the marker's pose in one step: held and kinematic while it moves, so the body
// neither keeps the old pose nor reacts to the jump.
bool Teleport(const char* who, engine::Transform* marker);

// The blackout overlay: the image on "MenuDarkPanel", always black, only its alpha changes.
engine::Image* Blackout(const char* who);
bool RaiseBlackout(const char* who);  // drawn over every other element of the canvas
bool LowerBlackout(const char* who);  // behind them
bool SetBlackout(const char* who, float alpha);
// One frame of a fade toward `target` (0 or 1): at most `rate` × dt; the default rate is 1 per second
// toward black and 3 per second toward clear. Returns the new alpha (or -1 without an overlay).
float FadeBlackout(engine::Image* image, float target, float dt, float rate = 0);

// True when the collider's own object is the player's vehicle (a part with another tag is not).
bool IsPlayer(const engine::Collider* other);
// One routine that waits `seconds` of game time, then signals success or failure for `who`.
engine::Routine SignalAfter(float seconds, const char* who, bool success);
// Plays a clip of the content folder once on the owner's sound source (logged when it cannot).
void PlayOnce(engine::Component& owner, const engine::AssetRef& clip);
// Moves the main camera by a random offset inside a sphere of `radius` (the shake of a blast or a shot).
void ShakeCamera(float radius);

}  // namespace level_ops
