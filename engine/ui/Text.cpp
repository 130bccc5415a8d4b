#include "engine/ui/Text.h"

namespace engine::ui {

void Text::Reflect(content::Fields<Text>& f) {
  f.optional("text", &Text::text_)
      .optional("color", &Text::color)
      .optional("fontSize", &Text::fontSize)
      .optional("alignment", &Text::alignment)
      .optional("raycastTarget", &Text::raycastTarget);
}

void Text::draw(UiDrawTarget& target, const Rect& pixels, float scale) const {
  if (!text_.empty()) target.addText(pixels, text_, shownColor(), fontSize * scale, alignment);
}

}  // namespace engine::ui
