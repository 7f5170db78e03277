#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalOverlay.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/render/GlFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class Receiver : public Component {
 public:
  int total = 0;
  std::vector<std::string> calls;
  void Add(int n) { total += n, calls.push_back("Add"); }
  void Ping() { calls.push_back("Ping"); }
  static void Describe(TypeBuilder<Receiver>& t) {
    t.Message("Add", &Receiver::Add).Message("Ping", &Receiver::Ping);
  }
};

class Ui : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    EventSystem::Reset();
    GUI::Reset();
    MakeCamera();
    canvas_ = GameObject::Create("Canvas");
    canvas_->AddComponent<Canvas>();
  }
  // An element under `parent` (the canvas by default) with a rectangle.
  GameObject* Element(const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 size = {},
                      Vector2 position = {}, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetParent((parent ? parent : canvas_)->transform(), false);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin, rt->anchorMax = anchorMax, rt->sizeDelta = size;
    o->transform()->SetLocalPosition({position.x, position.y, 0});
    return o;
  }
  Image* FullImage(Color c) {
    Image* i = Element("Image", {0, 0}, {1, 1})->AddComponent<Image>();
    i->color = c;
    return i;
  }
  int Lit(int x0 = 0, int y0 = 0, int x1 = kWidth, int y1 = kHeight) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y).r + At(x, y).g + At(x, y).b > 96;
    return n;
  }
  GameObject* canvas_ = nullptr;
};

TEST_F(Ui, AnchorsPivotAndScaleFactorPlaceRectangles) {
  canvas_->AddComponent<CanvasScaler>()->scaleFactor = 2;
  struct Case {
    Vector2 anchorMin, anchorMax, pivot, size, position;
    ScreenRect expected;  // pixels, origin bottom left; the canvas is 80 × 60 units
  } cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {0, 0}, {70, 50, 20, 20}},
      {{1, 1}, {1, 1}, {1, 1}, {20, 10}, {0, 0}, {120, 100, 40, 20}},
      {{0, 0}, {0, 0}, {0, 0}, {20, 10}, {5, 5}, {10, 10, 40, 20}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {-10, 8}, {0, 2}, {10, 4, 140, 16}},  // stretched along the bottom
  };
  for (const Case& c : cases) {
    GameObject* o = Element("E", c.anchorMin, c.anchorMax, c.size, c.position);
    o->GetComponent<RectTransform>()->pivot = c.pivot;
    ScreenRect r = LayoutOf(o).rect;
    EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
  }
  // A parent's scale scales its children about the parent's pivot (the loading bar grows this way).
  GameObject* bar = Element("Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 10});
  bar->GetComponent<RectTransform>()->pivot = {0, 0.5f};
  GameObject* inner = Element("Inner", {0, 0}, {1, 1}, {}, {}, bar);
  bar->transform()->SetLocalScale({0.5f, 1, 1});
  ScreenRect r = LayoutOf(inner).rect;
  EXPECT_NEAR(r.x, 80, 1e-3f);
  EXPECT_NEAR(r.width, 40, 1e-3f);
}

TEST_F(Ui, ImageFillsCoverTheirShare) {
  Image* image = FullImage(Color::white());
  image->type = Image::Type::Filled;
  struct Case {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    int x0, y0, x1, y1;  // the part that must be covered (pixels, top left origin)
  } cases[] = {
      {Image::FillMethod::Radial360, 2, true, 0.5f, kWidth / 2, 0, kWidth,
       kHeight},                                                                 // from the top: right half
      {Image::FillMethod::Radial360, 0, true, 0.5f, 0, 0, kWidth / 2, kHeight},  // from the bottom: left half
      {Image::FillMethod::Radial360, 2, false, 0.5f, 0, 0, kWidth / 2, kHeight},  // anticlockwise: left half
      {Image::FillMethod::Radial360, 3, true, 0.25f, 0, 0, kWidth / 2, kHeight / 2},  // a quarter: top left
      {Image::FillMethod::Horizontal, 0, true, 0.25f, 0, 0, kWidth / 4, kHeight},     // from the left
      {Image::FillMethod::Vertical, 1, true, 0.5f, 0, 0, kWidth, kHeight / 2},        // from the top
  };
  for (const Case& c : cases) {
    image->fillMethod = c.method, image->fillOrigin = c.origin, image->fillClockwise = c.clockwise;
    image->fillAmount = c.amount;
    Draw();
    int area = (c.x1 - c.x0) * (c.y1 - c.y0);
    EXPECT_NEAR(Lit(), kWidth * kHeight * c.amount, kWidth * kHeight * 0.01) << "origin " << c.origin;
    EXPECT_GE(Lit(c.x0, c.y0, c.x1, c.y1), area * 0.98) << "origin " << c.origin;
  }
}

