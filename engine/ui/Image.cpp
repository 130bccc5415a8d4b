#include "engine/ui/Image.h"

#include "engine/ui/UiDrawTarget.h"

namespace engine::ui {

void Image::Reflect(content::Fields<Image>& f) {
  f.optional("color", &Image::color)
      .optional("cornerRadius", &Image::cornerRadius)
      .optional("raycastTarget", &Image::raycastTarget);
}

void Image::draw(UiDrawTarget& target, const Rect& pixels, float scale) const {
  target.addRoundedRect(pixels, shownColor(), cornerRadius * scale);
}

}  // namespace engine::ui
