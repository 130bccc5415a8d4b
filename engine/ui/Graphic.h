#pragma once
// Base of what a canvas draws (Image, Text): a colour, and whether it catches the pointer
// (raycastTarget). Drawn while active and enabled, at its object's rectangle.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::render {
class UiDrawList;
}

namespace engine::ui {

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  // `pixels` is the object's rectangle; `scale` turns canvas units into pixels.
  virtual void draw(render::UiDrawList& list, const Rect& pixels, float scale) const = 0;

 protected:
  // The colour as drawn: faded while a Button on the same object is not interactable.
  Color shownColor() const;
};

}  // namespace engine::ui