TEST_F(Ui, TextDrawsGlyphPixelsWhereItsAlignmentPutsThem) {
  Text* text = Element("Label", {0, 0}, {1, 1})->AddComponent<Text>();
  text->text = "OFFROAD";
  text->fontSize = 24;
  text->alignment = TextAnchor::UpperLeft;
  Draw();
  int all = Lit();
  EXPECT_GT(all, 150);                                       // glyphs, not a speck
  EXPECT_LT(all, kWidth * kHeight / 4);                      // and not a filled box
  EXPECT_EQ(Lit(0, kHeight / 2, kWidth, kHeight), 0);        // nothing in the lower half
  EXPECT_GT(Lit(0, 0, kWidth / 2, kHeight / 3), all * 0.5);  // most of it top left
  text->alignment = TextAnchor::LowerRight;
  text->text = "Çalış";  // outside ASCII
  Draw();
  EXPECT_EQ(Lit(0, 0, kWidth, kHeight / 2), 0);
  EXPECT_GT(Lit(kWidth / 2, kHeight / 2, kWidth, kHeight), 80);
}

TEST_F(Ui, SiblingOrderDecidesWhatIsOnTop) {
  FullImage(Color::red());
  Image* green = FullImage(Color::green());
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color::green()));
  green->transform()->SetAsFirstSibling();
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color::red()));
  // A later canvas by sorting order draws over an earlier one.
  GameObject* top = GameObject::Create("Top");
  top->AddComponent<Canvas>()->sortingOrder = 5;
  canvas_->GetComponent<Canvas>()->sortingOrder = 10;
  Image* blue = Element("Blue", {0, 0}, {1, 1}, {}, {}, top)->AddComponent<Image>();
  blue->color = Color::blue();
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), Color::red()));
}

TEST_F(Ui, PointerDownAndUpReachTheTopmostElementThatTakesThem) {
  GameObject* receiverObject = GameObject::Create("Receiver");
  Receiver* receiver = receiverObject->AddComponent<Receiver>();
  // Two overlapping buttons; the later sibling is on top. A label over them stops no pointer.
  GameObject* lower = Element("Lower", {0, 0}, {0, 0}, {100, 100}, {0, 0});
  lower->GetComponent<RectTransform>()->pivot = {0, 0};
  lower->AddComponent<Image>();
  Button* lowerButton = lower->AddComponent<Button>();
  GameObject* upper = Element("Upper", {0, 0}, {0, 0}, {100, 100}, {50, 0});
  upper->GetComponent<RectTransform>()->pivot = {0, 0};
  upper->AddComponent<Image>();
  Button* upperButton = upper->AddComponent<Button>();
  upperButton->onClickTargets = {Ref<GameObject>(receiverObject), Ref<GameObject>(receiverObject)};
  upperButton->onClickMessages = {"Add", "Ping"};
  upperButton->onClickArguments = {"7"};
  GameObject* label = Element("Label", {0, 0}, {1, 1}, {}, {}, upper);
  label->AddComponent<Text>()->text = "GO";

  EventSystem::PointerDown(0, {75, 50});
  EXPECT_TRUE(upperButton->pressed());
  EXPECT_FALSE(lowerButton->pressed());
  EventSystem::PointerUp(0, {80, 40});
  EXPECT_FALSE(upperButton->pressed());
  EXPECT_EQ(upperButton->clicks, 1);
  EXPECT_EQ(lowerButton->clicks, 0);
  EXPECT_EQ(receiver->total, 7);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Add", "Ping"}));

  // Released elsewhere: the pressed element hears the release but there is no click.
  EventSystem::PointerDown(0, {20, 20});
  EXPECT_TRUE(lowerButton->pressed());
  EventSystem::PointerUp(0, {140, 110});
  EXPECT_FALSE(lowerButton->pressed());
  EXPECT_EQ(lowerButton->clicks, 0);
  EXPECT_EQ(EventSystem::HandlerAt({155, 115}), nullptr);

  // Hold controls: two touches at once, each gets its own down and up.
  GameObject* gas = Element("Gas", {1, 0}, {1, 0}, {20, 20}, {-10, 10});
  gas->AddComponent<Image>();
  auto* gasTrigger = gas->AddComponent<EventTrigger>();
  gasTrigger->pointerDownTargets = {Ref<GameObject>(receiverObject)};
  gasTrigger->pointerDownMessages = {"Ping"};
  EventSystem::PointerDown(1, {150, 10});
  EventSystem::PointerDown(2, {20, 20});
  EXPECT_TRUE(gasTrigger->held);
  EXPECT_TRUE(lowerButton->pressed());
  EventSystem::PointerUp(1, {150, 10});
  EXPECT_FALSE(gasTrigger->held);
  EXPECT_TRUE(lowerButton->pressed());
  EventSystem::PointerUp(2, {20, 20});
  EXPECT_EQ(lowerButton->clicks, 1);
  EXPECT_EQ(receiver->calls.back(), "Ping");

  // An inactive element takes nothing.
  upper->SetActive(false);
  EXPECT_EQ(EventSystem::HandlerAt({75, 50}), lower);
}

