#pragma once
// The rectangle of a UI object, placed relative to its parent's rectangle:
//   - the anchors (fractions of the parent, anchorMin to anchorMax) give a reference box;
//   - the size is that box's size plus sizeDelta;
//   - the pivot (a fraction of the rectangle itself) sits at the point of the reference box
//     given by the same fractions, moved by anchoredPosition.
// So anchors (0, 0)-(1, 1) with zero offsets fill the parent exactly, and equal anchors
// give a fixed-size rectangle. Values are canvas units. The parent rectangle is that of the
// nearest ancestor with a UIRect or a Canvas (a Canvas's is the whole screen); on the
// canvas's own object the UIRect is the canvas rectangle.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

class Canvas;

// `r` with every coordinate multiplied by `factor` (canvas units to pixels).
inline Rect ScaleRect(const Rect& r, float factor) {
  return {r.x * factor, r.y * factor, r.width * factor, r.height * factor};
}

class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  // This rectangle inside `parent` (both in canvas units).
  Rect computeRect(const Rect& parent) const;
  // In canvas units, from the hierarchy as it is now.
  Rect rect() const;
  // In screen pixels.
  Rect pixelRect() const;
  // The canvas this rectangle is laid out on (itself or an ancestor), or nullptr.
  Canvas* canvas() const;

  static void Reflect(content::Fields<UIRect>& f);
};

}  // namespace engine::ui
