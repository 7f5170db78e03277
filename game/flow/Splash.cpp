/*
 * Waits ten seconds in a coroutine and then loads "Main" asynchronously, while the volume control
 * sets the listener's volume and the stored mute flag.
 */
#include "game/flow/Splash.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "game/common/GameKeys.h"

using namespace engine;

void Splash::Start() {
  Application::targetFrameRate = 60;
  Screen::sleepTimeout() = Screen::NeverSleep;
  StartCoroutine(LoadingScene("Main"));
}

void Splash::Sound(float value) {
  AudioListener::SetVolume(value);
  // Only a volume of zero or below stores 1; 0.01 still counts as unmuted.
  keys::mute.Set(value <= 0 ? 1 : 0);
}

Routine Splash::LoadingScene(std::string sceneName) {
  co_await WaitForSeconds(10.0f);
  operation = SceneManager::LoadSceneAsync(sceneName);
  auto loaded = WaitFor(operation);
  co_await loaded;
}
