/*
 * Eases the game into a pause, shows the end panels and sends the player on to the next scene.
 * Update acts each frame on the pause, GameFinished and GameFailed flags, which other components
 * may set. The button handlers that leave the level store the scene to load and then call
 * SendShow, which starts the scene change, so the store has to be written first.
 */
#include "game/flow/PauseResumeMenu.h"

#include "ads/core/AddsCalling.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/common/GameKeys.h"
#include "game/flow/CanvasScale.h"
#include "game/flow/OptionsMenu.h"
#include "game/flow/SelectStateAndCar.h"

using namespace engine;

namespace {
void SendShow() {
  // Leaving the level always goes through the scene-change hook on the canvas.
  if (GameObject* canvas = GameObject::Find("GameCanvas")) canvas->SendMessage("Show");
}
}  // namespace

void PauseResumeMenu::Start() {
  if (myScale)
    myScale->scaleFactor =
        CanvasScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void PauseResumeMenu::Update() {
  // Keeps about 50 physics steps per real second: at half speed the step is 0.01 of game time.
  Time::SetFixedDeltaTime(Time::timeScale() * 0.02f);
  // Without InGame nothing below runs, including the recording of a finish.
  if (!InGame) return;
  if (pause) {
    // TimeScaler is the length of the last unpaused frame, held while paused: at 1/60 s each
    // paused frame takes about 8% off the remaining speed.
    float t = Mathf::Clamp01(TimeScaler * 5.0f);
    Time::SetTimeScale(Time::timeScale() + (0.0f - Time::timeScale()) * t);
    float step = TimeScaler * 10.0f;
    InGame->SetLocalScale(Vector3::MoveTowards(InGame->localScale(), {4, 4, 4}, step));
    if (PauseMenu) PauseMenu->SetLocalScale(Vector3::MoveTowards(PauseMenu->localScale(), {1, 1, 1}, step));
  } else {
    InGame->SetLocalScale({1, 1, 1});
    if (PauseMenu) PauseMenu->SetLocalScale({0, 0, 0});
    Time::SetTimeScale(1.0f);
    Time::SetFixedDeltaTime(Time::timeScale() * 0.02f);
    TimeScaler = Time::unscaledDeltaTime();
  }
  if (GameFinished) {
    // GameFinished stays set on later frames, so Saver limits the recording to one time.
    if (!Saver) {
      Saver = true;
      FinishedLevel();
    }
    pause = true;
    ShowElement(1);
  }
  // A failure after a win in the same frame leaves the fail panel up.
  if (GameFailed) {
    pause = true;
    ShowElement(0);
  }
}

void PauseResumeMenu::ShowElement(int shown) {
  if (!Elementals) return;
  // The shown panel comes last, after the other two are off: 1 gives the order 2, 0, 1.
  for (int i : {2, 1 - shown, shown})
    if (Transform* e = Elementals->GetChild(i)) e->gameObject()->SetActive(i == shown);
}

void PauseResumeMenu::FinishedLevel() {
  int code = keys::LevelCode(keys::LoadLevel.Get(), keys::LevelState.Get());
  // Replaying an earlier level never lowers the saved progress.
  if (keys::LastFinished.Get() < code) keys::LastFinished.Set(code);
}

void PauseResumeMenu::UnPauser() {
  // Pausing is an ad opportunity; resuming never is.
  if (!pause)
    if (ads::AddsCalling* facade = ads::AddsCalling::Instance()) facade->ShowAds();
  pause = !pause;
}

void PauseResumeMenu::Restart() {
  keys::LoadLevel.Set(Engine::current().activeSceneIndex());
  SendShow();
}

void PauseResumeMenu::NextLevel() {
  int scene = Engine::current().activeSceneIndex();
  auto* setup = GetComponent<SelectStateAndCar>();
  if (Tutorial) {
    Log::Info("!Tutorial if's else");
    keys::LoadLevel.Set(3);
    keys::LevelState.Set(0);
  } else if (setup && setup->CurrentState < setup->MaxState) {
    Log::Info("!Tutorial if");
    keys::LevelState.Set(keys::LevelState.Get() + 1);
    keys::LoadLevel.Set(scene);
  } else {
    Log::Info("!Tutorial else");
    // MainMenuEngine::Start reads this as the list page to open: scene 3 gives page 1.
    keys::ElementNo.Set(scene - 2);
    keys::FinishedSerie.Set(scene);
    keys::LoadLevel.Set(1);
  }
  SendShow();
}

void PauseResumeMenu::MainMenu() {
  keys::LoadLevel.Set(1);
  SendShow();
}

void PauseResumeMenu::OptionsOnOff() { ToggleOptionsPanel(); }
