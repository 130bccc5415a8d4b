/*
 * Samples a curve's poses at even steps once, then answers each lookup by clamping the distance
 * and blending the two neighbouring samples.
 */
#include "app/Autoplay/PathTable.h"

#include <algorithm>
#include <cmath>

namespace railsketch::autoplay {

void PathTable::Build(double length, double spacing,
                      const std::function<GroundPose(double)>& poseAt) {
  poses_.clear();
  length_ = std::max(0.0, length);
  spacing_ = spacing > 0 ? spacing : 1.0;
  // One entry more than there are steps, the last clamped to the end: length 10 with spacing 4
  // gives entries at 0, 4, 8 and 10.
  const int count = static_cast<int>(std::ceil(length_ / spacing_)) + 1;
  poses_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) poses_.push_back(poseAt(std::min(length_, i * spacing_)));
}

void PathTable::Clear() {
  poses_.clear();
  length_ = 0;
}

int PathTable::IndexAt(double distance) const {
  if (poses_.empty()) return 0;
  const double d = std::clamp(distance, 0.0, length_);
  return std::min(static_cast<int>(d / spacing_), static_cast<int>(poses_.size()) - 1);
}

GroundPose PathTable::At(double distance) const {
  if (poses_.empty()) return {};
  const double d = std::clamp(distance, 0.0, length_);
  const int i = IndexAt(d);
  if (i + 1 >= static_cast<int>(poses_.size())) return poses_.back();
  const float t = static_cast<float>((d - i * spacing_) / spacing_);
  const GroundPose& a = poses_[static_cast<size_t>(i)];
  const GroundPose& b = poses_[static_cast<size_t>(i) + 1];
  GroundPose out;
  out.position = a.position + (b.position - a.position) * t;
  const engine::Vec2 f = a.forward + (b.forward - a.forward) * t;
  const float len = glm::length(f);
  // Blending two unit directions shortens the result, so it is made unit again; opposite
  // directions cancel halfway, and the earlier entry's direction is used there.
  out.forward = len > 1e-6f ? f / len : a.forward;
  return out;
}

}  // namespace railsketch::autoplay
