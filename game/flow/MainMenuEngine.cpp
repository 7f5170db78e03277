/*
 * Turns menu button messages into store writes and panel switches. Start locks the career entries
 * the player's progress has not reached and reopens the list on a page handed over in ElementNo. A
 * choice must put its state or game mode in the store before SetLevel, which writes LoadLevel and
 * sends Show to the camera to leave the menu. The list, trophies and free-drive panels are toggled
 * by their active flag, while the pause icons are moved far aside instead of switched off.
 */
#include "game/flow/MainMenuEngine.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/GameKeys.h"

using namespace engine;

namespace {

constexpr Vector3 kOffScreen{7000, 0, 0};

// Child 0 of a named holder: the panels of the menu sit under holders that stay active.
GameObject* PanelUnder(const char* holder) {
  GameObject* h = GameObject::Find(holder);
  if (!h) {
    Log::Error("MainMenuEngine: no object \"", holder, "\"");
    return nullptr;
  }
  Transform* panel = h->transform()->GetChild(0);
  return panel ? panel->gameObject() : nullptr;
}

void MoveIcons(Vector3 position) {
  if (GameObject* icons = GameObject::Find("PauseMenuIcons")) icons->transform()->SetLocalPosition(position);
}

void OpenLink(const std::string& which) {
  MenuLinks links = MenuLinks::Read(ContentRootPath() + "/settings/links.json");
  const std::string& url = which == "FaceBook" ? links.FaceBook : links.Games;
  if (url.empty()) {
    Log::Error("MainMenuEngine: no address for ", which);
    return;
  }
  Application::OpenURL(url);
}

}  // namespace

MenuLinks MenuLinks::Read(const std::string& path) {
  MenuLinks links;
  std::ifstream in(path);
  // With exceptions off, a missing or malformed file parses to a discarded value, which is not an
  // object, so both failures end in the log line below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) {
    Log::Error("cannot read the menu links from ", path);
    return links;
  }
  if (j.contains("FaceBook") && j["FaceBook"].is_string()) links.FaceBook = j["FaceBook"];
  if (j.contains("Games") && j["Games"].is_string()) links.Games = j["Games"];
  return links;
}

void MainMenuEngine::Start() {
  int last = keys::LastFinished.Get();
  Log::Info("LastFinished ", last);
  if (last > 9) {
    for (const char* label : {"ChangeThis1", "ChangeThis2"})
      if (GameObject* o = GameObject::Find(label))
        if (Text* text = o->GetComponent<Text>()) text->text = "Level List";
  }
  // An entry opens when its requirement is at or below the saved code: with 23 saved, a
  // requirement of 23 opens and 24 stays locked. Locked entries lose the components that take
  // input; open ones get a transparent image.
  for (size_t i = 0; i < LevelList.size(); ++i) {
    GameObject* entry = LevelList[i].get();
    if (!entry) continue;
    // An entry without a requirement stays locked rather than reading past the table.
    bool open = i < LevelReqs.size() && LevelReqs[i] <= last;
    if (!open) {
      if (auto* b = entry->GetComponent<Button>()) Destroy(b);
      if (auto* e = entry->GetComponent<EventTrigger>()) Destroy(e);
    } else if (auto* image = entry->GetComponent<Image>()) {
      image->color = Color::clear();
    }
  }
  // One-shot handover from PauseResumeMenu::NextLevel: finishing scene 3 stores 1, so page 1 opens
  // here. OnOff toggles, so the panel has to start inactive, and the key is deleted so that the
  // next visit does not open the list again.
  if (keys::ElementNo.Exists()) {
    OnOff();
    ListElement = keys::ElementNo.Get();
    PanoElements(0);
    keys::ElementNo.Delete();
  }
  // Resuming needs a code of at least 10 and no higher than the last requirement, so LevelReqs
  // must end with its highest value.
  if (last < 10 || LevelReqs.empty() || last > LevelReqs.back())
    if (GameObject* resumer = GameObject::Find("Resumer")) Destroy(resumer);
  if (GameObject* cars = GameObject::Find("CarList"); cars && cars->transform()->childCount() > 0) {
    int pick = Random::Range(0, cars->transform()->childCount());
    cars->transform()->GetChild(pick)->gameObject()->SetActive(true);
  }
}

// Each choice names itself in the log: a bare number there says nothing to whoever reads it.
void MainMenuEngine::SetState(int x) {
  Log::Info("SetState ", x);
  keys::LevelState.Set(x);
  keys::GameMode.Set(0);
}

// LoadLevel has to be stored before Show goes out, since Show starts the scene change that reads
// it.
void MainMenuEngine::SetLevel(int x) {
  Log::Info("SetLevel ", x);
  keys::LoadLevel.Set(x);
  if (GameObject* camera = GameObject::FindWithTag("MainCamera")) camera->SendMessage("Show");
}

