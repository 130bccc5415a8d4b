#pragma once
// The screen the game sees: its size in pixels and its safe area (the part that notches and
// system bars leave free), both with the origin at the bottom-left corner.
//
// A window run sets the size from the window's drawable (real pixels, so high-DPI screens
// report their full resolution) at the start of every frame. A headless run keeps the size
// it was given, 540 x 960 unless told otherwise. The safe area is the whole screen unless a
// simulated one was set (the --safe-area option stands in for a phone's notch). Each engine's
// render system owns its screen; objects reach it through their context.
#include <optional>

#include "engine/core/Math.h"

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

  Screen(int width = kDefaultWidth, int height = kDefaultHeight);

  int width() const { return width_; }
  int height() const { return height_; }
  // Sizes below one pixel are raised to one, so aspect ratios stay finite.
  void setSize(int width, int height);

  Rect safeArea() const;
  void setSimulatedSafeArea(std::optional<Rect> area) { simulatedSafeArea_ = area; }

 private:
  int width_;
  int height_;
  std::optional<Rect> simulatedSafeArea_;
};

}  // namespace engine
