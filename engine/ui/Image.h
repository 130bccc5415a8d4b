#pragma once
// A solid panel filling its rectangle: square corners, or rounded ones of `cornerRadius`
// canvas units.
#include "engine/content/Registry.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Image : public Graphic {
 public:
  float cornerRadius = 0;

  void draw(render::UiDrawList& list, const Rect& pixels, float scale) const override;
  static void Reflect(content::Fields<Image>& f);
};

}  // namespace engine::ui
