/*
 * Keeps a rectangle of ground as square cells, each with a drawable flag, an open flag, a cost and
 * a clearance, in parallel arrays addressed through Index. Obstacles are stamped first by closing
 * cells and adding cost; ComputeClearance then derives the distances from the open flags. Closing
 * more cells afterwards does not refresh the clearances, so it has to be run again. Point queries
 * map a position to its cell and treat ground outside the grid as undrawable, free of cost and
 * without clearance.
 */
#include "app/Autoplay/GroundGrid.h"

#include <algorithm>
#include <cmath>

namespace railsketch::autoplay {

namespace {

float SegmentDistance(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
  const engine::Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // Clamping keeps the nearest point on the segment: from (0,0) to (4,0), the point (6,0) gives t
  // = 1.5, cut to 1, and a distance of 2. A segment of almost no length uses its start, which
  // avoids dividing by zero.
  const float t = len2 > 1e-12f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::distance(p, a + ab * t);
}

}  // namespace

// Sizes round up so that the cells cover the whole extent: 10.2 units at 0.5 per cell make 21
// cells. Empty or inverted bounds still give one cell. The width and height initialisers read
// cellSize_, so it must stay declared before them.
GroundGrid::GroundGrid(engine::Vec2 min, engine::Vec2 max, float cellSize)
    : min_(min),
      cellSize_(cellSize > 0 ? cellSize : 1.0f),
      width_(std::max(1, static_cast<int>(std::ceil((max.x - min.x) / cellSize_)))),
      height_(std::max(1, static_cast<int>(std::ceil((max.y - min.y) / cellSize_)))) {
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  drawable_.assign(n, 1);
  open_.assign(n, 1);
  cost_.assign(n, 0.0f);
  clearance_.assign(n, 0.0f);
}

engine::Vec2 GroundGrid::CellCenter(int i, int j) const {
  return {min_.x + (static_cast<float>(i) + 0.5f) * cellSize_,
          min_.y + (static_cast<float>(j) + 0.5f) * cellSize_};
}

bool GroundGrid::CellOf(engine::Vec2 p, int& i, int& j) const {
  // Floor rather than a plain cast, which would turn -0.3 into 0 and accept a point just outside.
  // The range is tested before i and j are written, so they keep their values on failure.
  const float fi = std::floor((p.x - min_.x) / cellSize_);
  const float fj = std::floor((p.y - min_.y) / cellSize_);
  if (fi < 0 || fj < 0 || fi >= static_cast<float>(width_) || fj >= static_cast<float>(height_))
    return false;
  i = static_cast<int>(fi);
  j = static_cast<int>(fj);
  return true;
}

void GroundGrid::SetDrawable(int i, int j, bool drawable) {
  drawable_[Index(i, j)] = drawable ? 1 : 0;
  // Works one way only: making the cell drawable again does not reopen it.
  if (!drawable) open_[Index(i, j)] = 0;
}

bool GroundGrid::DrawableAt(engine::Vec2 p) const {
  int i = 0, j = 0;
  return CellOf(p, i, j) && Drawable(i, j);
}

// A cell is judged by its centre, so one the disc merely clips stays open, and a disc smaller than
// a cell may close nothing.
void GroundGrid::CloseDisc(engine::Vec2 center, float radius) {
  for (int j = 0; j < height_; ++j)
    for (int i = 0; i < width_; ++i)
      if (glm::distance(CellCenter(i, j), center) <= radius) open_[Index(i, j)] = 0;
}

// The axis must have unit length, because the dot products are compared directly with the half
// sizes.
void GroundGrid::CloseRect(engine::Vec2 center, engine::Vec2 axis, float halfLength,
                           float halfWidth) {
  const engine::Vec2 side(-axis.y, axis.x);
  for (int j = 0; j < height_; ++j)
    for (int i = 0; i < width_; ++i) {
      const engine::Vec2 d = CellCenter(i, j) - center;
      if (std::abs(glm::dot(d, axis)) <= halfLength && std::abs(glm::dot(d, side)) <= halfWidth)
        open_[Index(i, j)] = 0;
    }
}

void GroundGrid::AddCostAlong(const std::vector<engine::Vec2>& polyline, float radius,
                              float costPerUnit) {
  if (polyline.size() < 2) return;
  // Only the cells around each segment can come within reach of it.
  const float reach = std::max(0.0f, radius) + cellSize_;
  for (size_t k = 1; k < polyline.size(); ++k) {
    const engine::Vec2 a = polyline[k - 1], b = polyline[k];
    // The segment's bounds, widened by the reach, in cell units relative to the grid's corner.
    const engine::Vec2 lo = (glm::min(a, b) - reach - min_) / cellSize_;
    const engine::Vec2 hi = (glm::max(a, b) + reach - min_) / cellSize_;
    // In this negated form a NaN bound also counts as outside and is skipped before the conversion
    // to int.
    if (!(hi.x >= 0 && hi.y >= 0 && lo.x < static_cast<float>(width_) &&
          lo.y < static_cast<float>(height_)))
      continue;
    const int i0 = std::max(0, static_cast<int>(std::floor(lo.x)));
    const int j0 = std::max(0, static_cast<int>(std::floor(lo.y)));
    const int i1 = std::min(width_ - 1, static_cast<int>(std::ceil(hi.x)));
    const int j1 = std::min(height_ - 1, static_cast<int>(std::ceil(hi.y)));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        float& cost = cost_[Index(i, j)];
        // The cost is raised to costPerUnit, never summed, so a cell near two segments of a bend
        // is charged once and a higher earlier cost stands. Testing the cost first saves the
        // distance calculation.
        if (cost < costPerUnit && SegmentDistance(CellCenter(i, j), a, b) <= radius)
          cost = costPerUnit;
      }
  }
}

