/*
 * Keeps the pixel size at one or more and derives the safe area from it.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {
Screen::Screen(int width, int height) : width_(1), height_(1) { setSize(width, height); }

void Screen::setSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

Rect Screen::safeArea() const {
  // Returned as set, not fitted to the current size.
  if (simulatedSafeArea_) return *simulatedSafeArea_;
  return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
}

}  // namespace engine
