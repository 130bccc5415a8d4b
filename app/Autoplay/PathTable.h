#pragma once
// Poses on the ground along a curve (the route, a car's lane) at a fixed spacing of
// distance, so that the driver can look up where something on that curve will be many
// times a frame without evaluating splines. A lookup between two entries interpolates;
// distances outside [0, length] clamp to the ends, as the game's positioners do.
// Built once (allocates then); lookups never allocate.
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace railsketch::autoplay {

// A point on the ground (x, z) and the unit direction of travel there.
struct GroundPose {
  engine::Vec2 position{0, 0};
  engine::Vec2 forward{0, 1};
};

class PathTable {
 public:
  // `poseAt(d)` gives the pose at distance d from the curve's start, for d in [0, length].
  void Build(double length, double spacing, const std::function<GroundPose(double)>& poseAt);
  void Clear();

  GroundPose At(double distance) const;
  double Length() const { return length_; }
  bool Empty() const { return poses_.empty(); }
  // Index of the entry at (or just before) `distance`, and the entries themselves.
  int IndexAt(double distance) const;
  double Spacing() const { return spacing_; }
  const std::vector<GroundPose>& Poses() const { return poses_; }

 private:
  std::vector<GroundPose> poses_;
  double spacing_ = 1;
  double length_ = 0;
};

// The ground point of a world position.
inline engine::Vec2 Ground(const engine::Vec3& p) { return {p.x, p.z}; }

}  // namespace railsketch::autoplay
