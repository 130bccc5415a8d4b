#pragma once
// An axis-aligned rectangle: lower-left corner and size. UI rectangles use it in canvas
// units and in screen pixels, both with the origin at the bottom-left and y up.
#include "engine/core/Math.h"

namespace engine::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  // Minimum edges inside, maximum edges outside, so neighbours never both contain a point.
  bool contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  Rect scaled(float factor) const {
    return {x * factor, y * factor, width * factor, height * factor};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine::ui
