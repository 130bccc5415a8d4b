/*
 * Evaluates a curve defined by a list of points, by percent or by distance along it. Edits go
 * through changed(), which marks the first segment to rebuild and raises the version; refresh()
 * rebuilds world points, samples and running lengths once a query needs them. Percent gives each
 * segment an equal share whatever its length, so distance queries go through the cumulative table,
 * which adds up straight chords between samples. Helpers such as pointAt() and locate() read these
 * caches as they stand, so a query has to call refresh() first.
 */
#include "engine/spline/SplineComputer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ContentFields.h"

namespace engine::spline {
namespace {

// Compared with squared lengths, so it stands for a length of 1e-6.
constexpr float kTiny = 1e-12f;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// An orthonormal frame from a curve direction and a preferred up.
void Frame(const Vec3& direction, const Vec3& upHint, SplineSample& s) {
  s.forward = glm::dot(direction, direction) > kTiny ? glm::normalize(direction) : kForward;
  Vec3 up = glm::dot(upHint, upHint) > kTiny ? glm::normalize(upHint) : kUp;
  Vec3 right = glm::cross(up, s.forward);
  // Both inputs are unit vectors, so this is the squared sine of their angle: the fallback starts
  // below about 1e-4 radians.
  if (glm::dot(right, right) < 1e-8f) {
    // The curve runs along its normal: any perpendicular will do, but pick a steady one.
    right = glm::cross(std::abs(s.forward.y) < 0.99f ? kUp : kForward, s.forward);
  }
  // The cross product is shorter than 1 unless up was already perpendicular, hence the normalize.
  // The recomputed up needs none, being the product of two perpendicular unit vectors.
  s.right = glm::normalize(right);
  s.up = glm::cross(s.forward, s.right);
}

}  // namespace

void SplineComputer::SetPoints(std::span<const SplinePoint> points, SplineSpace space) {
  SetPoints(points, space, 0);
}

// `unchanged` is the caller's promise that this many leading points equal the stored ones: they
// are neither compared nor copied, so a wrong count leaves stale points behind. Going from 8
// points to 9 with the first 8 equal gives first = 8, copies one point and dirties from segment 6,
// which used to read an extrapolated point 8.
void SplineComputer::SetPoints(std::span<const SplinePoint> points, SplineSpace space,
                               size_t unchanged) {
  // Points that live in this spline's own buffer (GetPoints() handed back) would be
  // overwritten while being read: take a copy first.
  if (!points.empty() && !points_.empty() && points.data() >= points_.data() &&
      points.data() < points_.data() + points_.size()) {
    const std::vector<SplinePoint> copy(points.begin(), points.end());
    SetPoints(copy, space, unchanged);
    return;
  }
  if (space != space_) {
    space_ = space;
    points_.assign(points.begin(), points.end());
    // With the matrix marked invalid, the next refresh() rebuilds the world points without
    // counting a move, so this switch raises the version once, not twice.
    worldMatrixValid_ = false;
    changed(0);
    return;
  }
  const size_t common = std::min(points.size(), points_.size());
  size_t first = std::min(unchanged, common);
  while (first < common && points[first] == points_[first]) ++first;
  if (first == common && points.size() == points_.size()) return;  // nothing changed
  points_.resize(points.size());
  std::copy(points.begin() + static_cast<std::ptrdiff_t>(first), points.end(),
            points_.begin() + static_cast<std::ptrdiff_t>(first));
  // Segment k reads points k-1 .. k+2 (the ends extrapolated from the last two), so the
  // segments before first - 2 keep their samples. A closed curve wraps: all of it changes.
  changed(closed_ || first < 2 ? 0 : first - 2);
}

// The result is in world space in both modes. It refers to an internal buffer, which a later edit,
// or a refresh after the transform moved, overwrites.
const std::vector<SplinePoint>& SplineComputer::GetPoints() const {
  if (space_ == SplineSpace::World) return points_;
  refresh();
  return worldPoints_;
}

void SplineComputer::setType(SplineType type) {
  if (type == type_) return;
  type_ = type;
  changed(0);
}

void SplineComputer::setSampleRate(int rate) {
  rate = std::max(rate, 1);
  if (rate == sampleRate_) return;
  sampleRate_ = rate;
  // Change records hold segment numbers, which UnchangedLengthSince() multiplies by the current
  // rate. A new rate makes older sample positions meaningless, so it has to be recorded as a
  // change from segment 0.
  changed(0);
}

void SplineComputer::setClosed(bool closed) {
  if (closed == closed_) return;
  closed_ = closed;
  changed(0);
}

void SplineComputer::changed(size_t firstDirtySegment) {
  // Several edits may come before one refresh, so the earliest dirty segment wins. The version
  // must go up before record(), which files the entry under the new number.
  firstDirtySegment_ = std::min(firstDirtySegment_, firstDirtySegment);
  ++version_;
  record(firstDirtySegment);
}

void SplineComputer::record(size_t segment) const {
  constexpr size_t kSize = sizeof changes_ / sizeof changes_[0];
  // A ring: version v lives in slot v % kSize and overwrites the entry kSize versions older.
  changes_[version_ % kSize] = {version_, segment};
}

// Length of the leading part of the curve that is the same as at `version`: infinity when nothing
// changed, 0 when the start changed or the ring no longer holds every change since. The refresh
// comes first because a moved transform raises the version there.
double SplineComputer::UnchangedLengthSince(uint64_t version) const {
  constexpr size_t kSize = sizeof changes_ / sizeof changes_[0];
  refresh();
  if (version == version_) return std::numeric_limits<double>::infinity();
  if (version > version_ || version_ - version > kSize) return 0;
  size_t segment = std::numeric_limits<size_t>::max();
  for (uint64_t v = version + 1; v <= version_; ++v) {
    const Change& c = changes_[v % kSize];
    if (c.version != v) return 0;
    segment = std::min(segment, c.segment);
  }
  // The first changed segment's own start sample is recomputed too: stop one sample short.
  const size_t sample = segment * static_cast<size_t>(sampleRate_);
  if (sample == 0 || cumulative_.empty()) return 0;
  // With segment 3 and rate 10, sample 30 is recomputed, so the length at sample 29 is returned.
  // The min covers a curve that has become shorter than that.
  return cumulative_[std::min(sample, cumulative_.size()) - 1];
}

uint64_t SplineComputer::version() const {
  // A moved transform is only noticed in refresh(), so a local spline must look before it reports
  // its version.
  if (space_ == SplineSpace::Local) refresh();
  return version_;
}

int SplineComputer::segmentCount() const {
  const int n = pointCount();
  if (n < 2) return 0;
  // Closing adds the segment from the last point back to the first: 4 points make 3 segments open
  // and 4 closed.
  return closed_ ? n : n - 1;
}

const SplinePoint& SplineComputer::pointAt(int i) const {
  const std::vector<SplinePoint>& p = space_ == SplineSpace::World ? points_ : worldPoints_;
  const int n = static_cast<int>(p.size());
  // The second modulo brings negative indices into range: with 4 points, -1 becomes 3 and 4
  // becomes 0. There must be at least one point.
  if (closed_) return p[static_cast<size_t>(((i % n) + n) % n)];
  return p[static_cast<size_t>(std::clamp(i, 0, n - 1))];
}

// Neighbour lookup for the curves that read four points. Past an open end it mirrors the neighbour
// through the end point: points at x = 0 and 1 give -1 for index -1. This makes an open B-spline
// start and end exactly on its end points. It needs two points or more.
Vec3 SplineComputer::controlPosition(int i) const {
  const int n = pointCount();
  if (!closed_) {
    if (i < 0) return 2.0f * pointAt(0).position - pointAt(1).position;
    if (i >= n) return 2.0f * pointAt(n - 1).position - pointAt(n - 2).position;
  }
  return pointAt(i).position;
}

Vec3 SplineComputer::positionOn(int segment, double uIn) const {
  const float u = static_cast<float>(uIn);
  switch (type_) {
    case SplineType::Linear:
      return Lerp(pointAt(segment).position, pointAt(segment + 1).position, u);
    case SplineType::Bezier: {
      const SplinePoint& a = pointAt(segment);
      const SplinePoint& b = pointAt(segment + 1);
      const float v = 1 - u;
      // The handles are absolute positions, not offsets: a.tangent2 leaves the first point and
      // b.tangent arrives at the second.
      return v * v * v * a.position + 3 * v * v * u * a.tangent2 + 3 * v * u * u * b.tangent +
             u * u * u * b.position;
    }
    case SplineType::BSpline: {
      const Vec3 p0 = controlPosition(segment - 1), p1 = controlPosition(segment),
                 p2 = controlPosition(segment + 1), p3 = controlPosition(segment + 2);
      const float u2 = u * u, u3 = u2 * u;
      // At u = 0 the weights are 1/6, 4/6, 1/6 and 0, so the curve passes near its inner points,
      // not through them; Catmull-Rom below does pass through p1 and p2.
      return ((-u3 + 3 * u2 - 3 * u + 1) * p0 + (3 * u3 - 6 * u2 + 4) * p1 +
              (-3 * u3 + 3 * u2 + 3 * u + 1) * p2 + u3 * p3) /
             6.0f;
    }
    case SplineType::CatmullRom:
    default: {
      const Vec3 p0 = controlPosition(segment - 1), p1 = controlPosition(segment),
                 p2 = controlPosition(segment + 1), p3 = controlPosition(segment + 2);
      const float u2 = u * u, u3 = u2 * u;
      return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                     (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
    }
  }
}

// Derivative by u of the formulas in positionOn(); the two must be changed together. Its length
// depends on the parameterization, and sampleOn() uses only its direction.
Vec3 SplineComputer::derivativeOn(int segment, double uIn) const {
  const float u = static_cast<float>(uIn);
  switch (type_) {
    case SplineType::Linear:
      return pointAt(segment + 1).position - pointAt(segment).position;
    case SplineType::Bezier: {
      const SplinePoint& a = pointAt(segment);
      const SplinePoint& b = pointAt(segment + 1);
      const float v = 1 - u;
      return 3 * v * v * (a.tangent2 - a.position) + 6 * v * u * (b.tangent - a.tangent2) +
             3 * u * u * (b.position - b.tangent);
    }
    case SplineType::BSpline: {
      const Vec3 p0 = controlPosition(segment - 1), p1 = controlPosition(segment),
                 p2 = controlPosition(segment + 1), p3 = controlPosition(segment + 2);
      const float u2 = u * u;
      return ((-3 * u2 + 6 * u - 3) * p0 + (9 * u2 - 12 * u) * p1 + (-9 * u2 + 6 * u + 3) * p2 +
              3 * u2 * p3) /
             6.0f;
    }
    case SplineType::CatmullRom:
    default: {
      const Vec3 p0 = controlPosition(segment - 1), p1 = controlPosition(segment),
                 p2 = controlPosition(segment + 1), p3 = controlPosition(segment + 2);
      return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u +
                     3.0f * (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u);
    }
  }
}

void SplineComputer::segmentOf(double percent, int& segment, double& u) const {
  const int segments = segmentCount();
  const double t = std::clamp(percent, 0.0, 1.0) * segments;
  // Percent 1 on 3 segments gives t = 3, which is kept in segment 2 with u = 1. Percent 0.5 gives
  // segment 1 with u = 0.5. At least one segment is required.
  segment = std::min(static_cast<int>(t), segments - 1);
  u = t - segment;
}

void SplineComputer::refresh() const {
  if (space_ == SplineSpace::Local) {
    const Mat4 m = transform().localToWorldMatrix();
    if (!worldMatrixValid_ || m != worldMatrix_ || worldPoints_.size() != points_.size() ||
        firstDirtySegment_ != kClean) {
      // Only a move raises the version here; edits already did so in changed(). A move shifts the
      // whole curve, hence segment 0.
      if (worldMatrixValid_ && m != worldMatrix_) {
        ++version_;
        record(0);
      }
      worldMatrix_ = m;
      worldMatrixValid_ = true;
      const glm::mat3 rotation(m);
      worldPoints_.resize(points_.size());
      for (size_t i = 0; i < points_.size(); ++i) {
        const SplinePoint& p = points_[i];
        SplinePoint& w = worldPoints_[i];
        w = p;
        w.position = Vec3(m * Vec4(p.position, 1));
        // Handles are points, so they take the translation as well; the normal is a direction and
        // must not.
        w.tangent = Vec3(m * Vec4(p.tangent, 1));
        w.tangent2 = Vec3(m * Vec4(p.tangent2, 1));
        w.normal = rotation * p.normal;
      }
      // World points were rebuilt, so all samples are too. The change records keep their finer
      // segment numbers, so an edit near the end still reports its unchanged length.
      firstDirtySegment_ = 0;
    }
  }
  if (firstDirtySegment_ == kClean) return;

  const int segments = segmentCount();
  const size_t rate = static_cast<size_t>(sampleRate_);
  const size_t count = segments > 0 ? static_cast<size_t>(segments) * rate + 1 : 0;
  samples_.resize(count);
  cumulative_.resize(count);
  // Samples before this one stay valid, and the running length continues from the one just before
  // it. With rate 10, dirty segment 2 restarts at sample 20 and reads sample 19.
  const size_t start = std::min(firstDirtySegment_ * rate, count);
  for (size_t i = start; i < count; ++i) {
    // The final sample has no segment of its own: with 4 segments at rate 10, sample 40 becomes
    // segment 3 with u = 1.
    const int segment = std::min(static_cast<int>(i / rate), segments - 1);
    const double u =
        static_cast<double>(i - static_cast<size_t>(segment) * rate) / static_cast<double>(rate);
    samples_[i] = positionOn(segment, u);
    cumulative_[i] = i == 0 ? 0.0
                            : cumulative_[i - 1] +
                                  static_cast<double>(glm::distance(samples_[i - 1], samples_[i]));
  }
  firstDirtySegment_ = kClean;
}

double SplineComputer::DistanceAtPercent(double percent) const {
  refresh();
  if (cumulative_.size() < 2) return 0;
  const size_t intervals = cumulative_.size() - 1;
  const double f = std::clamp(percent, 0.0, 1.0) * static_cast<double>(intervals);
  // Interpolates inside one interval. With lengths 0, 1, 3, percent 0.75 gives f = 1.5, i = 1 and
  // distance 2; percent 1 stays in the last interval.
  const size_t i = std::min(static_cast<size_t>(f), intervals - 1);
  return cumulative_[i] + (cumulative_[i + 1] - cumulative_[i]) * (f - static_cast<double>(i));
}

void SplineComputer::locate(double distance, size_t& sample, double& fraction) const {
  const size_t intervals = cumulative_.size() - 1;
  const double d = std::clamp(distance, 0.0, cumulative_.back());
  // The last sample whose distance is <= d, kept inside the last interval.
  size_t i = static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), d) -
                                 cumulative_.begin());
  // With lengths 0, 1, 3, distance 2 finds index 2 and so interval 1, fraction 0.5; distance 3 is
  // past the table and is clamped to interval 1, fraction 1. A zero-length interval at the end
  // yields fraction 0 instead of a division by zero.
  i = std::clamp<size_t>(i, 1, intervals) - 1;
  const double span = cumulative_[i + 1] - cumulative_[i];
  sample = i;
  fraction = span > 0 ? (d - cumulative_[i]) / span : 0;
}