float GroundGrid::CostAt(engine::Vec2 p) const {
  int i = 0, j = 0;
  return CellOf(p, i, j) ? Cost(i, j) : 0.0f;
}

// Gives each open cell the distance from its centre to the nearest closed cell or the border,
// capped at maxClearance; closed cells get 0.
void GroundGrid::ComputeClearance(float maxClearance) {
  // Far enough for the cap: with 2.0 at 0.5 per cell the reach is 5, and a cell 5 away already
  // lies at (5 - 0.5) * 0.5 = 2.25.
  const int reach = static_cast<int>(std::ceil(maxClearance / cellSize_)) + 1;
  // The neighbourhood's offsets, nearest first: the first closed cell met is the nearest, and
  // once an offset lies beyond the best distance so far none further can improve on it.
  struct Offset {
    int di, dj, squared;
    float distance;  // to the near edge of a closed cell there, not its centre
  };
  std::vector<Offset> offsets;
  offsets.reserve(static_cast<size_t>((2 * reach + 1) * (2 * reach + 1)));
  for (int dj = -reach; dj <= reach; ++dj)
    for (int di = -reach; di <= reach; ++di)
      offsets.push_back({di, dj, di * di + dj * dj,
                         std::max(0.0f, std::sqrt(static_cast<float>(di * di + dj * dj)) - 0.5f) *
                             cellSize_});
  // Sorting by the integer square is exact, and distance grows with it, which the early break
  // below relies on.
  std::stable_sort(offsets.begin(), offsets.end(),
                   [](const Offset& a, const Offset& b) { return a.squared < b.squared; });
  for (int j = 0; j < height_; ++j)
    for (int i = 0; i < width_; ++i) {
      if (!Open(i, j)) {
        clearance_[Index(i, j)] = 0;
        continue;
      }
      // The border is closed: distance from the centre to the grid's edge.
      const float fi = static_cast<float>(i), fj = static_cast<float>(j);
      // In a grid 10 cells wide, column 0 and column 9 both come out at half a cell from the edge.
      float best = cellSize_ * std::min({fi + 0.5f, static_cast<float>(width_) - fi - 0.5f,
                                         fj + 0.5f, static_cast<float>(height_) - fj - 0.5f});
      best = std::min(best, maxClearance);
      for (const Offset& o : offsets) {
        if (o.distance >= best) break;
        const int ni = i + o.di, nj = j + o.dj;
        // Cells outside are skipped because the border distance already accounts for them.
        if (!Inside(ni, nj) || Open(ni, nj)) continue;
        best = o.distance;
        break;
      }
      clearance_[Index(i, j)] = best;
    }
}

// Blends the clearances of the four surrounding cell centres. Subtracting 0.5 measures from
// centres instead of corners: with cells of 1 and the corner at 0, x = 2.25 gives 1.75, so column
// 1 weighs 0.25 and column 2 weighs 0.75.
float GroundGrid::ClearanceAt(engine::Vec2 p) const {
  const float fx = (p.x - min_.x) / cellSize_ - 0.5f;
  const float fz = (p.y - min_.y) / cellSize_ - 0.5f;
  const int i0 = static_cast<int>(std::floor(fx));
  const int j0 = static_cast<int>(std::floor(fz));
  const float tx = fx - static_cast<float>(i0);
  const float tz = fz - static_cast<float>(j0);
  // Neighbours beyond the grid count as 0, so the clearance falls off towards the border.
  auto at = [this](int i, int j) { return Inside(i, j) ? Clearance(i, j) : 0.0f; };
  // A point on a closed cell is never clear, whatever its neighbours say.
  int ci = 0, cj = 0;
  if (!CellOf(p, ci, cj) || !Open(ci, cj)) return 0.0f;
  const float a = at(i0, j0) + (at(i0 + 1, j0) - at(i0, j0)) * tx;
  const float b = at(i0, j0 + 1) + (at(i0 + 1, j0 + 1) - at(i0, j0 + 1)) * tx;
  return a + (b - a) * tz;
}

}  // namespace railsketch::autoplay
