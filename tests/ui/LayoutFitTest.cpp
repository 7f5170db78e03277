// Layouts that follow the screen: a canvas scaler with followScreen, and panels that scale to fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScaleToFit.h"

using namespace engine;

namespace {

class LayoutFit : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::ResetForTests();
    saved_ = CanvasScaler::screenRule;
    CanvasScaler::screenRule = [](float w, float h) { return std::min(w / 800, h / 600); };
    canvas_ = GameObject::Create("Canvas");
    canvas_->AddComponent<Canvas>();
    scaler_ = canvas_->AddComponent<CanvasScaler>();
  }
  void TearDown() override {
    CanvasScaler::screenRule = saved_;
    Application::ResetForTests();
  }
  void Screen(int w, int h) {
    auto device = std::make_unique<FakeDevice>();
    device->width = w, device->height = h;
    Application::SetDevice(std::move(device));
  }
  GameObject* Panel(Vector2 size) {
    GameObject* o = GameObject::Create("Panel");
    o->transform()->SetParent(canvas_->transform(), false);
    o->AddComponent<RectTransform>()->sizeDelta = size;
    return o;
  }
  Engine engine;
  std::function<float(float, float)> saved_;
  GameObject* canvas_ = nullptr;
  CanvasScaler* scaler_ = nullptr;
};

TEST_F(LayoutFit, AScalerThatFollowsTheScreenLaysOutAtTheSizeOfTheMoment) {
  GameObject* panel = Panel({100, 100});
  scaler_->scaleFactor = 3;
  struct Case {
    int w, h;
    bool follow;
    float pixelsPerUnit;
  } cases[] = {{800, 600, true, 1},
               {1600, 1200, true, 2},
               {1600, 600, true, 1},
               {400, 900, true, 0.5f},
               {1600, 1200, false, 3}};
  for (const Case& c : cases) {
    Screen(c.w, c.h);
    scaler_->followScreen = c.follow;
    ElementLayout l = LayoutOf(panel);
    EXPECT_FLOAT_EQ(l.scale.x, c.pixelsPerUnit) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(l.rect.x + l.rect.width / 2, c.w / 2.0f) << c.w << "x" << c.h;
  }
  CanvasScaler::screenRule = [](float, float) { return 0.0f; };  // a rule without an answer lays out at 1
  scaler_->followScreen = true;
  EXPECT_FLOAT_EQ(LayoutOf(panel).scale.x, 1);
}

TEST_F(LayoutFit, APanelScalesToTheRoomItsParentLeaves) {
  scaler_->followScreen = true;
  GameObject* panel = Panel({400, 300});
  auto* fit = panel->AddComponent<ScaleToFit>();
  fit->bottom = 20, fit->sides = 10;
  struct Case {
    int w, h;  // the rule makes the canvas 800 × 600 units, or taller or wider
    float top, maxScale, expected;
  } cases[] = {
      {800, 600, 100, 1, 1},          // 780 × 480 free: full size
      {800, 600, 100, 2, 1.6f},       // grows until the height runs out
      {800, 1200, 100, 2, 1.95f},     // a tall screen: until the width runs out
      {1600, 1200, 500, 1, 0.2667f},  // a band over most of it: shrinks into the 80 units left
  };
  for (const Case& c : cases) {
    Screen(c.w, c.h);
    fit->top = c.top, fit->maxScale = c.maxScale;
    panel->transform()->SetLocalScale({1, 1, 1});
    fit->Fit();
    float s = panel->transform()->localScale().x;
    EXPECT_NEAR(s, c.expected, 1e-3f) << c.w << "x" << c.h;
    EXPECT_EQ(panel->transform()->localScale().y, s);
  }
  // Outside a canvas there is no room to measure: the scale stays.
  panel->transform()->SetParent(nullptr);
  panel->transform()->SetLocalScale({0.7f, 0.7f, 1});
  fit->Fit();
  EXPECT_FLOAT_EQ(panel->transform()->localScale().x, 0.7f);
}

}  // namespace
