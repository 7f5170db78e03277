/*
 * Exercises the main menu against a scene in miniature, from its state at start to the choices
 * that leave it. Progress goes into the store before the root object wakes, because the menu
 * decides at start which entries react, whether resuming is offered and which page opens. Tests
 * then send the messages that the buttons would send and compare stored keys, visible objects and
 * the position of the icons. A counter on the camera tells how often the menu has left for another
 * scene.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/GameKeys.h"
#include "game/flow/MainMenuEngine.h"
#include "tests/flow/ShowCounter.h"

using namespace engine;

namespace {

// The object is parented before its flag is set, and children keep the order in which they are
// made, so GetChild(0) below is Page0.
GameObject* Child(GameObject* parent, const std::string& name, bool active = true) {
  GameObject* o = GameObject::Create(name);
  o->transform()->SetParent(parent->transform());
  o->SetActive(active);
  return o;
}

// The main menu in miniature: five entries (requirements 0, 20, 30, 31, 32), four pages, three free
// vehicles, and every object the menu finds by name.
class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Install(nullptr);
    Application::ResetForTests();
    camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    shows = camera->AddComponent<ShowCounter>();
    root = GameObject::Create("Menu");
    root->SetActive(false);  // built like a scene: everything wakes together
    menu = root->AddComponent<MainMenuEngine>();
    GameObject* list = Child(root, "List");
    GameObject* panel = Child(list, "LevelPanel", false);
    for (int k = 0; k < 4; ++k) Child(panel, "Page" + std::to_string(k), k == 0);
    menu->List = list->transform();
    for (int i = 0; i < 5; ++i) {
      GameObject* entry = Child(panel->transform()->GetChild(0)->gameObject(), "Entry" + std::to_string(i));
      // An alpha of 0.6 stands for the lock drawn over an entry; unlocking is expected to bring it
      // to exactly 0.
      entry->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
      entry->AddComponent<Button>();
      menu->LevelList.push_back(entry);
    }
    // Matched to LevelList by index, so both need the same length; an entry is open when the
    // stored progress is at least its number.
    menu->LevelReqs = {0, 20, 30, 31, 32};
    // These are the vehicle numbers written to the store, while FreeCarReq holds the progress each
    // one needs, again by index.
    menu->FreeCarList = {5, 6, 7};
    menu->FreeCarReq = {0, 0, 38};
    GameObject* cars = Child(root, "CarList");
    // The showcase vehicles all start switched off, so one found active was switched on by the
    // menu.
    for (int j = 0; j < 3; ++j) Child(cars, "Car" + std::to_string(j), false);
    GameObject* icons = Child(root, "FreeIcons");
    Child(icons, "Drive");
    Child(icons, "Locked");
    Child(Child(root, "FreeItems"), "FreePanel", false);
    Child(Child(root, "TrophiList"), "TrophyPanel", false);
    Child(root, "PauseMenuIcons");
    for (const char* label : {"ChangeThis1", "ChangeThis2"})
      Child(root, label)->AddComponent<Text>()->text = "Career";
    Child(root, "Resumer");
  }
  void TearDown() override {
    engine.DestroySceneObjects();
    Prefs::Install(nullptr);
  }
  void StartMenu(int lastFinished) {
    // Written before the root wakes, since the entries are locked or unlocked according to it at
    // start.
    keys::LastFinished.Set(lastFinished);
    root->SetActive(true);
    engine.Frame(1.0 / 60);
  }
  bool Active(const char* name) { return GameObject::Find(name) != nullptr; }
  std::string Reacting() {
    std::string out;
    // A locked entry loses its Button component altogether, so the presence of the component is
    // what tells the two kinds apart.
    for (auto& e : menu->LevelList) out += e->GetComponent<Button>() ? '1' : '0';
    return out;
  }
  int ActivePage() {
    int page = -1;
    for (int k = 0; k < 4; ++k)
      if (Active(("Page" + std::to_string(k)).c_str())) page = page == -1 ? k : 99;
    // Returns -1 when no page is active and 99 when several are, so neither can pass for a valid
    // page from 0 to 3.
    return page;
  }
  Vector3 IconsAt() { return GameObject::Find("PauseMenuIcons")->transform()->localPosition(); }

  Engine engine;
  GameObject *camera, *root;
  ShowCounter* shows;
  MainMenuEngine* menu;
};

TEST_F(Menu, StartLocksEntriesRelabelsAndKeepsResumeOnlyWithinTheCareer) {
  const struct {
    int lastFinished;
    const char* reacting;
    const char* label;
    bool resumer;
  } cases[] = {
      {0, "10000", "Career", false},       // nothing finished
      {9, "10000", "Career", false},       // below 10: no resume
      {20, "11000", "Level List", true},   // tutorial done
      {32, "11111", "Level List", true},   // equal to the last requirement
      {33, "11111", "Level List", false},  // beyond the list
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.lastFinished);
    TearDown();
    SetUp();
    // With progress 20 the requirements 0 and 20 are met and 30, 31 and 32 are not, giving
    // "11000". Resuming is offered from 10 up to the last requirement, so 32 still has it and 33
    // does not.
    StartMenu(c.lastFinished);
    EXPECT_EQ(Reacting(), c.reacting);
    for (size_t i = 0; i < menu->LevelList.size(); ++i) {
      float alpha = menu->LevelList[i]->GetComponent<Image>()->color.a;
      EXPECT_EQ(alpha == 0.0f, c.reacting[i] == '1') << "entry " << i << ": locked ones keep their lock";
    }
    EXPECT_EQ(GameObject::Find("ChangeThis1")->GetComponent<Text>()->text, c.label);
    EXPECT_EQ(GameObject::Find("ChangeThis2")->GetComponent<Text>()->text, c.label);
    EXPECT_EQ(Active("Resumer"), c.resumer);
    EXPECT_FALSE(Active("LevelPanel"));
    // Exactly one vehicle must be on display; which one is left open.
    int showcases = 0;
    for (Transform* car : GameObject::Find("CarList")->transform()->children())
      showcases += car->gameObject()->activeSelf();
    EXPECT_EQ(showcases, 1);
  }
}

TEST_F(Menu, ElementNoOpensItsPageOnceAndIsDeleted) {
  // A finished series leaves this key behind. The menu must open on that page and delete the key,
  // or every later visit would open the list again.
  keys::ElementNo.Set(2);
  StartMenu(49);
  EXPECT_TRUE(Active("LevelPanel"));
  EXPECT_EQ(ActivePage(), 2);
  // The icons are hidden by moving them far to the side, not by switching them off, so their
  // position tells whether a panel covers them.
  EXPECT_EQ(IconsAt(), Vector3(7000, 0, 0));
  EXPECT_FALSE(keys::ElementNo.Exists());

  // The next visit, without a completed series, opens with the list closed.
  TearDown();
  Prefs::Install(nullptr);
  SetUp();
  StartMenu(49);
  EXPECT_FALSE(Active("LevelPanel"));
  EXPECT_EQ(IconsAt(), Vector3(0, 0, 0));

  // After the last series the page number runs past the list and wraps to the first page.
  TearDown();
  SetUp();
  keys::ElementNo.Set(4);
  StartMenu(69);
  EXPECT_EQ(ActivePage(), 0);
}

TEST_F(Menu, PagesWrapAroundBothWays) {
  StartMenu(0);
  root->SendMessage("OnOff");
  // The steps build on one another, starting from page 0: one back wraps to 3, one forward returns
  // to 0, and a turn of 0 stays in place. Reordering the rows would change the expected pages.
  const struct {
    int turn, page;
  } steps[] = {{-1, 3}, {1, 0}, {1, 1}, {0, 1}, {2, 3}, {1, 0}, {-1, 3}, {-1, 2}};
  for (auto& s : steps) {
    root->SendMessage("PanoElements", s.turn);
    EXPECT_EQ(menu->ListElement, s.page) << "turn " << s.turn;
    EXPECT_EQ(ActivePage(), s.page);
  }
}

TEST_F(Menu, ResumeCareerStartsTheStateAfterTheLastFinished) {
  // The stored number is ten times the level plus the state. After 20, 38, 49 and 59, the last
  // states of their levels, play goes on at state 0 of the next level; otherwise the state goes up
  // by one, so 43 leads to level 4, state 4.
  const struct {
    int lastFinished, loadLevel, levelState;
  } cases[] = {{20, 3, 0}, {38, 4, 0}, {49, 5, 0}, {59, 6, 0}, {43, 4, 4}, {30, 3, 1}, {68, 6, 9}};
  StartMenu(0);
  int expectedShows = 0;
  for (auto& c : cases) {
    keys::LastFinished.Set(c.lastFinished);
    // Set to free mode first, to show that resuming switches back to career.
    keys::GameMode.Set(1);
    root->SendMessage("ResumeCareer");
    EXPECT_EQ(keys::LoadLevel.Get(), c.loadLevel) << c.lastFinished;
    EXPECT_EQ(keys::LevelState.Get(), c.levelState) << c.lastFinished;
    EXPECT_EQ(keys::GameMode.Get(), 0);
    EXPECT_EQ(shows->shows, ++expectedShows);
  }
}

TEST_F(Menu, FreeListCursorWrapsAndLockedVehiclesKeepTheStoredChoice) {
  StartMenu(20);
  // Two different numbers share the name FreeCarNo: the menu's field is the cursor in the list,
  // the key is the chosen vehicle. Cursor 0 therefore stores 5, the first number in FreeCarList.
  keys::FreeCarNo.Set(0);
  root->SendMessage("OnOffFreeList");
  EXPECT_TRUE(Active("FreePanel"));
  EXPECT_EQ(IconsAt(), Vector3(7000, 0, 0));
  EXPECT_EQ(menu->FreeCarNo, 0);  // the first display shows entry 0
  EXPECT_TRUE(Active("Car0"));
  EXPECT_EQ(keys::FreeCarNo.Get(), 5);
  EXPECT_TRUE(Active("Drive"));
  EXPECT_FALSE(Active("Locked"));

  root->SendMessage("FreeList");
  EXPECT_EQ(keys::FreeCarNo.Get(), 6);
  // With progress 20, the third vehicle is displayed but not selectable, so the key keeps the 6
  // from the step before.
  root->SendMessage("FreeList");  // needs 38: locked
  EXPECT_TRUE(Active("Car2"));
  EXPECT_FALSE(Active("Car1"));
  EXPECT_EQ(keys::FreeCarNo.Get(), 6);
  EXPECT_FALSE(Active("Drive"));
  EXPECT_TRUE(Active("Locked"));
  EXPECT_EQ(menu->FreeLevelNo, 2);

  // Cursor positions beyond the table show no vehicle; the level follows the cursor.
  const int levels[] = {3, 3, 3, 3, 4, 4, 4, 4};
  for (int cursor = 3; cursor <= 10; ++cursor) {
    root->SendMessage("FreeList");
    EXPECT_EQ(menu->FreeCarNo, cursor);
    EXPECT_EQ(menu->FreeLevelNo, levels[cursor - 3]);
    EXPECT_FALSE(Active("Car0") || Active("Car1") || Active("Car2"));
  }
  root->SendMessage("FreeList");  // the eleventh step comes back to entry 0
  EXPECT_EQ(menu->FreeCarNo, 0);
  EXPECT_TRUE(Active("Car0"));

  // The cursor is back at entry 0, so the free level to open is 2 again.
  root->SendMessage("OpenFreeLevel");
  EXPECT_EQ(keys::GameMode.Get(), 1);
  EXPECT_EQ(keys::LoadLevel.Get(), 2);
  EXPECT_EQ(shows->shows, 1);
  root->SendMessage("OnOffFreeList");
  EXPECT_FALSE(Active("FreePanel"));
  EXPECT_EQ(IconsAt(), Vector3(0, 0, 0));
}

TEST_F(Menu, ListAndTrophiesCloseEachOther) {
  StartMenu(0);
  root->SendMessage("OnOff");
  EXPECT_TRUE(Active("LevelPanel"));
  EXPECT_EQ(IconsAt(), Vector3(7000, 0, 0));
  // Opening either panel closes the other, but only the list moves the icons. They stay aside here
  // and return when the list itself is closed.
  root->SendMessage("TropOnOff");
  EXPECT_TRUE(Active("TrophyPanel"));
  EXPECT_FALSE(Active("LevelPanel"));
  EXPECT_EQ(IconsAt(), Vector3(7000, 0, 0));  // the trophies leave the icons where they are
  root->SendMessage("OnOff");
  EXPECT_TRUE(Active("LevelPanel"));
  EXPECT_FALSE(Active("TrophyPanel"));
  root->SendMessage("OnOff");
  EXPECT_FALSE(Active("LevelPanel"));
  EXPECT_EQ(IconsAt(), Vector3(0, 0, 0));
  root->SendMessage("TropOnOff");
  root->SendMessage("TropOnOff");
  EXPECT_FALSE(Active("TrophyPanel"));
}

TEST_F(Menu, EntriesChooseTheirLevelAndLinksOpenTheirSettings) {
  auto device = std::make_unique<FakeDevice>();
  // Ownership of the device passes to Application in the next statement, so a plain pointer is
  // kept for reading the opened addresses.
  FakeDevice* fake = device.get();
  Application::SetDevice(std::move(device));
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("menu_links_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "settings");
  // ContentRootPath gives a reference to a setting shared by the whole process, so the old value
  // is saved here and put back at the end.
  std::string savedRoot = ContentRootPath();
  ContentRootPath() = dir.string();
  std::ofstream(dir / "settings/links.json")
      << R"({"FaceBook": "https://fb.example/p", "Games": "https://store.example/dev?id=9"})";
  StartMenu(0);
  {
    // The inner scope limits the capture to these two messages, which makes an exact count of
    // lines possible.
    LogCapture choices;
    // Choosing a state only writes keys; it is SetLevel that leaves the menu, so the state has to
    // be sent first and a single show is counted.
    root->SendMessage("SetState", 4);
    root->SendMessage("SetLevel", 5);
    ASSERT_EQ(choices.Lines().size(), 2u);
    EXPECT_EQ(choices.Lines()[0].text, "SetState 4");
    EXPECT_EQ(choices.Lines()[1].text, "SetLevel 5");
  }
  EXPECT_EQ(keys::LevelState.Get(), 4);
  EXPECT_EQ(keys::GameMode.Get(), 0);
  EXPECT_EQ(keys::LoadLevel.Get(), 5);
  EXPECT_EQ(shows->shows, 1);
  root->SendMessage("FaceBook");
  root->SendMessage("Games");
  EXPECT_EQ(fake->openedURLs,
            (std::vector<std::string>{"https://fb.example/p", "https://store.example/dev?id=9"}));

  // A damaged settings file opens nothing and says so.
  std::ofstream(dir / "settings/links.json") << "{\"FaceBook\": ";
  // The same link worked before the file was replaced, so the settings are read again for each
  // message and not remembered. One failed read logs two errors.
  LogCapture log;
  root->SendMessage("FaceBook");
  EXPECT_EQ(fake->openedURLs.size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  root->SendMessage("QuitGame");
  EXPECT_TRUE(Application::quitRequested());
  ContentRootPath() = savedRoot;
  std::filesystem::remove_all(dir);
  Application::ResetForTests();
}

}  // namespace
