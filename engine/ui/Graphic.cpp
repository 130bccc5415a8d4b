/*
 * Halves the alpha on a copy, so the authored colour shows again once the button is interactable.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace engine::ui {

Color Graphic::shownColor() const {
  Color c = color;
  if (const Button* button = gameObject().getComponent<Button>(); button && !button->interactable())
    c.a *= 0.5f;
  return c;
}

}  // namespace engine::ui
