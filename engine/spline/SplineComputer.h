#pragma once
// A curve through (or guided by) control points, with length and distance lookups.
//
// Parameterisation: the curve has n - 1 segments (n when closed) and a percent p in [0, 1]
// maps uniformly onto them, so control point i sits at i / (n - 1) (i / n closed), whatever
// the segments' lengths. Each segment is sampled `sampleRate` times; lengths and distance
// lookups work on the cumulative chord lengths of those samples (binary search, O(log n)),
// while Evaluate itself is exact on the curve.
//
// Catmull-Rom (default) passes through every point; the open ends are extrapolated
// (p[-1] = 2 p[0] - p[1]) so the first and last segments are well-defined. BSpline
// approximates the points (and, with the same end rule, still starts and ends on them).
// Bezier uses each point's `tangent2` and the next point's `tangent` as handles. Linear
// joins the points with straight lines.
//
// SetPoints is meant to be called every physics step with a whole, slowly growing list:
// it reuses its buffers and only re-samples the segments that the changed points touch.
// Sampling is lazy (on the next query). Empty and one-point splines have length 0 and
// evaluate to the point (or the origin).
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/spline/SplinePoint.h"

namespace engine::spline {

class SplineComputer : public Component {
 public:
  void SetPoints(std::span<const SplinePoint> points, SplineSpace space = SplineSpace::World);
  // SetPoints for a caller that knows the first `unchanged` points are the ones the spline
  // has (it gave them itself and version() has not moved since): those are not compared
  // again, so a long route that grows at its end is updated in time of its end.
  void SetPoints(std::span<const SplinePoint> points, SplineSpace space, size_t unchanged);
  // The control points in world space.
  const std::vector<SplinePoint>& GetPoints() const;
  int pointCount() const { return static_cast<int>(points_.size()); }
  SplineSpace space() const { return space_; }

  SplineType type() const { return type_; }
  void setType(SplineType type);
  int sampleRate() const { return sampleRate_; }
  // Samples per segment; values below 1 count as 1.
  void setSampleRate(int rate);
  bool isClosed() const { return closed_; }
  void setClosed(bool closed);

  // World units along the curve between two percents (order does not matter).
  double CalculateLength(double from = 0.0, double to = 1.0) const;
  double GetPointPercent(int pointIndex) const;
  SplineSample Evaluate(double percent) const;  // percent clamped to [0, 1]
  Vec3 EvaluatePosition(double percent) const;
  // The percent reached after moving `distance` along the curve from `fromPercent`; stops
  // at the ends.
  double Travel(double fromPercent, double distance,
                SplineDirection direction = SplineDirection::Forward) const;
  // The sample `distance` along the curve from the start, clamped to the ends.
  SplineSample EvaluateAtDistance(double distance) const;
  // Distance from the start to a percent, and back; the two are inverse of each other.
  double DistanceAtPercent(double percent) const;
  double PercentAtDistance(double distance) const;
  // EvaluateAtDistance worked out within the segment that holds the distance, so the sample
  // depends only on the curve around it: when points are added or moved further on, the
  // samples before them come out bit for bit the same (going through the whole curve's
  // percent, as EvaluateAtDistance does, they may differ in the last bits).
  SplineSample SampleAtDistance(double distance) const;

  // Bumped by every change of points, type, rate, closed, or (Local space) the transform.
  uint64_t version() const;
  // How far from the start the curve is still what it was at `version`: SampleAtDistance
  // gives the same samples as then for every distance below it. Infinite when nothing
  // changed, 0 when the whole curve may have, or the changes are too many to tell.
  double UnchangedLengthSince(uint64_t version) const;

  static void Reflect(content::Fields<SplineComputer>& f);

 private:
  static constexpr size_t kClean = std::numeric_limits<size_t>::max();

  void changed(size_t firstDirtySegment);
  // Remembers that the version just made changed the curve from `segment` on.
  void record(size_t segment) const;
  // Brings world points and samples up to date with the points and settings.
  void refresh() const;
  int segmentCount() const;
  // Control point i (open ends extrapolated, closed ones wrapped); needs n >= 2.
  Vec3 controlPosition(int i) const;
  const SplinePoint& pointAt(int i) const;
  Vec3 positionOn(int segment, double u) const;
  Vec3 derivativeOn(int segment, double u) const;
  void segmentOf(double percent, int& segment, double& u) const;
  // The sample interval holding `distance` (clamped) and how far into it; needs two or more
  // samples and a length above 0.
  void locate(double distance, size_t& sample, double& fraction) const;
  // The sample at `u` of `segment`, its percent given; needs n >= 2.
  SplineSample sampleOn(int segment, double u, double percent) const;

  std::vector<SplinePoint> points_;  // as given, in `space_`
  SplineSpace space_ = SplineSpace::World;
  SplineType type_ = SplineType::CatmullRom;
  int sampleRate_ = 10;
  bool closed_ = false;
  mutable uint64_t version_ = 1;

  // Lazily derived state.
  mutable std::vector<SplinePoint> worldPoints_;  // Local space only
  mutable Mat4 worldMatrix_{1.0f};
  mutable bool worldMatrixValid_ = false;
  mutable std::vector<Vec3> samples_;
  mutable std::vector<double> cumulative_;  // length from the start to each sample
  mutable size_t firstDirtySegment_ = 0;
  // The latest changes (by version modulo the size) and the first segment each touched.
  struct Change {
    uint64_t version = 0;
    size_t segment = 0;
  };
  mutable Change changes_[16]{};
};

}  // namespace engine::spline
