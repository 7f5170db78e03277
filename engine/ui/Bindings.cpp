/*
 * Pairs targets and messages by index up to the shorter list, and looks up the handler's argument
 * type first so that the text can be converted before SendMessage.
 */
#include "engine/ui/Bindings.h"

#include <charconv>

namespace engine {

void InvokeBindings(const std::vector<Ref<GameObject>>& targets, const std::vector<std::string>& messages,
                    const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < targets.size() && i < messages.size(); ++i) {
    GameObject* target = targets[i].get();
    if (!target) continue;
    const std::string& text = i < arguments.size() ? arguments[i] : std::string();
    int argIndex = 0;
    // The first component with a handler for the message settles the type; with none, argIndex
    // stays 0 and arg is sent default-constructed.
    for (auto& c : target->components())
      if (const MessageHandler* h = c->type().FindMessage(messages[i])) {
        argIndex = h->argIndex;
        break;
      }
    MessageArg arg;
    switch (argIndex) {
      case 1: arg = text == "true" || text == "1"; break;
      case 2: {
        // Text that doesn't start with a number leaves v at 0; "12px" gives 12.
        int v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        arg = v;
        break;
      }
      case 3: {
        float v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        arg = v;
        break;
      }
      case 4: arg = text; break;
      default: break;
    }
    target->SendMessage(messages[i], arg);
  }
}

}  // namespace engine
