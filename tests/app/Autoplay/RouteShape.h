#pragma once
// How sharply a route bends, for the planner's and the player's tests.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Math.h"

namespace railsketch::autoplay::test {

// The greatest change of heading, in degrees, between the `window` units of route before a
// point and the `window` units after it, over every point of the route taken at 1 unit.
inline float SharpestTurn(const std::vector<engine::Vec2>& points, float window) {
  std::vector<engine::Vec2> even{points.front()};
  for (size_t k = 1; k < points.size(); ++k) {
    const engine::Vec2 a = points[k - 1], b = points[k];
    const int n = std::max(1, static_cast<int>(std::ceil(glm::distance(a, b))));
    for (int s = 1; s <= n; ++s) even.push_back(a + (b - a) * (static_cast<float>(s) / n));
  }
  const size_t w = static_cast<size_t>(window);
  float sharpest = 0;
  for (size_t k = w; k + w < even.size(); ++k) {
    const engine::Vec2 in = even[k] - even[k - w];
    const engine::Vec2 out = even[k + w] - even[k];
    if (glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) continue;
    const float c = glm::dot(glm::normalize(in), glm::normalize(out));
    sharpest = std::max(sharpest, glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f))));
  }
  return sharpest;
}

}  // namespace railsketch::autoplay::test