double SplineComputer::PercentAtDistance(double distance) const {
  refresh();
  if (cumulative_.size() < 2 || cumulative_.back() <= 0) return 0;
  size_t i = 0;
  double frac = 0;
  locate(distance, i, frac);
  return (static_cast<double>(i) + frac) / static_cast<double>(cumulative_.size() - 1);
}

double SplineComputer::CalculateLength(double from, double to) const {
  if (from > to) std::swap(from, to);
  return DistanceAtPercent(to) - DistanceAtPercent(from);
}

double SplineComputer::GetPointPercent(int pointIndex) const {
  const int n = pointCount();
  if (n < 2) return 0;
  const int i = std::clamp(pointIndex, 0, n - 1);
  // On a closed curve the last point is not the end: of 4 points, point 3 lies at 0.75 and percent
  // 1 is back at point 0.
  return static_cast<double>(i) / static_cast<double>(closed_ ? n : n - 1);
}

SplineSample SplineComputer::Evaluate(double percent) const {
  refresh();
  SplineSample s;
  s.percent = std::clamp(percent, 0.0, 1.0);
  const int n = pointCount();
  if (n == 0) return s;
  // A single point has no segment to evaluate, so it is returned as it is, facing the default
  // direction.
  if (n == 1) {
    const SplinePoint& p = pointAt(0);
    s.position = p.position;
    s.size = p.size;
    s.color = p.color;
    Frame(kForward, p.normal, s);
    return s;
  }
  int segment = 0;
  double u = 0;
  segmentOf(s.percent, segment, u);
  return sampleOn(segment, u, s.percent);
}

