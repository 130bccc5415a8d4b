/*
 * Draws a stage colour at random and redraws until it differs from the remembered last one.
 */
#include "util/ColorPalette.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "util/ListExtensions.h"

engine::Color ColorPalette::StageColor(engine::Random& random) {
  if (!_lastStageColor) {
    _lastStageColor = ListExtensions::Random(_stageColors, random);
    return *_lastStageColor;
  }
  const engine::Color last = *_lastStageColor;
  // Keeps the redraw loop below finite: a list holding one colour twice has two entries but
  // nothing different to draw.
  const bool hasOther = std::any_of(_stageColors.begin(), _stageColors.end(),
                                    [&](const engine::Color& c) { return !(c == last); });
  if (!hasOther) {
    if (!warnedNoOther_) spdlog::warn("colour palette '{}' has no second colour to change to", name());
    warnedNoOther_ = true;
    return last;
  }
  engine::Color next = last;
  while (next == last) next = ListExtensions::Random(_stageColors, random);
  _lastStageColor = next;
  return next;
}
