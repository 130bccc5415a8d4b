#pragma once
// A label: a string drawn in its rectangle at `fontSize` canvas units, placed by its
// alignment.
#include <string>

#include "engine/content/Registry.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Where the text sits in its rectangle.
// clang-format off
enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// clang-format on

class Text : public Graphic {
 public:
  Text() { color = Color{0.2f, 0.2f, 0.2f, 1}; }

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  float fontSize = 36;
  TextAlignment alignment = TextAlignment::MiddleCenter;

  void draw(render::UiDrawList& list, const Rect& pixels, float scale) const override;
  static void Reflect(content::Fields<Text>& f);

 private:
  std::string text_;
};

}  // namespace engine::ui
