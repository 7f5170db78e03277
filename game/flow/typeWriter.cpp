#include "game/flow/typeWriter.h"

#include "engine/ui/Text.h"

using namespace engine;

namespace {

constexpr float kHold = 5.0f;
constexpr float kShownAlpha = 0.8f;

// Length of the UTF-8 sequence that starts with this byte, so a character is never split.
size_t CharLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 6) return 2;
  if ((lead >> 4) == 14) return 3;
  if ((lead >> 3) == 30) return 4;
  return 1;
}

}  // namespace

void typeWriter::Update() {
  float dt = Time::deltaTime();
  float t = Mathf::Clamp01(dt * 3.0f);
  if (avatar) {
    float alpha = avatar->color.a;
    bool fade = false;
    if (Show && alpha < kShownAlpha) {
      alpha += (kShownAlpha - alpha) * t;
      fade = true;
    } else if (!Show && alpha > 0) {
      alpha += (0.0f - alpha) * t;
      fade = true;
      if (Text* text = GetComponent<Text>()) text->text.clear();
    }
    if (fade) {
      avatar->color.a = alpha;
      if (parentm) parentm->color.a = alpha;
    }
  }
  counter -= dt;
  if (counter < 0) Show = false;
}

void typeWriter::Writeit(const std::string& text) {
  // Every one still typing: a destroyed component stays on the object until the end of the frame, so
  // a second message in the same frame would otherwise find the one already retired and miss the newer.
  for (typeText* old : gameObject()->GetComponents<typeText>()) {
    if (old->retired_) continue;
    old->retired_ = true;
    old->StopAllCoroutines();
    Destroy(old);
  }
  gameObject()->AddComponent<typeText>();
  gameObject()->SendMessage("Writeits", text);
}

void typeText::Writeits(const std::string& text) {
  if (retired_) return;
  StartCoroutine(Type(text));
}

Routine typeText::Type(std::string text) {
  typeWriter* writer = GetComponent<typeWriter>();
  if (writer) {
    writer->counter = kHold;
    writer->Show = true;
  }
  str.clear();
  for (size_t i = 0; i < text.size();) {
    size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
    str += text.substr(i, n);
    i += n;
    co_await WaitForSeconds(0.05f);
    if (Text* shown = GetComponent<Text>()) shown->text = str;
    if (writer) writer->counter = kHold;
  }
}
