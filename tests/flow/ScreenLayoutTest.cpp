// The shipped screens laid out at the window and phone sizes players use: every control of each open
// panel lies on the screen, clear of the main menu's title band and of every other control shown with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "ads/core/IH_AdsManager.h"
#include "engine/core/Application.h"
#include "engine/core/Store.h"
#include "engine/platform/AdMobSdk.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/SimulatedPlatform.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneParser.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/common/GameKeys.h"
#include "game/flow/BelowTopBanner.h"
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

void SetScreen(Size s, float dpi = 160) {
  auto device = std::make_unique<FakeDevice>();
  device->width = s.w, device->height = s.h, device->dpi = dpi;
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

// A banner at the top of the screen, as each kind the game shows draws it: a network's strip (its size in
// density-independent pixels) or an in-house window (canvas units, on the ad layer's canvas).
struct TopBanner {
  const char* name;
  admob::AdSize networkSize;  // width 0: an in-house window instead
  bool smart = false;         // the network's adaptive full-width size for the screen
  Vector2 windowSize{};       // x 0: full width
};
const TopBanner kBanners[] = {
    {"AdMob phone banner", {320, 50}},
    {"AdMob tablet banner", {468, 90}},
    {"AdMob smart banner", {0, 0}, true},
    {"in-house top banner", {0, 0}, false, {728, 90}},
    {"in-house smart banner", {0, 0}, false, {0, 90}},
};

// The ad layer's pieces a banner needs: the simulated networks and the in-house registry with a strip.
struct BannerFixture {
  BannerFixture() {
    MainThreadQueue::Reset();
    GameObject* canvas = GameObject::Create("InHouseCanvas");
    canvas->AddComponent<Canvas>()->overImmediateMode = true;
    canvas->AddComponent<CanvasScaler>()->followScreen = true;
    window = GameObject::Create("Window");
    window->transform()->SetParent(canvas->transform(), false);
    window->AddComponent<RectTransform>();
    GameObject* holder = GameObject::Create("AdLayer");
    registry = holder->AddComponent<ads::IH_AdsManager>();
    promo = holder->AddComponent<ads::CrossPromoController>();
    promo->PromoWindow = Ref<GameObject>(window);
  }
  void Show(const TopBanner& b) {
    Hide();
    if (b.networkSize.width > 0 || b.smart) {
      admob::AdSize size = b.smart ? admob::AdSize::AnchoredAdaptiveFullWidth() : b.networkSize;
      banner = platform.admob().CreateBannerView("unit", size, admob::AdPosition::Top);
      banner->LoadAd({});
      platform.Poll(t += 1);
      return;
    }
    auto* rt = window->GetComponent<RectTransform>();
    bool full = b.windowSize.x == 0;
    rt->anchorMin = full ? Vector2(0, 1) : Vector2(0.5f, 1);
    rt->anchorMax = full ? Vector2(1, 1) : Vector2(0.5f, 1);
    rt->sizeDelta = b.windowSize;
    window->transform()->SetLocalPosition({0, -b.windowSize.y / 2, 0});
    registry->TopBanner = registry->SmartBanner = Ref<ads::CrossPromoController>();
    (full ? registry->SmartBanner : registry->TopBanner) = Ref<ads::CrossPromoController>(promo);
    window->SetActive(true);
  }
  void Hide() {
    if (banner) banner->Destroy();
    banner.reset();
    window->SetActive(false);
  }
  SimulatedPlatform platform;
  std::shared_ptr<admob::BannerView> banner;
  GameObject* window = nullptr;
  ads::IH_AdsManager* registry = nullptr;
  ads::CrossPromoController* promo = nullptr;
  double t = 0;
};

// Pixels below the screen's top edge.
float TopOf(const ScreenRect& r, Size s) { return s.h - (r.y + r.height); }
float BottomOf(const ScreenRect& r, Size s) { return s.h - r.y; }

// Each kind of top banner at each size (and a landscape phone's real density): the menu's title and its
// line and the level's title stand below the strip, readable, and inside their band where it has the
// room; without a banner they stand where the scene put them.
TEST_F(ScreenLayout, TitlesStayBelowATopBannerAtEverySize) {
  struct Display {
    Size size;
    float dpi;
  };
  std::vector<Display> screens;
  for (Size size : kSizes) screens.push_back({size, 96});  // a desktop's density
  screens.push_back({{2400, 1080}, 420});                  // a phone's
  for (const char* scene : {"Main.scene.json", "Tutorial.scene.json"}) {
    bool menu = std::string(scene) == "Main.scene.json";
    keys::Quality.Set(3);
    Build(scene);
    BannerFixture ads;
    GameObject* heading = GameObject::Find(menu ? "Heading" : "Title");
    ASSERT_NE(heading, nullptr);
    auto* clearance = heading->GetComponent<BelowTopBanner>();
    ASSERT_NE(clearance, nullptr);
    std::vector<GameObject*> texts;
    if (menu)
      for (Transform* c : heading->transform()->children()) texts.push_back(c->gameObject());
    else
      texts.push_back(heading);
    for (const Display& screen : screens) {
      SetScreen(screen.size, screen.dpi);
      ads.Hide();
      clearance->LateUpdate();
      std::vector<ScreenRect> designed;
      for (GameObject* t : texts) designed.push_back(LayoutOf(t).rect);
      float perUnit = LayoutOf(heading).scale.y;
      for (const TopBanner& b : kBanners) {
        SCOPED_TRACE(std::string(scene) + ", " + b.name + " at " + std::to_string(screen.size.w) + "x" +
                     std::to_string(screen.size.h) + ", " + std::to_string(int(screen.dpi)) + " dpi");
        ads.Show(b);
        float strip = 0;
        for (const auto& ad : ads.platform.visibleAds()) strip = std::max(strip, ad.y + ad.height);
        if (ads.window->activeSelf()) strip = BottomOf(LayoutOf(ads.window).rect, screen.size);
        ASSERT_GT(strip, 0);
        clearance->LateUpdate();
        for (size_t i = 0; i < texts.size(); ++i) {
          ScreenRect r = LayoutOf(texts[i]).rect;
          EXPECT_GE(TopOf(r, screen.size) + 0.5f, std::min(strip, TopOf(designed[i], screen.size)))
              << texts[i]->name << " " << Show(r) << " under the strip's " << strip << " px";
          EXPECT_GE(r.height, designed[i].height * 0.5f - 0.5f) << texts[i]->name << " shrunk past reading";
          // Inside the band, wherever the band leaves room under the strip for it at half its size.
          float bandBottom = (menu ? 158 : 170) * perUnit;
          if (strip + 4 * perUnit + 0.5f * LayoutOf(heading).rect.height <= bandBottom) {
            EXPECT_LE(BottomOf(r, screen.size), bandBottom + 0.5f)
                << texts[i]->name << " " << Show(r) << " leaves its band";
          }
        }
      }
      ads.Hide();
      clearance->LateUpdate();
      for (size_t i = 0; i < texts.size(); ++i) {
        ScreenRect r = LayoutOf(texts[i]).rect;
        EXPECT_NEAR(r.y, designed[i].y, 0.01f);
        EXPECT_NEAR(r.height, designed[i].height, 0.01f);
      }
    }
    engine.DestroySceneObjects();
  }
}

}  // namespace
