/*
 * Hands the label to the draw list with its font size in pixels and its alignment split into a
 * column and a row.
 */
#include "engine/ui/Text.h"

#include "engine/render/UiDrawList.h"

namespace engine::ui {

void Text::Reflect(content::Fields<Text>& f) {
  f.optional("text", &Text::text_)
      .optional("color", &Text::color)
      .optional("fontSize", &Text::fontSize)
      .optional("alignment", &Text::alignment)
      .optional("raycastTarget", &Text::raycastTarget);
}

void Text::draw(render::UiDrawList& list, const Rect& pixels, float scale) const {
  // The split relies on TextAlignment listing three columns per row, top row first: LowerCenter is
  // 7, so 7 % 3 = 1 picks Center and 7 / 3 = 2 picks Bottom.
  const int a = static_cast<int>(alignment);
  constexpr render::HAlign kColumns[] = {render::HAlign::Left, render::HAlign::Center,
                                         render::HAlign::Right};
  constexpr render::VAlign kRows[] = {render::VAlign::Top, render::VAlign::Middle,
                                      render::VAlign::Bottom};
  list.addText(text_, pixels, shownColor(), fontSize * scale, kColumns[a % 3], kRows[a / 3]);
}

}  // namespace engine::ui
