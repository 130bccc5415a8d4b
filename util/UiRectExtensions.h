#pragma once
// One-component shorthands on UI rectangles: the anchored position and the size delta.
// Setters and adders change one or both components, keep the rest, and return the
// rectangle for chaining.
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

namespace UiRectExtensions {

using engine::ui::UIRect;

UIRect& SetAnchoredX(UIRect& rect, float x);
UIRect& SetAnchoredY(UIRect& rect, float y);
UIRect& SetAnchoredPosition(UIRect& rect, float x, float y);
float AnchoredX(const UIRect& rect);
float AnchoredY(const UIRect& rect);
engine::Vec2 AnchoredPosition(const UIRect& rect);
UIRect& AddAnchoredX(UIRect& rect, float x);
UIRect& AddAnchoredY(UIRect& rect, float y);
UIRect& AddAnchoredPosition(UIRect& rect, float x, float y);

UIRect& SetSizeX(UIRect& rect, float x);
UIRect& SetSizeY(UIRect& rect, float y);
float SizeX(const UIRect& rect);
float SizeY(const UIRect& rect);
UIRect& AddSizeX(UIRect& rect, float x);
UIRect& AddSizeY(UIRect& rect, float y);
UIRect& AddSize(UIRect& rect, float x, float y);

}  // namespace UiRectExtensions