TEST_F(Ui, SliderFollowsThePointerAndMovesItsFill) {
  GameObject* s = Element("Slider", {0, 0}, {1, 0}, {0, 20}, {0, 10});
  s->AddComponent<Image>();
  GameObject* fill = Element("Fill", {0, 0}, {1, 1}, {}, {}, s);
  Slider* slider = s->AddComponent<Slider>();
  slider->fillRect = Ref<RectTransform>(fill->GetComponent<RectTransform>());
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  EventSystem::PointerDown(0, {kWidth * 0.32f, 10});
  EXPECT_EQ(slider->value, 3);
  EventSystem::PointerMove(0, {kWidth * 0.75f, 60});  // dragging off the slider still moves it
  EXPECT_EQ(slider->value, 8);
  EXPECT_NEAR(fill->GetComponent<RectTransform>()->anchorMax.x, 0.8f, 1e-6f);
  EventSystem::PointerMove(0, {kWidth * 2.0f, 10});
  EXPECT_EQ(slider->value, 10);
}

class Gui : public Component {
 public:
  bool clicked = false;
  float angle = 0;
  void OnGUI() override {
    if (angle != 0) GUIUtility::RotateAroundPivot(angle, {80, 60});
    GUI::DrawTexture(Rect(40, 55, 80, 10), nullptr);  // a wide bar across the centre
    GUI::matrix = {1, 0, 0, 1, 0, 0};
    clicked |= GUI::Button(Rect(0, 0, 40, 20), "OK");
  }
};

TEST_F(Ui, ImmediateModePassDrawsRotatedTexturesAndAnswersButtons) {
  Gui* gui = GameObject::Create("Gui")->AddComponent<Gui>();
  Draw();
  EXPECT_TRUE(ColorNear(At(45, 60), Color::white()));
  EXPECT_TRUE(ColorNear(At(80, 25), Color::black()));
  gui->angle = 90;  // the bar now stands upright
  Draw();
  EXPECT_TRUE(ColorNear(At(80, 25), Color::white()));
  EXPECT_TRUE(ColorNear(At(45, 60), Color::black()));

  EventSystem::PointerDown(0, {10, kHeight - 10.0f});  // screen origin is the bottom left
  Draw();
  EXPECT_FALSE(gui->clicked);
  EventSystem::PointerUp(0, {12, kHeight - 12.0f});
  Draw();
  EXPECT_TRUE(gui->clicked);
}

// An ad's window on a canvas over the immediate-mode pass draws over what the pass draws (the steering
// wheel) whatever the sorting orders, and a press on it never reaches the pass's buttons under it.
TEST_F(Ui, ACanvasOverTheImmediateModePassCoversItAndKeepsItsPresses) {
  Gui* gui = GameObject::Create("Gui")->AddComponent<Gui>();
  FullImage(Color::red());
  canvas_->GetComponent<Canvas>()->sortingOrder = 10;
  GameObject* ads = GameObject::Create("Ads");
  Canvas* over = ads->AddComponent<Canvas>();
  over->overImmediateMode = true;
  over->sortingOrder = -5;
  GameObject* window = Element("Window", {0, 0}, {0.5f, 1}, {}, {}, ads);
  window->AddComponent<Image>()->color = Color::blue();
  Draw();
  EXPECT_TRUE(ColorNear(At(45, 60), Color::blue()));    // the bar under the window
  EXPECT_TRUE(ColorNear(At(110, 60), Color::white()));  // the bar over the game's canvas
  EXPECT_TRUE(ColorNear(At(140, 100), Color::red()));

  EventSystem::PointerDown(0, {10, kHeight - 10.0f});
  EventSystem::PointerUp(0, {10, kHeight - 10.0f});
  Draw();
  EXPECT_FALSE(gui->clicked);
  window->SetActive(false);
  EventSystem::PointerDown(0, {10, kHeight - 10.0f});
  EventSystem::PointerUp(0, {10, kHeight - 10.0f});
  Draw();
  EXPECT_TRUE(gui->clicked);
}

