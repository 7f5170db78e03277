/*
 * Finds the largest even scale at which sizeDelta fits the parent's current rectangle less the
 * margins, capped at maxScale, and writes it to the local x and y scale.
 */
#include "engine/ui/ScaleToFit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ScaleToFit::Fit() {
  const RectTransform* rt = GetComponent<RectTransform>();
  Transform* parent = transform()->parent();
  if (!rt || !parent || rt->sizeDelta.x <= 0 || rt->sizeDelta.y <= 0) return;
  ElementLayout outer = LayoutOf(parent->gameObject());
  if (outer.scale.x <= 0 || outer.scale.y <= 0) return;  // outside a canvas, or the parent is collapsed
  // Pixels become parent units first: 1080 pixels at scale 2 are 540, less sides of 20 leaves 500,
  // so a 1000-wide panel gets 0.5.
  float width = outer.rect.width / outer.scale.x - 2 * sides;
  float height = outer.rect.height / outer.scale.y - top - bottom;
  float s = std::min({maxScale, width / rt->sizeDelta.x, height / rt->sizeDelta.y});
  if (s <= 0) return;
  Vector3 now = transform()->localScale();
  if (now.x != s || now.y != s) transform()->SetLocalScale({s, s, now.z});
}

}  // namespace engine
