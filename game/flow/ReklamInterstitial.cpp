#include "game/flow/ReklamInterstitial.h"

#include "engine/core/SceneManager.h"

using namespace engine;

REGISTER_COMPONENT(ReklamInterstitial);

void ReklamInterstitial::Show() { SceneManager::LoadScene(SceneManager::current().buildList().loading); }
