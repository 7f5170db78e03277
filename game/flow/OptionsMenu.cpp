/*
 * Keeps the options in the store and the panel's indicators in step with them. Start draws the
 * panel from the stored values. After that the handlers write their key before they message the
 * objects that depend on it, so that the receivers can read the new value. The slider is polled by
 * Update instead of reporting its own changes.
 */
#include "game/flow/OptionsMenu.h"

#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "engine/ui/Button.h"
#include "game/common/GameKeys.h"
#include "game/flow/FpsShow.h"

using namespace engine;

// The result says whether the holder was found, not whether the panel is open: closing, opening
// and a holder without a child all give true.
bool ToggleOptionsPanel() {
  GameObject* options = GameObject::Find("OptionsMenu");
  if (!options) {
    Log::Error("OptionsOnOff: no object \"OptionsMenu\"");
    return false;
  }
  Transform* panel = options->transform()->GetChild(0);
  if (!panel) return true;
  if (panel->gameObject()->activeSelf()) {
    panel->gameObject()->SetActive(false);
    return true;
  }
  panel->gameObject()->SetActive(true);
  if (Transform* parent = options->transform()->parent())
    options->transform()->SetSiblingIndex(parent->childCount() - 2);
  return true;
}

namespace {

constexpr Color kOn{0, 1, 0, 1};
constexpr Color kOff{1, 0, 0, 1};
constexpr Color kUnavailable{0.5f, 0.5f, 0.5f, 1};

void Indicate(Image* image, bool on) {
  if (image) image->color = on ? kOn : kOff;
}

// The vehicle is absent in the main menu; nothing is sent there.
void TellPlayer(const char* message) {
  if (GameObject* player = GameObject::FindWithTag("Player")) player->SendMessage(message);
}

}  // namespace

void OptionsMenu::Start() {
  Indicate(AudioI.get(), keys::Audio.Get() == 1);
  Indicate(VibraI.get(), keys::Vibration.Get() == 1);
  // The store holds four times the slider value: the default 2.0 puts the slider at 0.5, shown as
  // 50.0, and Sensitivity multiplies it back.
  if (mySlider) mySlider->SetValue(keys::Sensitivity.Get() * 0.25f);
  int max = keys::QualityMax.Get();
  // With a maximum of 1, entries 2 and up lose their Button; a maximum of 3 removes none.
  if (max <= 2) {
    for (int c = max + 1; c < static_cast<int>(Qualities.size()); ++c) {
      if (Qualities[c]) Qualities[c]->color = kUnavailable;
      if (c < static_cast<int>(QuaButtons.size()) && QuaButtons[c])
        if (auto* b = QuaButtons[c]->GetComponent<Button>()) Destroy(b);
    }
  }
  int quality = keys::Quality.Get();
  for (int i = 0; i < 4 && i < static_cast<int>(Qualities.size()); ++i)
    Indicate(Qualities[i].get(), i == quality);
  int steer = keys::SteerMethod.Get();
  for (int i = 0; i < 3 && i < static_cast<int>(Steerings.size()); ++i)
    if (i == steer && Steerings[i] && SteerSelector) SteerSelector->SetPosition(Steerings[i]->position());
}

void OptionsMenu::Update() {
  if (!mySlider) return;
  if (SliderText) SliderText->text = FormatOneDecimal(mySlider->value * 100.0f);
  // Runs every frame, so a value set through the Sensitivity message lasts only until the next
  // Update while a slider is assigned.
  Sensitivity(mySlider->value);
}

void OptionsMenu::Sensitivity(float x) {
  keys::Sensitivity.Set(x * 4.0f);
  TellPlayer("checkSens");
}

void OptionsMenu::Audio() {
  // Any stored value but 1 counts as off, so the toggle then turns sound on.
  bool on = keys::Audio.Get() == 1;
  keys::Audio.Set(on ? 0 : 1);
  Indicate(AudioI.get(), !on);
  if (GameObject* camera = GameObject::FindWithTag("MainCamera")) camera->SendMessage("AudioSet");
}

void OptionsMenu::Vibration() {
  bool on = keys::Vibration.Get() == 1;
  keys::Vibration.Set(on ? 0 : 1);
  Indicate(VibraI.get(), !on);
}

void OptionsMenu::QualityChange(int x) {
  keys::Quality.Set(x);
  QualitySettings::SetQualityLevel(x);
  if (GameObject* terrain = GameObject::Find("Terrain")) terrain->SendMessage("QualityCheck");
  // Looked up anew on each change, so water that has left or joined the scene since the last one
  // is accounted for.
  WaterQualities.clear();
  for (GameObject* water : GameObject::FindGameObjectsWithTag("Water")) WaterQualities.push_back(water);
  for (auto& water : WaterQualities)
    if (water) water->SendMessage("QualityCheck");
  for (int i = 0; i < 4 && i < static_cast<int>(Qualities.size()); ++i) Indicate(Qualities[i].get(), i == x);
}

void OptionsMenu::SteeringMethod(int x) {
  keys::SteerMethod.Set(x);
  // A method without its button (a scene with fewer) leaves the marker where it is.
  if (x >= 0 && x < static_cast<int>(Steerings.size()) && Steerings[x] && SteerSelector)
    SteerSelector->SetPosition(Steerings[x]->position());
  TellPlayer("checkSteer");
}
