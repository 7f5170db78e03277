#include "game/flow/LangReader.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/StringTable.h"

using namespace engine;

void LangReader::LangThis(const std::string& key) {
  std::string language = Application::systemLanguage();
  Log::Info(language);
  // The table is parsed once and shared; a table per message costs a lookup.
  std::string text = StringTable(language).GetString(key);
  Log::Info(text);
  gameObject()->SendMessage("Writeit", text);
}
