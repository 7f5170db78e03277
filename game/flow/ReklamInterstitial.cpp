#include "game/flow/ReklamInterstitial.h"

#include "ads/core/AddsCalling.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/common/GameKeys.h"

using namespace engine;

void ReklamInterstitial::Start() {
  int n = keys::countHowManyTimes.Get();
  // The generator is drawn only when a prompt is possible, so other starts leave its sequence alone.
  if (n >= 8 && n % 2 == 0 && Random::Range(1, 4) == 2) {
    if (ads::AddsCalling* facade = ads::AddsCalling::Instance()) facade->ShowRating();
    keys::countHowManyTimes.Set(0);
  } else {
    keys::countHowManyTimes.Set(n + 1);
  }
}

void ReklamInterstitial::Show() {
  if (ads::AddsCalling* facade = ads::AddsCalling::Instance()) facade->ShowAds();
  SceneManager::LoadScene(SceneManager::current().buildList().loading);
}
