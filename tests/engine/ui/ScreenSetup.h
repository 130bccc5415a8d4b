#pragma once
// Puts the run's Screen into a given size and safe area (the whole screen when none).
#include <optional>

#include "engine/assembly/Engine.h"
#include "engine/render/Screen.h"

namespace engine::ui::test {

inline void SetScreen(Engine& engine, int width, int height, std::optional<Rect> safeArea = {}) {
  engine.render().screen().setSize(width, height);
  engine.render().screen().setSimulatedSafeArea(safeArea);
}

}  // namespace engine::ui::test
