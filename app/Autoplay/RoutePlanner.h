#pragma once
// Plans a rail route over a GroundGrid: it begins with fixed head points (the platform's end
// and a short straight departure), ends with fixed tail points (the approach to the
// destination), and passes through as many pick-up points as it can reach, in the order of
// least total cost (every order for up to seven, nearest first beyond). Between fixed points
// an A* over cells and headings finds the way: a cell must keep the minimum clearance from
// closed ground (near a fixed point it need only be open), each unit of length costs more
// the closer it runs to closed ground and on a cell's own extra cost (roads), and every turn
// costs more the sharper it is. The cell path is then string-pulled (a shortcut is taken
// only when it is as clear and as cheap as the cells it replaces) and every corner is
// replaced by the widest circular arc that fits and keeps clear, so the rail bends in curves
// rather than kinks. Deterministic: ties break by insertion order.
#include <optional>
#include <vector>

#include "app/Autoplay/GroundGrid.h"
#include "engine/core/Math.h"

namespace railsketch::autoplay {

struct RouteRequest {
  std::vector<engine::Vec2> head;  // at least one point
  std::vector<engine::Vec2> tail;  // at least one point
  std::vector<engine::Vec2> pickups;
  float minClearance = 3.0f;
  float preferredClearance = 8.0f;
  // Extra cost per unit of length and per unit of clearance below the preferred one.
  float clearanceCost = 0.6f;
  // Cost of a turn of k eighths of a circle: turnCost * k * k.
  float turnCost = 1.5f;
  // Within this distance of a fixed point a cell need only be open.
  float anchorRadius = 6.0f;
  // A shortcut keeps at least this clearance (or as much as the cells it replaces had).
  float pullClearance = 8.0f;
  // Greatest spacing of the points along a rounded corner.
  float spacing = 2.0f;
};

struct PlannedRoute {
  std::vector<engine::Vec2> points;  // from head.front() to tail.back()
  std::vector<int> pickups;          // indices into RouteRequest::pickups, visiting order
};

class RoutePlanner {
 public:
  explicit RoutePlanner(const GroundGrid& grid) : grid_(grid) {}

  // Nothing when no way leads from the head to the tail.
  std::optional<PlannedRoute> Plan(const RouteRequest& request);

 private:
  struct Leg {
    engine::Vec2 from, to;
    int fromDir;  // heading index arriving at `from`, -1 for none
    int toDir;    // heading index required leaving `to`, -1 for none
  };

  // The cell path of one leg as points (exact ends), and the heading it arrives with.
  bool SearchLeg(const Leg& leg, std::vector<engine::Vec2>& points, int& arrivalDir);
  // The cells a way between pick-ups may use (usable_): those keeping the minimum clearance,
  // and open ones near any of `nodes`.
  void MarkUsable(const std::vector<engine::Vec2>& nodes);
  // Cost of the cheapest way from `from` over usable cells to every cell, ignoring turns.
  void CostField(engine::Vec2 from, std::vector<float>& cost);
  bool Passable(int cell, engine::Vec2 a, engine::Vec2 b) const;
  // Each cell's cost per unit of length (costPerUnit_): one, its own extra cost, and the
  // clearance it lacks.
  void MeasureCosts();
  std::vector<engine::Vec2> Pull(const std::vector<engine::Vec2>& points) const;
  bool Visible(engine::Vec2 a, engine::Vec2 b, float threshold, float allowedCost,
               engine::Vec2 anchorA, engine::Vec2 anchorB) const;
  std::vector<int> OrderPickups(engine::Vec2 start, engine::Vec2 end);
  // Replaces each corner by an arc, as wide as its segments allow and the ground keeps
  // clear; ends stay sharp, pick-up corners pass close to their point.
  enum : unsigned char { kCorner = 0, kPass = 1, kEnd = 2 };
  // From `from`, going along `heading`, the widest clear circle that turns onto a straight
  // run to `target`: the arc's points after `from`, the tangent point last. False when none
  // fits.
  bool TurnOnto(engine::Vec2 from, engine::Vec2 heading, engine::Vec2 target,
                std::vector<engine::Vec2>& arc) const;
  std::vector<engine::Vec2> Round(const std::vector<engine::Vec2>& polyline,
                                  const std::vector<unsigned char>& kind) const;

  const GroundGrid& grid_;
  RouteRequest request_;
  // Work space of the searches, kept from one to the next.
  std::vector<float> searchCost_;
  std::vector<int> searchParent_;
  std::vector<unsigned char> searchClosed_;
  std::vector<unsigned char> usable_;
  std::vector<float> costPerUnit_;
  std::vector<float> toGoal_;  // from each cell's centre to the leg's end
};

// Heading index (0..7, counter-clockwise from +x) nearest to a direction; -1 for none.
int HeadingOf(engine::Vec2 direction);

}  // namespace railsketch::autoplay
