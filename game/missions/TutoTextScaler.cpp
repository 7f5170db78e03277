/*
 * Pulses a hint element while the player stays in a zone and the asked action is not done. Start
 * records the element's look, each trigger stay either animates from that record or puts it back,
 * and leaving puts it back. The animation keeps no phase of its own; it follows the game clock.
 */
#include "game/missions/TutoTextScaler.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "game/common/LevelOps.h"

using namespace engine;

float TutoTextScaler::PingPong(float v, float length) {
  if (length <= 0) return 0;
  // Floor wraps negative values too. With length 2, v = 5 gives r = 1 and v = 7 gives r = 3; both
  // return 1.
  float r = Mathf::Clamp(v - std::floor(v / (2 * length)) * 2 * length, 0.0f, 2 * length);
  return length - std::fabs(r - length);
}

void TutoTextScaler::Start() {
  if (!myItem) {
    Log::Error("TutoTextScaler: myItem is not set");
    return;
  }
  // Replaces any scene value; Animate and Restore both work from this size and colour, so pulses
  // do not build up.
  mySize = myItem->localScale();
  if (Image* image = myItem->gameObject()->GetComponent<Image>()) StartColor = image->color;
  GameObject* player = GameObject::FindWithTag("Player");
  myCar = player ? player->GetComponent<TolvaCarControllerV2>() : nullptr;
}

void TutoTextScaler::Restore() {
  if (!myItem) return;
  myItem->SetLocalScale(mySize);
  if (Image* image = myItem->gameObject()->GetComponent<Image>()) image->color = StartColor;
}

void TutoTextScaler::Animate(float t) {
  if (!myItem) return;
  // A start scale of 1 swings between 1 and 2.1 every 1.1 s, while the colour below takes 2 s per
  // cycle.
  myItem->SetLocalScale(Vector3(mySize.x + PingPong(2 * t, 1.1f * mySize.x),
                                mySize.y + PingPong(2 * t, 1.1f * mySize.y), mySize.z));
  float k = Mathf::Clamp01(PingPong(t, 1));
  if (Image* image = myItem->gameObject()->GetComponent<Image>())
    image->color = Color(
        StartColor.r + (WarnColor.r - StartColor.r) * k, StartColor.g + (WarnColor.g - StartColor.g) * k,
        StartColor.b + (WarnColor.b - StartColor.b) * k, StartColor.a + (WarnColor.a - StartColor.a) * k);
}

void TutoTextScaler::OnTriggerStay(Collider* other) {
  if (!level_ops::IsPlayer(other)) return;
  float t = static_cast<float>(Time::time());
  // An unset car or hook counts as not done. With both flags set, the hook's block runs last and
  // decides the look.
  if (vites) {
    if (myCar && myCar->rwd)
      Restore();
    else
      Animate(t);
  }
  if (kanca) {
    if (myHook && myHook->baglan)
      Restore();
    else
      Animate(t);
  }
}

void TutoTextScaler::OnTriggerExit(Collider* other) {
  if (level_ops::IsPlayer(other)) Restore();
}
