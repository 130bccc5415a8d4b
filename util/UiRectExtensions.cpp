/*
 * Edits the anchoredPosition and sizeDelta fields of a rectangle in place. The single-axis adders
 * compute a new total and pass it to the matching setter, while the two-axis adders add a vector
 * directly. Nothing is clamped, so negative amounts move or shrink the values.
 */
#include "util/UiRectExtensions.h"

namespace UiRectExtensions {

UIRect& SetAnchoredX(UIRect& rect, float x) {
  rect.anchoredPosition.x = x;
  return rect;
}

UIRect& SetAnchoredY(UIRect& rect, float y) {
  rect.anchoredPosition.y = y;
  return rect;
}

UIRect& SetAnchoredPosition(UIRect& rect, float x, float y) {
  rect.anchoredPosition = {x, y};
  return rect;
}

float AnchoredX(const UIRect& rect) { return rect.anchoredPosition.x; }
float AnchoredY(const UIRect& rect) { return rect.anchoredPosition.y; }
engine::Vec2 AnchoredPosition(const UIRect& rect) { return rect.anchoredPosition; }

// The argument is an offset, not a target: with x at 10, adding -4 stores 6 and leaves y alone.
UIRect& AddAnchoredX(UIRect& rect, float x) {
  return SetAnchoredX(rect, rect.anchoredPosition.x + x);
}
UIRect& AddAnchoredY(UIRect& rect, float y) {
  return SetAnchoredY(rect, rect.anchoredPosition.y + y);
}

UIRect& AddAnchoredPosition(UIRect& rect, float x, float y) {
  rect.anchoredPosition += engine::Vec2(x, y);
  return rect;
}

UIRect& SetSizeX(UIRect& rect, float x) {
  rect.sizeDelta.x = x;
  return rect;
}

UIRect& SetSizeY(UIRect& rect, float y) {
  rect.sizeDelta.y = y;
  return rect;
}

// Returns the stored delta as it is, without consulting anchors or a parent.
float SizeX(const UIRect& rect) { return rect.sizeDelta.x; }
float SizeY(const UIRect& rect) { return rect.sizeDelta.y; }

UIRect& AddSizeX(UIRect& rect, float x) { return SetSizeX(rect, rect.sizeDelta.x + x); }
UIRect& AddSizeY(UIRect& rect, float y) { return SetSizeY(rect, rect.sizeDelta.y + y); }

UIRect& AddSize(UIRect& rect, float x, float y) {
  rect.sizeDelta += engine::Vec2(x, y);
  return rect;
}

}  // namespace UiRectExtensions
