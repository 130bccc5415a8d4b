// The route planner on hand-made grids: gaps, pick-ups, roads and the shape of the rail; and
// its grid against the plain definitions of what it measures: a cell's clearance is its
// distance to the nearest closed cell's edge (the border counting as closed), capped; a
// lane's extra cost lies on exactly the cells whose centres come within reach of it.
#include "app/Autoplay/RoutePlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "app/Autoplay/GroundGrid.h"
#include "tests/app/Autoplay/RouteShape.h"

namespace {

using engine::Vec2;
using railsketch::autoplay::GroundGrid;
using railsketch::autoplay::PlannedRoute;
using railsketch::autoplay::RoutePlanner;
using railsketch::autoplay::RouteRequest;
using railsketch::autoplay::test::SharpestTurn;

// A 120 x 240 field; the route leaves the bottom going up and ends at the top.
GroundGrid Field() { return GroundGrid({-60, 0}, {60, 240}, 2.0f); }

// Marks undrawable every cell whose centre passes `blocked`.
template <class F>
void Block(GroundGrid& grid, F blocked) {
  for (int j = 0; j < grid.Height(); ++j)
    for (int i = 0; i < grid.Width(); ++i)
      if (blocked(grid.CellCenter(i, j))) grid.SetDrawable(i, j, false);
}

RouteRequest UpTheField() {
  RouteRequest r;
  r.head = {{0, 10}, {0, 26}};
  r.tail = {{0, 214}, {0, 230}};
  return r;
}

std::optional<PlannedRoute> Plan(GroundGrid& grid, const RouteRequest& request) {
  grid.ComputeClearance(16.0f);
  return RoutePlanner(grid).Plan(request);
}

TEST(RoutePlannerTest, GoesThroughTheOneGapOfARiverInCurves) {
  GroundGrid grid = Field();
  // A river across the field but for x in [30, 50].
  Block(grid, [](Vec2 c) { return c.y > 110 && c.y < 130 && (c.x < 30 || c.x > 50); });
  const std::optional<PlannedRoute> route = Plan(grid, UpTheField());
  ASSERT_TRUE(route);
  EXPECT_EQ(route->points.front(), Vec2(0, 10));
  EXPECT_EQ(route->points.back(), Vec2(0, 230));
  bool crossed = false;
  for (const Vec2& p : route->points) {
    EXPECT_TRUE(grid.DrawableAt(p)) << p.x << ", " << p.y;
    if (p.y > 110 && p.y < 130) {
      crossed = true;
      EXPECT_GT(p.x, 32) << "keeps off the banks";
      EXPECT_LT(p.x, 48);
    }
  }
  EXPECT_TRUE(crossed);
  // No kink: over any 8 units the rail turns by less than 30 degrees.
  EXPECT_LT(SharpestTurn(route->points, 4), 30.0f);
}

TEST(RoutePlannerTest, NarrowGapsPassWithLessRoomAndAClosedRiverHasNoRoute) {
  struct Case {
    float halfGap;
    float minClearance;
    bool found;
  };
  for (const Case c : {Case{8, 3.0f, true}, Case{4, 1.5f, true}, Case{0, 1.5f, false}}) {
    SCOPED_TRACE(c.halfGap);
    GroundGrid grid = Field();
    Block(grid, [&](Vec2 p) { return p.y > 110 && p.y < 130 && std::abs(p.x - 20) >= c.halfGap; });
    RouteRequest request = UpTheField();
    request.minClearance = c.minClearance;
    const std::optional<PlannedRoute> route = Plan(grid, request);
    ASSERT_EQ(route.has_value(), c.found);
    if (route) {
      for (const Vec2& p : route->points) EXPECT_TRUE(grid.DrawableAt(p)) << p.x << ", " << p.y;
    }
  }
}

TEST(RoutePlannerTest, VisitsReachablePickupsInTheCheapestOrderAndLeavesOutTheRest) {
  GroundGrid grid = Field();
  // A closed ring around (-40, 150): the passenger inside cannot be reached.
  Block(grid, [](Vec2 c) {
    const float d = glm::distance(c, Vec2(-40, 150));
    return d > 8 && d < 12;
  });
  RouteRequest request = UpTheField();
  request.pickups = {{20, 160}, {-40, 150}, {-15, 60}, {10, 110}};
  const std::optional<PlannedRoute> route = Plan(grid, request);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->pickups, (std::vector<int>{2, 3, 0})) << "bottom to top, the ringed one out";
  for (const int p : route->pickups) {
    float nearest = 1e9f;
    for (size_t k = 1; k < route->points.size(); ++k) {
      const Vec2 a = route->points[k - 1], b = route->points[k];
      const Vec2 q = request.pickups[static_cast<size_t>(p)];
      const float t = std::clamp(glm::dot(q - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
      nearest = std::min(nearest, glm::distance(q, a + (b - a) * t));
    }
    EXPECT_LT(nearest, 2.0f) << "passes pick-up " << p << " within the train's reach";
  }
}

TEST(RoutePlannerTest, CrossesARoadButDoesNotRunAlongIt) {
  GroundGrid grid = Field();
  // A road along the straight way up and one straight across it.
  grid.AddCostAlong({{0, 40}, {0, 190}}, 7.0f, 2.5f);
  grid.AddCostAlong({{-60, 120}, {60, 120}}, 7.0f, 2.5f);
  const std::optional<PlannedRoute> route = Plan(grid, UpTheField());
  ASSERT_TRUE(route);
  float alongRoads = 0;
  for (size_t k = 1; k < route->points.size(); ++k) {
    const Vec2 a = route->points[k - 1], b = route->points[k];
    const int n = std::max(1, static_cast<int>(glm::distance(a, b)));
    for (int s = 0; s < n; ++s)
      if (grid.CostAt(a + (b - a) * ((s + 0.5f) / n)) > 0) alongRoads += glm::distance(a, b) / n;
  }
  // Only the crossing, about the road's width (14): none along the other road.
  EXPECT_LT(alongRoads, 30.0f);
  EXPECT_GT(alongRoads, 13.0f) << "the road across cannot be avoided";
}

// Closed ground of every kind the stages have: discs (parked cars), a rotated rectangle (a
// platform), a wall along the grid's edge and lone cells.
void CloseSomeGround(GroundGrid& grid) {
  grid.CloseDisc({-20, 40}, 7.5f);
  grid.CloseDisc({31, 95}, 3.0f);
  grid.CloseRect({5, 150}, glm::normalize(Vec2(1, 0.4f)), 14, 4);
  for (int j = 0; j < grid.Height(); j += 7) grid.SetDrawable(grid.Width() - 1, j, false);
  grid.SetDrawable(grid.Width() / 2, grid.Height() / 3, false);
}

float ClearanceByDefinition(const GroundGrid& grid, int i, int j, float maxClearance) {
  if (!grid.Open(i, j)) return 0;
  const float cell = grid.CellSize();
  const float fi = static_cast<float>(i), fj = static_cast<float>(j);
  float best = cell * std::min({fi + 0.5f, static_cast<float>(grid.Width()) - fi - 0.5f, fj + 0.5f,
                                static_cast<float>(grid.Height()) - fj - 0.5f});
  best = std::min(best, maxClearance);
  for (int nj = 0; nj < grid.Height(); ++nj)
    for (int ni = 0; ni < grid.Width(); ++ni) {
      if (grid.Open(ni, nj)) continue;
      const int di = ni - i, dj = nj - j;
      best = std::min(
          best, std::max(0.0f, std::sqrt(static_cast<float>(di * di + dj * dj)) - 0.5f) * cell);
    }
  return best;
}

TEST(GroundGridTest, ClearanceIsTheDistanceToTheNearestClosedCellUpToTheCap) {
  struct Case {
    float cellSize, maxClearance;
  };
  for (const Case c : {Case{2.0f, 16.0f}, Case{2.0f, 5.0f}, Case{1.5f, 16.0f}, Case{3.0f, 40.0f}}) {
    SCOPED_TRACE(testing::Message() << "cell " << c.cellSize << " cap " << c.maxClearance);
    GroundGrid grid({-40, 0}, {40, 180}, c.cellSize);
    CloseSomeGround(grid);
    grid.ComputeClearance(c.maxClearance);
    int wrong = 0;
    for (int j = 0; j < grid.Height(); ++j)
      for (int i = 0; i < grid.Width(); ++i)
        if (grid.Clearance(i, j) != ClearanceByDefinition(grid, i, j, c.maxClearance) &&
            ++wrong <= 5)
          ADD_FAILURE() << "cell " << i << ", " << j << ": " << grid.Clearance(i, j)
                        << " instead of " << ClearanceByDefinition(grid, i, j, c.maxClearance);
    EXPECT_EQ(wrong, 0);
  }
}

float DistanceToPolyline(Vec2 p, const std::vector<Vec2>& line) {
  float best = std::numeric_limits<float>::infinity();
  for (size_t k = 1; k < line.size(); ++k) {
    const Vec2 ab = line[k] - line[k - 1];
    const float t = std::clamp(glm::dot(p - line[k - 1], ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    best = std::min(best, glm::distance(p, line[k - 1] + ab * t));
  }
  return best;
}

TEST(GroundGridTest, ALanesCostLiesOnTheCellsWithinReachAndTheHighestCostCounts) {
  GroundGrid grid({-40, 0}, {40, 180}, 2.0f);
  // A road that enters from beyond the grid, bends and leaves again; another, dearer, that
  // crosses it; a cheaper one over both.
  const std::vector<Vec2> road{{-90, 20}, {-10, 60}, {15, 130}, {70, 170}};
  const std::vector<Vec2> dear{{30, -20}, {-30, 200}};
  const std::vector<Vec2> cheap{{-50, 100}, {50, 100}};
  grid.AddCostAlong(road, 7.0f, 2.5f);
  grid.AddCostAlong(dear, 4.0f, 5.0f);
  grid.AddCostAlong(cheap, 9.0f, 1.0f);
  int wrong = 0;
  for (int j = 0; j < grid.Height(); ++j)
    for (int i = 0; i < grid.Width(); ++i) {
      const Vec2 c = grid.CellCenter(i, j);
      float expected = 0;
      if (DistanceToPolyline(c, cheap) <= 9.0f) expected = 1.0f;
      if (DistanceToPolyline(c, road) <= 7.0f) expected = 2.5f;
      if (DistanceToPolyline(c, dear) <= 4.0f) expected = 5.0f;
      if (grid.Cost(i, j) != expected && ++wrong <= 5)
        ADD_FAILURE() << "cell at " << c.x << ", " << c.y << ": " << grid.Cost(i, j)
                      << " instead of " << expected;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(grid.CostAt({-10, 60}), 2.5f);
  EXPECT_EQ(grid.CostAt({4.3f, 100}), 2.5f) << "the cheaper road does not lower a cost";
}

}  // namespace
