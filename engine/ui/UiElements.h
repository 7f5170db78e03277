#pragma once
#include <vector>

#include "engine/ui/RectTransform.h"

namespace engine {

// Every active element of every enabled canvas in drawing order (canvases by sorting order, then each
// tree depth first in sibling order), with its layout and the clip of the scroll views around it.
struct UiElement {
  GameObject* object;
  ElementLayout layout;
  ScreenRect clip;  // width 0: none
};
std::vector<UiElement> CollectUiElements();

}  // namespace engine
