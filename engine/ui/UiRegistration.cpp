/*
 * Registers the component types of the user interface in a single call, made when the program sets
 * up its types.
 */
#include "engine/ui/UiRegistration.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalOverlay.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScaleToFit.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

// Must run before scenes or templates that use these components are parsed. A new component needs
// its header above and a line here.
void RegisterUiTypes() {
  RegisterComponent<CanvasScaler>();
  RegisterComponent<Text>();
  RegisterComponent<Shadow>();
  RegisterComponent<Canvas>();
  RegisterComponent<RectTransform>();
  RegisterComponent<Image>();
  RegisterComponent<RawImage>();
  RegisterComponent<Button>();
  RegisterComponent<EventTrigger>();
  RegisterComponent<Slider>();
  RegisterComponent<ScrollRect>();
  RegisterComponent<ScaleToFit>();
  RegisterComponent<ModalOverlay>();
}

}  // namespace engine
