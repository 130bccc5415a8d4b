/*
 * Draws one rectangle, scaling only the corner radius: the rectangle arrives in pixels, the radius
 * is still in canvas units.
 */
#include "engine/ui/Image.h"

#include "engine/render/UiDrawList.h"

namespace engine::ui {

void Image::Reflect(content::Fields<Image>& f) {
  f.optional("color", &Image::color)
      .optional("cornerRadius", &Image::cornerRadius)
      .optional("raycastTarget", &Image::raycastTarget);
}

void Image::draw(render::UiDrawList& list, const Rect& pixels, float scale) const {
  list.addRect(pixels, shownColor(), cornerRadius * scale);
}

}  // namespace engine::ui
