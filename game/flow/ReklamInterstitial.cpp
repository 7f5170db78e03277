#include "game/flow/ReklamInterstitial.h"

#include "engine/core/SceneManager.h"

using namespace engine;

void ReklamInterstitial::Show() { SceneManager::LoadScene(SceneManager::current().buildList().loading); }