SplineSample SplineComputer::sampleOn(int segment, double u, double percent) const {
  SplineSample s;
  s.percent = percent;
  s.position = positionOn(segment, u);
  Vec3 direction = derivativeOn(segment, u);
  if (glm::dot(direction, direction) < kTiny) {
    // Stationary point (coincident points, Bezier handles on their points): look along
    // the curve's nearby course, or the chord.
    direction =
        positionOn(segment, std::min(u + 1e-3, 1.0)) - positionOn(segment, std::max(u - 1e-3, 0.0));
    // If even the chord is too short, Frame() falls back to kForward.
    if (glm::dot(direction, direction) < kTiny)
      direction = pointAt(segment + 1).position - pointAt(segment).position;
  }
  const SplinePoint& a = pointAt(segment);
  const SplinePoint& b = pointAt(segment + 1);
  const float t = static_cast<float>(u);
  s.size = a.size + (b.size - a.size) * t;
  s.color = Lerp(a.color, b.color, t);
  Frame(direction, Lerp(a.normal, b.normal, t), s);
  return s;
}

Vec3 SplineComputer::EvaluatePosition(double percent) const {
  refresh();
  const int n = pointCount();
  if (n == 0) return Vec3(0);
  if (n == 1) return pointAt(0).position;
  int segment = 0;
  double u = 0;
  segmentOf(percent, segment, u);
  return positionOn(segment, u);
}