// A control held by a pointer, as the pedals are; a click may close the window it sits on.
class Hold : public Component, public PointerHandler {
 public:
  bool pressing = false;
  int clicks = 0;
  GameObject* closes = nullptr;
  void OnPointerDown(const PointerEventData&) override { pressing = true; }
  void OnPointerUp(const PointerEventData&) override { pressing = false; }
  void OnPointerClick(const PointerEventData&) override {
    ++clicks;
    if (closes) closes->SetActive(false);
  }
  static void Describe(TypeBuilder<Hold>&) {}
};

// While a full-screen window that takes the input is up, the game hears neither the key nor the pointer
// that were held when it came up, the pedal under it is let go, and the window's own button works; after
// it, nothing held through it comes back until pressed again.
TEST_F(Ui, AModalWindowTakesTheInputAndLeavesNothingHeld) {
  GameObject* pedal = Element("Pedal", {0.5f, 0}, {1, 1});
  pedal->AddComponent<Image>();
  Hold* held = pedal->AddComponent<Hold>();
  GameObject* ads = GameObject::Create("Ads");
  ads->AddComponent<Canvas>()->overImmediateMode = true;
  GameObject* window = Element("Window", {0, 0}, {1, 1}, {}, {}, ads);
  window->AddComponent<Image>();
  window->AddComponent<ModalOverlay>();
  GameObject* close = Element("Close", {0, 0}, {0.25f, 0.25f}, {}, {}, window);
  close->AddComponent<Image>();
  Hold* closeButton = close->AddComponent<Hold>();
  closeButton->closes = window;
  window->SetActive(false);
  std::string error;
  auto script = ScriptSource::Parse(
      "0.0 key w down\n0.0 pointer move 120 60\n0.0 pointer down\n"
      "0.3 pointer up\n0.35 pointer move 20 20\n0.4 pointer down\n0.45 pointer up\n"
      "0.6 pointer move 120 60\n0.6 pointer down\n0.8 key w up\n0.9 key w down\n",
      "modal", &error);
  ASSERT_TRUE(script) << error;
  InputSystem input(*engine_, std::move(script));
  input.blocked = [] { return ModalOverlay::Shown(); };
  PointerInput pointers(*engine_);
  auto until = [&](double t) {
    while (Time::realtimeSinceStartup() < t - 1e-6) input.Frame(1.0 / 60);
  };
  until(0.1);
  ASSERT_TRUE(held->pressing);
  ASSERT_TRUE(Input::GetKey(KeyCode::W));

  window->SetActive(true);
  until(0.2);
  EXPECT_TRUE(Input::blocked());
  EXPECT_FALSE(held->pressing);
  EXPECT_EQ(held->clicks, 0);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_EQ(Input::touchCount(), 0);

  until(0.5);  // the old finger lifted, a new one tapped the window's button
  EXPECT_EQ(closeButton->clicks, 1);
  EXPECT_FALSE(window->activeSelf());
  until(0.7);
  EXPECT_FALSE(Input::blocked());
  EXPECT_TRUE(held->pressing);              // a fresh press reaches the pedal again
  EXPECT_FALSE(Input::GetKey(KeyCode::W));  // held since before the window: still off
  until(1.0);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
}

TEST_F(Ui, ScriptedMouseClicksAButtonThroughTheInputSystem) {
  GameObject* receiverObject = GameObject::Create("Receiver");
  Receiver* receiver = receiverObject->AddComponent<Receiver>();
  GameObject* go = Element("Go", {0, 0}, {0, 0}, {100, 100}, {0, 0});
  go->GetComponent<RectTransform>()->pivot = {0, 0};
  go->AddComponent<Image>();
  Button* button = go->AddComponent<Button>();
  button->onClickTargets = {Ref<GameObject>(receiverObject)};
  button->onClickMessages = {"Ping"};
  std::string error;
  auto script =
      ScriptSource::Parse("0.0 pointer move 40 60\n0.0 pointer down\n0.05 pointer up\n", "tap", &error);
  ASSERT_TRUE(script) << error;
  InputSystem input(*engine_, std::move(script));
  PointerInput pointers(*engine_);
  for (int i = 0; i < 6; ++i) input.Frame(1.0 / 60);
  EXPECT_EQ(button->clicks, 1);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Ping"}));
}

}  // namespace
