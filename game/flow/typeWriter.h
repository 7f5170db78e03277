#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/RawImage.h"

// The information panel on "InfoText": fades its speaker picture and background in while a message is
// typed, and out again (clearing the text) five seconds of game time after the last character.
class typeWriter : public engine::Component {
 public:
  bool Show = false;
  engine::Ref<engine::RawImage> parentm;
  engine::Ref<engine::RawImage> avatar;
  float counter = 0;

  void Update() override;
  // Ends any typing in progress and types `text` from its first character.
  void Writeit(const std::string& text);

  static void Describe(engine::TypeBuilder<typeWriter>& t) {
    ENGINE_FIELDS(t, Show, parentm, avatar, counter);
    t.Message("Writeit", &typeWriter::Writeit);
  }
};

// Types one message into the object's text, a character every 0.05 s of game time.
class typeText : public engine::Component {
 public:
  std::string str;

  void Writeits(const std::string& text);
  static void Describe(engine::TypeBuilder<typeText>& t) {
    ENGINE_FIELDS(t, str);
    t.Message("Writeits", &typeText::Writeits);
  }

 private:
  friend class typeWriter;
  engine::Routine Type(std::string text);
  bool retired_ = false;  // replaced by a newer message; it lingers until the end of the frame
};