double SplineComputer::Travel(double fromPercent, double distance,
                              SplineDirection direction) const {
  // Without length, PercentAtDistance() would return 0 and lose the starting position. Otherwise
  // the result stops at either end, on closed curves too; it does not wrap.
  if (CalculateLength() <= 0) return std::clamp(fromPercent, 0.0, 1.0);
  const double signedDistance = direction == SplineDirection::Forward ? distance : -distance;
  return PercentAtDistance(DistanceAtPercent(fromPercent) + signedDistance);
}

SplineSample SplineComputer::EvaluateAtDistance(double distance) const {
  return Evaluate(PercentAtDistance(distance));
}

SplineSample SplineComputer::SampleAtDistance(double distance) const {
  refresh();
  if (pointCount() < 2 || cumulative_.size() < 2 || cumulative_.back() <= 0) return Evaluate(0);
  size_t i = 0;
  double frac = 0;
  locate(distance, i, frac);
  const size_t intervals = cumulative_.size() - 1;
  const size_t rate = static_cast<size_t>(sampleRate_);
  const int segment = static_cast<int>(i / rate);
  // Takes segment and u straight from the sample index instead of passing through percent. At rate
  // 10, sample 23 with fraction 0.5 is segment 2, u = 0.35.
  const double u = (static_cast<double>(i % rate) + frac) / static_cast<double>(rate);
  return sampleOn(segment, u, (static_cast<double>(i) + frac) / static_cast<double>(intervals));
}

