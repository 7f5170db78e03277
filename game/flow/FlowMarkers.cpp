/*
 * Loads the scene that the current build list names as loading.
 */
#include "engine/core/SceneManager.h"
#include "game/flow/CanvasBoyut.h"
#include "game/flow/ReklamInterstitial.h"

using namespace engine;

void ReklamInterstitial::Show() { SceneManager::LoadScene(SceneManager::current().buildList().loading); }
