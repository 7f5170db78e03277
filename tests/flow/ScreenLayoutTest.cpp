// The shipped screens laid out at the window and phone sizes players use: every control of each open
// panel lies on the screen, clear of the main menu's title band and of every other control shown with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Store.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneParser.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/common/GameKeys.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "game/vehicle/TolvaUIController.h"

using namespace engine;

namespace {

std::filesystem::path Content() {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "content";
}

struct Size {
  int w, h;
};
const Size kSizes[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {3200, 1440}, {1080, 2400}, {2560, 1080}};

void SetScreen(Size s) {
  auto device = std::make_unique<FakeDevice>();
  device->width = s.w, device->height = s.h;
  Application::SetDevice(std::move(device));
}

bool IsControl(const GameObject* o) {
  return o->GetComponent<Button>() || o->GetComponent<EventTrigger>() || o->GetComponent<Slider>() ||
         o->GetComponent<TolvaUIController>();
}

struct Control {
  std::string name;
  ScreenRect rect;
};

// The active controls at and below root, named by their path.
std::vector<Control> ControlsUnder(GameObject* root) {
  std::vector<Control> out;
  std::function<void(GameObject*, const std::string&)> walk = [&](GameObject* o, const std::string& path) {
    if (!o->activeSelf()) return;
    if (IsControl(o)) out.push_back({path, LayoutOf(o).rect});
    for (Transform* c : o->transform()->children()) walk(c->gameObject(), path + "/" + c->gameObject()->name);
  };
  walk(root, root->name);
  return out;
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  const float e = 0.5f;  // touching edges are fine
  return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
         b.y + e < a.y + a.height;
}

std::string Show(const ScreenRect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << " " << r.width << "x" << r.height << "]";
  return s.str();
}

// One screen state: the given controls on screen, off the band (when there is one) and apart.
void ExpectHolds(const std::string& state, Size size, const std::vector<Control>& controls,
                 const ScreenRect* band = nullptr) {
  SCOPED_TRACE(state + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
  ASSERT_FALSE(controls.empty());
  const float e = 0.5f;
  for (const Control& c : controls) {
    const ScreenRect& r = c.rect;
    EXPECT_TRUE(r.width > 0 && r.x >= -e && r.y >= -e && r.x + r.width <= size.w + e &&
                r.y + r.height <= size.h + e)
        << c.name << " " << Show(r) << " leaves the screen";
    if (band) {
      EXPECT_FALSE(Overlap(r, *band)) << c.name << " " << Show(r) << " covers the title band " << Show(*band);
    }
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(Overlap(controls[i].rect, controls[j].rect))
          << controls[i].name << " " << Show(controls[i].rect) << " overlaps " << controls[j].name << " "
          << Show(controls[j].rect);
    }
  }
}

// The screen rectangle of a box around the menu's showcase (the size of its longest truck) as the main
// camera sees it now.
ScreenRect ShowcaseOnScreen(Size size) {
  Camera* camera = Camera::main();
  Transform* cars = GameObject::Find("CarList")->transform();
  Matrix4x4 view = camera->ViewMatrix();
  Matrix4x4 proj = camera->ProjectionMatrix(static_cast<float>(size.w) / size.h);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (float x : {-1.4f, 1.4f})
    for (float y : {0.0f, 3.0f})
      for (float z : {-3.8f, 3.8f}) {
        Vector3 v = view.MultiplyPoint(cars->TransformPoint({x, y, z}));
        float cx = proj.m[0][0] * v.x + proj.m[1][0] * v.y + proj.m[2][0] * v.z + proj.m[3][0];
        float cy = proj.m[0][1] * v.x + proj.m[1][1] * v.y + proj.m[2][1] * v.z + proj.m[3][1];
        float w = proj.m[0][3] * v.x + proj.m[1][3] * v.y + proj.m[2][3] * v.z + proj.m[3][3];
        float px = (cx / w * 0.5f + 0.5f) * size.w, py = (cy / w * 0.5f + 0.5f) * size.h;
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
      }
  return {x0, y0, x1 - x0, y1 - y0};
}

class ScreenLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::ResetForTests();
    Prefs::Install(nullptr);
  }
  void TearDown() override {
    engine.DestroySceneObjects();
    Prefs::Install(nullptr);
    Application::ResetForTests();
  }
  void Build(const char* scene) {
    auto parsed = ParseScene(Content() / "scenes" / scene, Content());
    ASSERT_TRUE(parsed) << parsed.error;
    SceneBuilder builder(parsed.description, {});
    while (!builder.Step(100000)) {
    }
    engine.RunFrames(2);
  }
  GameObject* Under(const char* holder) {
    return GameObject::Find(holder)->transform()->GetChild(0)->gameObject();
  }
  Engine engine;
};