void SplineComputer::Reflect(content::Fields<SplineComputer>& f) {
  using content::Json;
  using content::ReadContext;
  f.custom("splineType", false, [](SplineComputer& c, const Json& j, ReadContext& ctx) {
    SplineType t{};
    content::ReadValue(j, t, ctx);
    c.setType(t);
  });
  f.custom("sampleRate", false, [](SplineComputer& c, const Json& j, ReadContext& ctx) {
    int rate = 0;
    content::ReadValue(j, rate, ctx);
    if (rate < 1) ctx.fail("sample rate must be 1 or more, found " + std::to_string(rate));
    c.setSampleRate(rate);
  });
  f.custom("space", false, [](SplineComputer& c, const Json& j, ReadContext& ctx) {
    SplineSpace space{};
    content::ReadValue(j, space, ctx);
    // Keeps the same coordinates and only changes the space they are read in; nothing is
    // converted. As "points" passes the current space, the two fields may be read in either order.
    c.SetPoints(std::vector<SplinePoint>(c.points_), space);
  });
  f.custom("closed", false, [](SplineComputer& c, const Json& j, ReadContext& ctx) {
    bool closed = false;
    content::ReadValue(j, closed, ctx);
    c.setClosed(closed);
  });
  f.custom("points", false, [](SplineComputer& c, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) ctx.fail("expected an array of points, found " + ctx.show(j));
    static const std::vector<content::FieldInfo> fields = [] {
      content::Fields<SplinePoint> pf;
      pf.required("position", &SplinePoint::position)
          .optional("tangent", &SplinePoint::tangent)
          .optional("tangent2", &SplinePoint::tangent2)
          .optional("normal", &SplinePoint::normal)
          .optional("size", &SplinePoint::size)
          .optional("color", &SplinePoint::color)
          .optional("type", &SplinePoint::type);
      return std::move(pf.list());
    }();
    std::vector<SplinePoint> points(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      content::FieldScope scope(ctx, i);
      SplinePoint& p = points[i];
      if (j[i].is_array()) {
        Vec3 position;
        content::ReadValue(j[i], position, ctx);
        p = SplinePoint(position);
      } else if (j[i].is_object()) {
        // Handles left out sit on the point (a straight start and end).
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // NaN marks a handle as not given, which a zero could not, since the origin is a valid
        // handle position. It is replaced only after the fields are read, when the position is
        // known.
        p.tangent = p.tangent2 = Vec3(nan);
        content::ReadFields(&p, fields, j[i], ctx);
        if (std::isnan(p.tangent.x)) p.tangent = p.position;
        if (std::isnan(p.tangent2.x)) p.tangent2 = p.position;
      } else {
        ctx.fail("expected [x, y, z] or a point object, found " + ctx.show(j[i]));
      }
      content::CheckExtent(p.position, "a spline point", ctx);
    }
    // The points are handed over together, so a whole list counts as at most one change.
    c.SetPoints(points, c.space_);
  });
  content::EnabledField(f);
}

}  // namespace engine::spline
