/*
 * Fills a progress bar while a scene loads: Start launches the coroutine that stores the load
 * handle, and Update reads that handle each frame.
 */
#include "game/flow/Loading.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/common/GameKeys.h"
#include "game/flow/CanvasScale.h"

using namespace engine;

void Loading::Start() {
  StartCoroutine(loadNow());
  if (myScale) {
    myScale->scaleFactor =
        CanvasScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  } else {
    Log::Error("Loading: no canvas scaler set");
  }
}

void Loading::Update() {
  if (!myBar) return;
  // Before the handle exists the bar is empty, and the cap keeps it from overshooting.
  float progress = async ? std::min(async->progress(), 1.0f) : 0.0f;
  myBar->SetLocalScale({progress, 1, 1});
}

Routine Loading::loadNow() {
  async = SceneManager::LoadSceneAsync(keys::LoadLevel.Get());
  auto loaded = WaitFor(async);
  co_await loaded;
}
