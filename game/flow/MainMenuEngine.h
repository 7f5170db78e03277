#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"

// The main menu: the paged career list, resuming the career, free driving with a vehicle showcase,
// the trophies panel, quitting and the maker's links. It works only through the store and objects
// found by name; a chosen level leaves through "Show" on the "MainCamera" object.
class MainMenuEngine : public engine::Component {
 public:
  engine::Ref<engine::Transform> List;  // child 0: the list panel, whose children 0..3 are the pages
  std::vector<engine::Ref<engine::GameObject>> LevelList;
  std::vector<int> LevelReqs;  // level code "LastFinished" must reach, per entry
  int ListElement = 0;
  std::vector<int> FreeCarList;  // vehicle index written to "FreeCarNo", per free-mode entry
  std::vector<int> FreeCarReq;
  int FreeLevelNo = 0;
  int FreeCarNo = -1;  // cursor; the first display shows entry 0

  void Start() override;

  void SetState(int x);
  void SetLevel(int x);
  void ResumeCareer();
  void OnOff();
  void PanoElements(int x);
  void TropOnOff();
  void OnOffFreeList();
  void FreeList();
  void OpenFreeLevel();
  void OpenLeader(const std::string& id);
  void QuitGame();
  void FaceBook();
  void Games();

  static void Describe(engine::TypeBuilder<MainMenuEngine>& t) {
    ENGINE_FIELDS(t, List, LevelList, LevelReqs, ListElement, FreeCarList, FreeCarReq, FreeLevelNo);
    t.Message("SetState", &MainMenuEngine::SetState)
        .Message("SetLevel", &MainMenuEngine::SetLevel)
        .Message("ResumeCareer", &MainMenuEngine::ResumeCareer)
        .Message("OnOff", &MainMenuEngine::OnOff)
        .Message("PanoElements", &MainMenuEngine::PanoElements)
        .Message("TropOnOff", &MainMenuEngine::TropOnOff)
        .Message("OnOffFreeList", &MainMenuEngine::OnOffFreeList)
        .Message("FreeList", &MainMenuEngine::FreeList)
        .Message("OpenFreeLevel", &MainMenuEngine::OpenFreeLevel)
        .Message("OpenLeader", &MainMenuEngine::OpenLeader)
        .Message("QuitGame", &MainMenuEngine::QuitGame)
        .Message("FaceBook", &MainMenuEngine::FaceBook)
        .Message("Games", &MainMenuEngine::Games);
    t.LooksUpTag("MainCamera")
        .LooksUpObject("CarList")
        .LooksUpObject("FreeIcons")
        .LooksUpObject("FreeItems")
        .LooksUpObject("TrophiList")
        .LooksUpObject("PauseMenuIcons")
        .LooksUpObject("ChangeThis1")
        .LooksUpObject("ChangeThis2")
        .LooksUpObject("Resumer");
  }
};

// The maker's two pages, read from content/settings/links.json: {"FaceBook": url, "Games": url}.
// A missing or bad file logs and gives empty addresses.
struct MenuLinks {
  std::string FaceBook;
  std::string Games;
  static MenuLinks Read(const std::string& path);
};
