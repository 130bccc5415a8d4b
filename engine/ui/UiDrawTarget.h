#pragma once
// Where canvases put what they draw each frame: rounded rectangles and texts in screen
// pixels (bottom-left origin), in back-to-front order. The renderer's screen-space draw
// list implements it; tests record into it.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

// Where a text sits in its rectangle.
// clang-format off
enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// clang-format on

class UiDrawTarget {
 public:
  virtual ~UiDrawTarget() = default;
  // `radius` 0 is a plain rectangle.
  virtual void addRoundedRect(const Rect& pixels, const Color& color, float radius) = 0;
  virtual void addText(const Rect& pixels, std::string_view text, const Color& color, float size,
                       TextAlignment alignment) = 0;
};

}  // namespace engine::ui