TEST_F(ScreenLayout, MainMenuPanelsHoldAtEverySize) {
  keys::LastFinished.Set(20);  // keeps the resume control, the tallest column
  keys::Quality.Set(3);
  Build("Main.scene.json");
  ASSERT_NE(GameObject::Find("Resumer"), nullptr);
  GameObject* canvas = GameObject::Find("Canvas");
  GameObject* icons = GameObject::Find("PauseMenuIcons");
  GameObject* list = Under("List");
  GameObject* free = Under("FreeItems");
  GameObject* trophies = Under("TrophiList");
  GameObject* options = Under("OptionsMenu");
  for (Size size : kSizes) {
    SetScreen(size);
    ScreenRect band = LayoutOf(GameObject::Find("Band")).rect;
    ASSERT_NEAR(band.y + band.height, size.h, 1);
    ExpectHolds("main screen", size, ControlsUnder(icons), &band);
    // The menu camera frames the showcase for this screen: on it, clear of the buttons and the band.
    engine.RunFrames(1);
    ScreenRect car = ShowcaseOnScreen(size);
    std::vector<Control> withCar = ControlsUnder(icons);
    withCar.push_back({"showcase vehicle", car});
    ExpectHolds("main screen with its showcase", size, withCar, &band);
    // Each panel alone, as the menu opens them (the icons then stand aside, off the screen).
    for (GameObject* panel : {list, free, trophies, options}) {
      panel->SetActive(true);
      engine.RunFrames(1);  // panels grow into the room this screen leaves them
      ExpectHolds(panel->name, size, ControlsUnder(panel), &band);
      panel->SetActive(false);
    }
    list->SetActive(true);
    engine.RunFrames(1);
    for (int page = 1; page < 4; ++page) {
      for (int k = 0; k < 4; ++k) list->transform()->GetChild(k)->gameObject()->SetActive(k == page);
      ExpectHolds("level list page " + std::to_string(page + 1), size, ControlsUnder(list), &band);
    }
    for (int k = 0; k < 4; ++k) list->transform()->GetChild(k)->gameObject()->SetActive(k == 0);
    list->SetActive(false);
    ASSERT_NE(canvas, nullptr);
  }
}

TEST_F(ScreenLayout, LevelCanvasHoldsAtEverySize) {
  keys::Quality.Set(3);
  keys::SteerMethod.Set(1);  // the on-screen wheel, which stands in for the arrows
  Build("Tutorial.scene.json");
  GameObject* player = GameObject::FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* car = player->GetComponent<TolvaCarControllerV2>();
  ASSERT_NE(car, nullptr);
  auto* menu = GameObject::Find("GameCanvas")->GetComponent<PauseResumeMenu>();
  GameObject* inGame = menu->InGame->gameObject();
  GameObject* pauseMenu = menu->PauseMenu->gameObject();
  GameObject* options = Under("OptionsMenu");
  for (Size size : kSizes) {
    SetScreen(size);
    car->SteeringWheelInit();
    // Driving: the controls shown with the wheel, and the wheel itself (an immediate-mode square, y down).
    std::vector<Control> driving;
    for (Control& c : ControlsUnder(inGame))
      if (c.name.find("/LeftP") == std::string::npos && c.name.find("/RightP") == std::string::npos)
        driving.push_back(c);
    const Rect& w = car->steeringWheelTextureRect;
    driving.push_back({"steering wheel", {w.x, size.h - w.y - w.height, w.width, w.height}});
    ExpectHolds("driving", size, driving);
    ExpectHolds("driving with the arrows", size, ControlsUnder(inGame));

    pauseMenu->transform()->SetLocalScale({1, 1, 1});  // where the pause eases it to
    ExpectHolds("pause menu", size, ControlsUnder(pauseMenu));
    pauseMenu->transform()->SetLocalScale({0, 0, 0});
    options->SetActive(true);
    ExpectHolds("options", size, ControlsUnder(options));
    options->SetActive(false);
    for (int i : {0, 1}) {
      GameObject* end = menu->Elementals->GetChild(i)->gameObject();
      end->SetActive(true);
      ExpectHolds(end->name, size, ControlsUnder(end));
      end->SetActive(false);
    }
  }
}

}  // namespace
