#pragma once
#include <string>

#include "engine/core/Engine.h"

// Answers "LangThis" (a text key) on "InfoText": looks the key up for the device's language and hands
// the text to the typewriter on the same object.
class LangReader : public engine::Component {
 public:
  void LangThis(const std::string& key);
  static void Describe(engine::TypeBuilder<LangReader>& t) { t.Message("LangThis", &LangReader::LangThis); }
};
