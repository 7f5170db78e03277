#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/CanvasScaler.h"
#include "game/common/LevelEnd.h"

// The in-level menu and the end of a level: other components set GameFinished or GameFailed (often with
// pause) through level_end; this pauses with an eased slow-down, records progress and shows the finish
// or fail panel.
class PauseResumeMenu : public LevelEndFlags {
 public:
  engine::Ref<engine::Transform> InGame;
  engine::Ref<engine::Transform> PauseMenu;
  float TimeScaler = 0;
  engine::Ref<engine::Transform> Elementals;
  engine::Ref<engine::CanvasScaler> myScale;
  bool Tutorial = false;
  bool Saver = false;

  void Start() override;
  void Update() override;

  void UnPauser();
  void Restart();
  void NextLevel();
  void MainMenu();
  void OptionsOnOff();

  static void Describe(engine::TypeBuilder<PauseResumeMenu>& t) {
    ENGINE_FIELDS(t, pause, InGame, PauseMenu, GameFinished, GameFailed, TimeScaler, Elementals, myScale,
                  Tutorial, Saver);
    t.Message("UnPauser", &PauseResumeMenu::UnPauser)
        .Message("Restart", &PauseResumeMenu::Restart)
        .Message("NextLevel", &PauseResumeMenu::NextLevel)
        .Message("MainMenu", &PauseResumeMenu::MainMenu)
        .Message("OptionsOnOff", &PauseResumeMenu::OptionsOnOff);
    t.LooksUpObject("GameCanvas").LooksUpObject("OptionsMenu");
  }

 private:
  void FinishedLevel();
  void ShowElement(int shown);
};