void MainMenuEngine::ResumeCareer() {
  int last = keys::LastFinished.Get();
  switch (last) {
    // A state that closes its scene: the career goes on with state 0 of the next scene.
    case 20: SetState(0), SetLevel(3); break;
    case 38: SetState(0), SetLevel(4); break;
    case 49: SetState(0), SetLevel(5); break;
    case 59: SetState(0), SetLevel(6); break;
    // Tens are the scene, units the finished state: 23 gives state 3 + 1 = 4 in scene 2.
    default: SetState(last - (last / 10) * 10 + 1); SetLevel(last / 10);
  }
}

void MainMenuEngine::OnOff() {
  Transform* panel = List ? List->GetChild(0) : nullptr;
  if (!panel) return;
  if (panel->gameObject()->activeSelf()) {
    panel->gameObject()->SetActive(false);
    MoveIcons({0, 0, 0});
    return;
  }
  panel->gameObject()->SetActive(true);
  MoveIcons(kOffScreen);
  if (GameObject* trophies = PanelUnder("TrophiList"); trophies && trophies->activeSelf())
    trophies->SetActive(false);
}

void MainMenuEngine::PanoElements(int x) {
  // Steps of one wrap around: 3 + 1 gives page 0, and 0 - 1 gives page 3.
  ListElement += x;
  if (ListElement >= 4) ListElement = 0;
  if (ListElement < 0) ListElement = 3;
  Transform* panel = List ? List->GetChild(0) : nullptr;
  if (!panel) return;
  for (int k = 0; k < 4; ++k)
    if (Transform* page = panel->GetChild(k)) page->gameObject()->SetActive(k == ListElement);
}

void MainMenuEngine::TropOnOff() {
  GameObject* trophies = PanelUnder("TrophiList");
  if (!trophies) return;
  if (trophies->activeSelf()) {
    trophies->SetActive(false);
    return;
  }
  trophies->SetActive(true);
  Transform* list = List ? List->GetChild(0) : nullptr;
  if (list && list->gameObject()->activeSelf()) list->gameObject()->SetActive(false);
}

void MainMenuEngine::OnOffFreeList() {
  GameObject* free = PanelUnder("FreeItems");
  if (!free) return;
  if (free->activeSelf()) {
    free->SetActive(false);
    MoveIcons({0, 0, 0});
    return;
  }
  MoveIcons(kOffScreen);
  free->SetActive(true);
  // FreeList advances the cursor first, so each opening shows the next car rather than the one
  // last seen.
  FreeList();
}

void MainMenuEngine::FreeList() {
  FreeCarNo = FreeCarNo + 1 >= 11 ? 0 : FreeCarNo + 1;
  GameObject* cars = GameObject::Find("CarList");
  GameObject* icons = GameObject::Find("FreeIcons");
  if (!cars) Log::Error("MainMenuEngine: no object \"CarList\"");
  for (int j = 0; j < static_cast<int>(FreeCarReq.size()); ++j) {
    if (Transform* car = cars ? cars->transform()->GetChild(j) : nullptr)
      car->gameObject()->SetActive(j == FreeCarNo);
    if (j != FreeCarNo) continue;
    // A locked car is still displayed, with the second icon in place of the first, but it is not
    // written to the store.
    bool open = keys::LastFinished.Get() >= FreeCarReq[j];
    // A vehicle without an index in the table cannot be chosen.
    if (open && j < static_cast<int>(FreeCarList.size())) keys::FreeCarNo.Set(FreeCarList[j]);
    Transform* start = icons ? icons->transform()->GetChild(0) : nullptr;
    Transform* locked = icons ? icons->transform()->GetChild(1) : nullptr;
    if (start) start->gameObject()->SetActive(open);
    if (locked) locked->gameObject()->SetActive(!open);
  }
  // OpenFreeLevel loads this scene, so FreeList has to run before it: cars 0 to 2 give scene 2, 3
  // to 6 scene 3, and 7 to 10 scene 4.
  FreeLevelNo = FreeCarNo <= 2 ? 2 : FreeCarNo <= 6 ? 3 : 4;
}

void MainMenuEngine::OpenFreeLevel() {
  // Set directly, because SetState would put GameMode back to 0.
  keys::GameMode.Set(1);
  SetLevel(FreeLevelNo);
}

void MainMenuEngine::OpenLeader(const std::string& id) {
  // The desktop build has no game service: the player is never signed in, and nothing is shown.
  Log::Info("leaderboard ", id, ": not signed in");
}

void MainMenuEngine::QuitGame() { Application::Quit(); }

void MainMenuEngine::FaceBook() { OpenLink("FaceBook"); }

void MainMenuEngine::Games() { OpenLink("Games"); }
