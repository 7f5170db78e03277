/*
 * Covers the options panel from both sides: what it writes to the store and shows in its own
 * indicators, and what it passes on to the rest of the scene. The fixture fills the store and
 * builds the panel asleep; Open wakes it, and the tests then send the messages of its buttons.
 * Listener objects stand in for the vehicle, camera, terrain and water and count the messages that
 * arrive. The last test uses real terrain and water components instead, to check the settings each
 * quality level gives them.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/QualitySettings.h"
#include "engine/core/Store.h"
#include "engine/ui/Button.h"
#include "game/common/GameKeys.h"
#include "game/flow/OptionsMenu.h"
#include "game/flow/TerrainQuality.h"
#include "game/flow/WaterQuality.h"

using namespace engine;

namespace {

// Counts what reaches an object: the vehicle, the camera, the terrain and the water all listen.
class Listener : public Component {
 public:
  // Shared by all listeners and cleared in SetUp. Keys have the form "Truck:checkSens"; reading a
  // key that was never counted gives 0, so a message that did not arrive fails the comparison
  // instead of the lookup.
  static inline std::map<std::string, int> heard;
  void Sens() { ++heard[gameObject()->name + ":checkSens"]; }
  void Steer() { ++heard[gameObject()->name + ":checkSteer"]; }
  void AudioSet() { ++heard[gameObject()->name + ":AudioSet"]; }
  void QualityCheck() { ++heard[gameObject()->name + ":QualityCheck"]; }
  static void Describe(TypeBuilder<Listener>& t) {
    // Messages are delivered by these registered names, which differ from some of the method
    // names.
    t.Message("checkSens", &Listener::Sens)
        .Message("checkSteer", &Listener::Steer)
        .Message("AudioSet", &Listener::AudioSet)
        .Message("QualityCheck", &Listener::QualityCheck);
  }
};

GameObject* Listening(const std::string& name, const std::string& tag) {
  GameObject* o = GameObject::Create(name);
  o->tag = tag;
  o->AddComponent<Listener>();
  return o;
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Install(nullptr);
    Listener::heard.clear();
    // Known starting values: sound on, vibration off, sensitivity in the middle of its 0 to 4
    // range, and the second choice for both steering and quality.
    keys::Audio.Set(1);
    keys::Vibration.Set(0);
    keys::Sensitivity.Set(2.0f);
    keys::SteerMethod.Set(1);
    keys::Quality.Set(1);
    panel = GameObject::Create("OptionsPanel");
    // Kept asleep while its references are filled in, since the menu reads the store and uses
    // these objects once it wakes.
    panel->SetActive(false);
    menu = panel->AddComponent<OptionsMenu>();
    menu->AudioI = Part("Audio")->AddComponent<Image>();
    menu->VibraI = Part("Vibra")->AddComponent<Image>();
    menu->mySlider = Part("Slider")->AddComponent<Slider>();
    menu->SliderText = Part("SliderText")->AddComponent<Text>();
    for (int i = 0; i < 4; ++i) {
      GameObject* b = Part("Quality" + std::to_string(i));
      b->AddComponent<Button>();
      menu->Qualities.push_back(b->AddComponent<Image>());
      // The button list points at the same images as the indicator list; the Button component is
      // found through the image's object.
      menu->QuaButtons.push_back(menu->Qualities.back());
    }
    for (int i = 0; i < 3; ++i) {
      menu->Steerings.push_back(Part("Steer" + std::to_string(i))->transform());
      // The places are 100 apart at height 20, so the selector's position tells which method is
      // marked: method 1 is at (100, 20, 0).
      menu->Steerings.back()->SetLocalPosition({100.0f * i, 20, 0});
    }
    menu->SteerSelector = Part("Selector")->transform();
  }
  void TearDown() override {
    engine.DestroySceneObjects();
    Prefs::Install(nullptr);
  }
  GameObject* Part(const std::string& name) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetParent(panel->transform());
    return o;
  }
  void Open() {
    panel->SetActive(true);
    engine.Frame(1.0 / 60);
  }
  Engine engine;
  GameObject* panel;
  OptionsMenu* menu;
};

// Green stands for on or selected, red for off.
const Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1};

TEST_F(Options, OpeningShowsTheStoredSettings) {
  // The highest quality the device allows. With 2 stored, button 3 loses its Button component,
  // though its indicator is still coloured like the others.
  keys::QualityMax.Set(2);
  Open();
  EXPECT_EQ(menu->AudioI->color, kGreen);
  EXPECT_EQ(menu->VibraI->color, kRed);
  // The slider runs from 0 to 1 for a sensitivity of 0 to 4, so the stored 2.0 gives 0.5 and is
  // shown as "50.0".
  EXPECT_FLOAT_EQ(menu->mySlider->value, 0.5f);
  EXPECT_EQ(menu->SliderText->text, "50.0");
  EXPECT_EQ(menu->SteerSelector->position(), Vector3(100, 20, 0));
  // Above the device's class the button no longer reacts; every indicator shows on or off.
  const bool reacts[] = {true, true, true, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(menu->QuaButtons[i]->GetComponent<Button>() != nullptr, reacts[i]) << i;
    EXPECT_EQ(menu->Qualities[i]->color, i == 1 ? kGreen : kRed) << i;
  }
}

TEST_F(Options, SliderStoresFourTimesItsValueEveryFrame) {
  Listening("Truck", "Player");
  Open();
  const struct {
    float slider, stored;
    // The text is the slider value times 100 with one decimal. Zero appears as ".0", because the
    // format writes no leading zero.
    const char* shown;
  } cases[] = {{0.75f, 3.0f, "75.0"}, {0.0f, 0.0f, ".0"}, {1.0f, 4.0f, "100.0"}, {0.333f, 1.332f, "33.3"}};
  // Starts at 1 because Open has already run a frame. The vehicle is told on every frame, not only
  // on a change, so four cases make five messages.
  int frames = 1;
  for (auto& c : cases) {
    menu->mySlider->SetValue(c.slider);
    engine.Frame(1.0 / 60);
    ++frames;
    EXPECT_FLOAT_EQ(keys::Sensitivity.Get(), c.stored);
    EXPECT_EQ(menu->SliderText->text, c.shown);
  }
  EXPECT_EQ(Listener::heard["Truck:checkSens"], frames);
}

TEST_F(Options, TogglesFlipTheStoreAndTheirIndicators) {
  Listening("Main Camera", "MainCamera");
  Open();
  panel->SendMessage("Audio");
  EXPECT_EQ(keys::Audio.Get(), 0);
  EXPECT_EQ(menu->AudioI->color, kRed);
  panel->SendMessage("Audio");
  EXPECT_EQ(keys::Audio.Get(), 1);
  EXPECT_EQ(menu->AudioI->color, kGreen);
  EXPECT_EQ(Listener::heard["Main Camera:AudioSet"], 2);
  panel->SendMessage("Vibration");
  EXPECT_EQ(keys::Vibration.Get(), 1);
  EXPECT_EQ(menu->VibraI->color, kGreen);
  // Vibration concerns no listener on the camera, so the count stays at the two sound changes.
  EXPECT_EQ(Listener::heard["Main Camera:AudioSet"], 2);
}

TEST_F(Options, QualityAndSteeringReachTheScene) {
  // The objects exist before the panel opens. The two water surfaces share a tag and must both be
  // found, while the terrain has no tag of its own.
  Listening("Terrain", "Untagged");
  Listening("Lake", "Water");
  Listening("River", "Water");
  Listening("Truck", "Player");
  Open();
  panel->SendMessage("QualityChange", 0);
  EXPECT_EQ(keys::Quality.Get(), 0);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(menu->WaterQualities.size(), 2u);
  for (const char* o : {"Terrain", "Lake", "River"})
    EXPECT_EQ(Listener::heard[std::string(o) + ":QualityCheck"], 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu->Qualities[i]->color, i == 0 ? kGreen : kRed);

  panel->SendMessage("SteeringMethod", 2);
  EXPECT_EQ(keys::SteerMethod.Get(), 2);
  EXPECT_EQ(menu->SteerSelector->position(), Vector3(200, 20, 0));
  panel->SendMessage("SteeringMethod", 5);  // no such button: the marker stays
  EXPECT_EQ(menu->SteerSelector->position(), Vector3(200, 20, 0));
  // The vehicle is notified for method 5 as well, although the marker did not move.
  EXPECT_EQ(Listener::heard["Truck:checkSteer"], 2);
  // The quality level belongs to the whole process and is not part of the store that TearDown
  // clears, so it is set explicitly for the tests that follow.
  QualitySettings::SetQualityLevel(3);
}

TEST_F(Options, WorksWithoutVehicleTerrainOrWater) {
  // No other objects exist here: the panel must store the choice and update its indicators even
  // when there is nobody to notify.
  Open();
  panel->SendMessage("QualityChange", 2);
  panel->SendMessage("SteeringMethod", 0);
  EXPECT_EQ(keys::Quality.Get(), 2);
  EXPECT_TRUE(menu->WaterQualities.empty());
  EXPECT_EQ(menu->Qualities[2]->color, kGreen);
  QualitySettings::SetQualityLevel(3);
}

// The terrain and the water surfaces follow the chosen level: at start and through the panel.
TEST_F(Options, SceneryFollowsTheQuality) {
  using Mode = Water::WaterMode;
  using Mat = Terrain::MaterialType;
  // The expected scenery for one level. The two surfaces differ only at level 3, where the one
  // under the camera refracts; -1 as a layer mask means all layers, 0 none.
  struct Case {
    int quality;
    float density;
    Mat material;
    Mode lake, lens;  // a surface in the level, one carried by the main camera
    int refract;
  };
  const Case cases[] = {{3, 1.0f, Mat::BuiltInLegacySpecular, Mode::Reflective, Mode::Refractive, -1},
                        {2, 0.66f, Mat::BuiltInLegacySpecular, Mode::Reflective, Mode::Reflective, 0},
                        {1, 0.33f, Mat::BuiltInLegacyDiffuse, Mode::Reflective, Mode::Reflective, 0},
                        {0, 0.0f, Mat::BuiltInLegacyDiffuse, Mode::Simple, Mode::Simple, 0}};
  keys::Quality.Set(7);  // not a level: everything stays as the scene set it
  GameObject* terrainObject = GameObject::Create("Terrain");
  auto* terrain = terrainObject->AddComponent<Terrain>();
  // A density that none of the levels uses, so that a change made by the component would show.
  terrain->detailObjectDensity = 0.5f;
  terrainObject->AddComponent<TerrainQuality>();
  auto water = [](const std::string& name, GameObject* parent) {
    GameObject* o = GameObject::Create(name);
    o->tag = "Water";
    // The parent is what sets the two surfaces apart: they have the same tag and the same
    // components.
    if (parent) o->transform()->SetParent(parent->transform());
    o->AddComponent<WaterQuality>();
    return o->AddComponent<Water>();
  };
  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  Water* lake = water("Lake", nullptr);
  Water* lens = water("Lens", camera);
  // The components start on this frame with the stored 7, and the three checks below confirm that
  // the scene's own values survive.
  engine.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(terrain->detailObjectDensity, 0.5f);
  EXPECT_EQ(terrain->materialType, Mat::BuiltInStandard);
  EXPECT_EQ(lake->reflectLayers, -1);
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    panel->SendMessage("QualityChange", c.quality);
    EXPECT_FLOAT_EQ(terrain->detailObjectDensity, c.density);
    EXPECT_EQ(terrain->materialType, c.material);
    EXPECT_EQ(lake->waterMode, c.lake);
    EXPECT_EQ(lens->waterMode, c.lens);
    for (Water* w : {lake, lens}) {
      // Reflection layers are cleared at each of the four levels; the -1 seen before the first
      // change shows that this is the component's doing.
      EXPECT_EQ(w->reflectLayers, 0);
      EXPECT_EQ(w->refractLayers, c.refract);
    }
  }
  QualitySettings::SetQualityLevel(3);
}

}  // namespace
