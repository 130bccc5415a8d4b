#pragma once
// A palette asset of stage colours that hands out a random colour different from the one it
// handed out last. A palette whose colours are all equal has no different colour to give:
// it then gives the same colour again (and says so once in the log) instead of drawing
// forever.
#include <optional>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

class ColorPalette final : public engine::Asset {
 public:
  const std::vector<engine::Color>& StageColors() const { return _stageColors; }
  engine::Color StageColor(engine::Random& random);

  static void Reflect(engine::content::Fields<ColorPalette>& f) {
    f.required("_stageColors", &ColorPalette::_stageColors);
  }

 private:
  std::vector<engine::Color> _stageColors;
  std::optional<engine::Color> _lastStageColor;  // not saved with the asset
  bool warnedNoOther_ = false;
};
