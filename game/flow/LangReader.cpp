#include "game/flow/LangReader.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/StringTable.h"

using namespace engine;

void LangReader::LangThis(const std::string& key) {
  std::string language = Application::systemLanguage();
  Log::Info(language);
  // Parsed anew for every message; messages are rare (a few per level).
  std::string text = StringTable(language).GetString(key);
  Log::Info(text);
  gameObject()->SendMessage("Writeit", text);
}
