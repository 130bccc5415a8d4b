/*
 * Joins a fixed departure, a fixed approach and a set of pick-ups into one smooth route over the
 * ground grid. Plan copies the request, prices the cells and orders the pick-ups by cost fields,
 * then searches and straightens one leg at a time, each leg starting in the heading the last one
 * arrived in. Sharp turns at both ends become tangent arcs before the remaining corners are
 * rounded. The searches share member buffers that are refilled before use, so a planner handles
 * one plan at a time. The grid's clearances must be computed beforehand.
 */
#include "app/Autoplay/RoutePlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <queue>

namespace railsketch::autoplay {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Heading k points k times 45 degrees from +x towards +y of the grid; kDi, kDj and HeadingOf must
// keep to this same order. Odd headings are diagonal.
constexpr int kHeadings = 8;
constexpr int kDi[kHeadings] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDj[kHeadings] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr float kSqrt2 = 1.41421356f;
// Orders of pick-ups tried exhaustively up to this many.
constexpr int kMaxPermuted = 7;
// Radii of the arcs that round corners, and how near a rounded corner passes its pick-up.
constexpr float kMaxRadius = 24.0f;
// When no arc of at least this radius fits, Round leaves the corner sharp.
constexpr float kMinRadius = 1.5f;
constexpr float kPassDistance = 1.5f;
// Radii tried for the turn out of the departure and into the approach, and the least turn
// (radians) that takes one.
constexpr float kTurnRadii[] = {16.0f, 13.0f, 10.0f, 8.0f, 6.0f};
constexpr float kSharpTurn = 0.8f;

// Angle in radians between a unit heading and a direction of any length. The clamp stops rounding
// errors from pushing the dot product past 1, where acos gives NaN. A direction of no length
// counts as straight on.
float Turn(engine::Vec2 heading, engine::Vec2 direction) {
  if (glm::length(direction) < 1e-5f) return 0;
  return std::acos(std::clamp(glm::dot(heading, glm::normalize(direction)), -1.0f, 1.0f));
}

// Heading change in steps of 45 degrees, the shorter way round: headings 7 and 0 differ by 7,
// which becomes 1. An unknown heading (-1) counts as no turn.
int TurnSteps(int a, int b) {
  if (a < 0 || b < 0) return 0;
  const int d = std::abs(a - b);
  return std::min(d, kHeadings - d);
}

// Entries are not updated in place: a cheaper way pushes a new one, and the stale one is skipped
// when popped. Equal f goes to the entry pushed first, which keeps the result repeatable.
struct QueueEntry {
  float f;
  uint32_t seq;
  int state;
  bool operator>(const QueueEntry& o) const { return f != o.f ? f > o.f : seq > o.seq; }
};
using MinQueue = std::priority_queue<QueueEntry, std::vector<QueueEntry>, std::greater<>>;

}  // namespace

// Nearest of the eight headings, or -1 for a direction of no length. The double modulo lifts
// negative values: (0, -1) lies at -90 degrees, so k is -2 and the result 6.
int HeadingOf(engine::Vec2 direction) {
  if (glm::length(direction) < 1e-6f) return -1;
  const float angle = std::atan2(direction.y, direction.x);
  const int k = static_cast<int>(std::lround(angle / (3.14159265f / 4)));
  return ((k % kHeadings) + kHeadings) % kHeadings;
}

// Near either end of the leg an open cell passes even with too little clearance, so that a leg can
// leave and reach points close to closed places. A closed cell fails even there.
bool RoutePlanner::Passable(int cell, engine::Vec2 a, engine::Vec2 b) const {
  const int i = cell % grid_.Width(), j = cell / grid_.Width();
  if (!grid_.Open(i, j)) return false;
  if (grid_.Clearance(i, j) >= request_.minClearance) return true;
  const engine::Vec2 c = grid_.CellCenter(i, j);
  return glm::distance(c, a) <= request_.anchorRadius ||
         glm::distance(c, b) <= request_.anchorRadius;
}

// Price per unit of length for entering a cell: 1, plus its own extra cost, plus a charge for
// clearance short of the preferred one. With 5 preferred, 3 present and a clearanceCost of 0.5,
// that charge is 1. SearchLeg's straight-line estimate relies on the price not falling below 1.
void RoutePlanner::MeasureCosts() {
  const int w = grid_.Width();
  const int cells = w * grid_.Height();
  costPerUnit_.resize(static_cast<size_t>(cells));
  for (int c = 0; c < cells; ++c) {
    const int i = c % w, j = c / w;
    const float deficit = std::max(0.0f, request_.preferredClearance - grid_.Clearance(i, j));
    costPerUnit_[static_cast<size_t>(c)] =
        1.0f + grid_.Cost(i, j) + request_.clearanceCost * deficit;
  }
}

// A* over pairs of cell and heading, since the price of a step depends on the turn it takes.
// Returns false, with points and arrivalDir untouched, when an end lies outside the grid or no way
// leads to the goal.
bool RoutePlanner::SearchLeg(const Leg& leg, std::vector<engine::Vec2>& points, int& arrivalDir) {
  int si = 0, sj = 0, gi = 0, gj = 0;
  if (!grid_.CellOf(leg.from, si, sj) || !grid_.CellOf(leg.to, gi, gj)) return false;
  const int w = grid_.Width();
  const int cells = w * grid_.Height();
  const int goalCell = gj * w + gi;
  // One state past all the cell states stands for having arrived, with the final turn into toDir
  // paid. It gathers the different headings in which the goal cell can be entered.
  const int terminal = cells * kHeadings;
  std::vector<float>& g = searchCost_;
  std::vector<int>& parent = searchParent_;
  std::vector<unsigned char>& closed = searchClosed_;
  g.assign(static_cast<size_t>(terminal) + 1, kInf);
  parent.assign(static_cast<size_t>(terminal) + 1, -1);
  closed.assign(static_cast<size_t>(terminal) + 1, 0);
  // Which cells this leg may use, worked out once rather than at every expansion.
  std::vector<unsigned char>& passable = usable_;
  passable.resize(static_cast<size_t>(cells));
  toGoal_.resize(static_cast<size_t>(cells));
  for (int c = 0; c < cells; ++c) {
    passable[static_cast<size_t>(c)] = Passable(c, leg.from, leg.to) ? 1 : 0;
    toGoal_[static_cast<size_t>(c)] = glm::distance(grid_.CellCenter(c % w, c / w), leg.to);
  }
  MinQueue open;
  uint32_t seq = 0;
  const float cell = grid_.CellSize();

  // The start cell with the heading it is entered with (any heading when none is given).
  const int startCell = sj * w + si;
  const int startDir = leg.fromDir >= 0 ? leg.fromDir : 0;
  // Cell and heading are packed into one number and unpacked by division and remainder: cell 5
  // with heading 3 is state 43.
  const int start = startCell * kHeadings + startDir;
  g[static_cast<size_t>(start)] = 0;
  open.push({glm::distance(leg.from, leg.to), seq++, start});

  auto finish = [&](int state, float cost) {
    // Only a cheaper arrival replaces the one known. No distance is left to estimate, so its cost
    // alone is its priority.
    if (cost < g[static_cast<size_t>(terminal)]) {
      g[static_cast<size_t>(terminal)] = cost;
      parent[static_cast<size_t>(terminal)] = state;
      open.push({cost, seq++, terminal});
    }
  };
  if (startCell == goalCell)
    finish(start, request_.turnCost * static_cast<float>(TurnSteps(startDir, leg.toDir) *
                                                         TurnSteps(startDir, leg.toDir)));

  while (!open.empty()) {
    const QueueEntry top = open.top();
    open.pop();
    if (closed[static_cast<size_t>(top.state)]) continue;
    closed[static_cast<size_t>(top.state)] = 1;
    // The search ends when the arrival is popped, not when the goal cell is first seen, so a later
    // arrival that turns less can still win.
    if (top.state == terminal) break;
    const int c = top.state / kHeadings;
    const int dir = top.state % kHeadings;
    const int ci = c % w, cj = c / w;
    // With no heading given, the 0 stored in the start state is only a placeholder, and the first
    // step must not be charged or refused for turning away from it.
    const bool anyHeading = top.state == start && leg.fromDir < 0;
    for (int d = 0; d < kHeadings; ++d) {
      const int ni = ci + kDi[d], nj = cj + kDj[d];
      if (!grid_.Inside(ni, nj)) continue;
      const int n = nj * w + ni;
      if (!passable[static_cast<size_t>(n)]) continue;
      const bool diagonal = kDi[d] != 0 && kDj[d] != 0;
      // No corner cutting past a closed cell.
      if (diagonal && (!passable[static_cast<size_t>(cj * w + ni)] ||
                       !passable[static_cast<size_t>(nj * w + ci)]))
        continue;
      const int turns = anyHeading ? 0 : TurnSteps(dir, d);
      // Reversing on the spot is never a rail.
      if (turns > 2) continue;
      // Squaring the steps makes one hard turn dearer than two gentle ones: 90 degrees at once
      // costs 4 times turnCost, twice 45 degrees only 2 times. The length is charged at the price
      // of the cell entered.
      const float cost = g[static_cast<size_t>(top.state)] +
                         (diagonal ? cell * kSqrt2 : cell) * costPerUnit_[static_cast<size_t>(n)] +
                         request_.turnCost * static_cast<float>(turns * turns);
      const int state = n * kHeadings + d;
      if (n == goalCell) {
        const int last = TurnSteps(d, leg.toDir);
        finish(state, cost + request_.turnCost * static_cast<float>(last * last));
      }
      if (cost < g[static_cast<size_t>(state)]) {
        g[static_cast<size_t>(state)] = cost;
        parent[static_cast<size_t>(state)] = top.state;
        open.push({cost + toGoal_[static_cast<size_t>(n)], seq++, state});
      }
    }
  }
  if (parent[static_cast<size_t>(terminal)] < 0) return false;

  std::vector<int> states;
  // Parents lead from the arrival back to the start, so the states are gathered in reverse and
  // turned round afterwards.
  for (int s = parent[static_cast<size_t>(terminal)]; s >= 0; s = parent[static_cast<size_t>(s)]) {
    states.push_back(s);
    if (s == start) break;
  }
  std::reverse(states.begin(), states.end());
  arrivalDir = states.back() % kHeadings;
  points.clear();
  points.push_back(leg.from);
  // The first and last states are skipped because the exact ends of the leg take the place of
  // their cell centres.
  for (size_t k = 1; k + 1 < states.size(); ++k) {
    const int c = states[k] / kHeadings;
    points.push_back(grid_.CellCenter(c % w, c / w));
  }
  points.push_back(leg.to);
  return true;
}

// Fills usable_ for CostField with every node as an anchor at once. SearchLeg overwrites the same
// buffer for its own leg, so the cost fields must be finished before a leg is searched.
void RoutePlanner::MarkUsable(const std::vector<engine::Vec2>& nodes) {
  const int w = grid_.Width();
  const int cells = w * grid_.Height();
  usable_.assign(static_cast<size_t>(cells), 0);
  for (int n = 0; n < cells; ++n) {
    const int ni = n % w, nj = n / w;
    if (!grid_.Open(ni, nj)) continue;
    if (grid_.Clearance(ni, nj) < request_.minClearance) {
      // Near any of the fixed points an open cell will do, as in the legs' own search.
      const engine::Vec2 c = grid_.CellCenter(ni, nj);
      bool nearNode = false;
      for (const engine::Vec2& node : nodes)
        nearNode = nearNode || glm::distance(c, node) <= request_.anchorRadius;
      if (!nearNode) continue;
    }
    usable_[static_cast<size_t>(n)] = 1;
  }
}

// Dijkstra from one point to all usable cells; cells it cannot reach stay infinite, as do all
// cells when `from` lies outside the grid. MarkUsable and MeasureCosts must have run. Headings and
// turn costs play no part, so the figures serve to order the pick-ups, not to lay the route.
void RoutePlanner::CostField(engine::Vec2 from, std::vector<float>& cost) {
  const int w = grid_.Width();
  const int cells = w * grid_.Height();
  cost.assign(static_cast<size_t>(cells), kInf);
  int si = 0, sj = 0;
  if (!grid_.CellOf(from, si, sj)) return;
  MinQueue open;
  uint32_t seq = 0;
  cost[static_cast<size_t>(sj * w + si)] = 0;
  open.push({0, seq++, sj * w + si});
  const float cell = grid_.CellSize();
  while (!open.empty()) {
    const QueueEntry top = open.top();
    open.pop();
    // A cheaper way to this cell was found after the entry was pushed, so the entry is stale.
    if (top.f > cost[static_cast<size_t>(top.state)]) continue;
    const int ci = top.state % w, cj = top.state / w;
    for (int d = 0; d < kHeadings; ++d) {
      const int ni = ci + kDi[d], nj = cj + kDj[d];
      if (!grid_.Inside(ni, nj)) continue;
      const int n = nj * w + ni;
      if (!usable_[static_cast<size_t>(n)]) continue;
      const bool diagonal = kDi[d] != 0 && kDj[d] != 0;
      const float c = top.f + (diagonal ? cell * kSqrt2 : cell) * costPerUnit_[static_cast<size_t>(n)];
      if (c < cost[static_cast<size_t>(n)]) {
        cost[static_cast<size_t>(n)] = c;
        open.push({c, seq++, n});
      }
    }
  }
}

// Returns indices into request_.pickups in visiting order, without those that the start cannot
// reach or that cannot reach the end. Few pick-ups are ordered by trying every order (5040 for
// seven); more than that go greedily to the cheapest next one.
std::vector<int> RoutePlanner::OrderPickups(engine::Vec2 start, engine::Vec2 end) {
  const int k = static_cast<int>(request_.pickups.size());
  if (k == 0) return {};
  // Nodes: 0 the start, 1..k the pick-ups, k + 1 the end.
  std::vector<engine::Vec2> nodes;
  nodes.push_back(start);
  for (const engine::Vec2& p : request_.pickups) nodes.push_back(p);
  nodes.push_back(end);
  const int n = k + 2;
  std::vector<float> cost(static_cast<size_t>(n * n), kInf);
  auto at = [&](int a, int b) -> float& { return cost[static_cast<size_t>(a * n + b)]; };
  MarkUsable(nodes);
  // Borrows SearchLeg's cost buffer, which SearchLeg resets before its own use.
  std::vector<float>& field = searchCost_;
  // The end is no source and the start no target, as the route neither leaves the one nor returns
  // to the other. Both directions between two pick-ups are measured, because a step is priced by
  // the cell it enters and the two can differ.
  for (int a = 0; a <= k; ++a) {
    CostField(nodes[static_cast<size_t>(a)], field);
    for (int b = 1; b < n; ++b) {
      if (a == b) continue;
      int i = 0, j = 0;
      if (!grid_.CellOf(nodes[static_cast<size_t>(b)], i, j)) continue;
      at(a, b) = field[static_cast<size_t>(j * grid_.Width() + i)];
    }
  }
  std::vector<int> reachable;
  for (int p = 1; p <= k; ++p)
    if (at(0, p) < kInf && at(p, k + 1) < kInf) reachable.push_back(p);
  if (reachable.empty()) return {};

  std::vector<int> best;
  if (static_cast<int>(reachable.size()) <= kMaxPermuted) {
    std::vector<int> order = reachable;  // sorted: next_permutation visits every order
    float bestCost = kInf;
    do {
      float c = at(0, order.front());
      // The sum is abandoned once it reaches the best total, since further legs only add to it.
      for (size_t i = 1; i < order.size() && c < bestCost; ++i) c += at(order[i - 1], order[i]);
      c += at(order.back(), k + 1);
      if (c < bestCost) {
        bestCost = c;
        best = order;
      }
    } while (std::next_permutation(order.begin(), order.end()));
  } else {
    std::vector<int> left = reachable;
    int from = 0;
    while (!left.empty()) {
      auto next = std::min_element(left.begin(), left.end(),
                                   [&](int a, int b) { return at(from, a) < at(from, b); });
      from = *next;
      best.push_back(from);
      left.erase(next);
    }
  }
  if (best.empty()) return {};
  // Pick-ups are nodes 1 to k but indices 0 to k - 1 in the request.
  for (int& p : best) p -= 1;
  return best;
}

// Tells whether a straight line may replace the cells between two points. It is sampled at most
// half a cell apart; each sample needs the threshold clearance, or just more than 0 near an
// anchor, and the extra cost along the line must stay within allowedCost.
bool RoutePlanner::Visible(engine::Vec2 a, engine::Vec2 b, float threshold, float allowedCost,
                           engine::Vec2 anchorA, engine::Vec2 anchorB) const {
  const float length = glm::distance(a, b);
  const float step = grid_.CellSize() * 0.5f;
  const int samples = std::max(1, static_cast<int>(std::ceil(length / step)));
  float cost = 0;
  for (int s = 0; s <= samples; ++s) {
    const engine::Vec2 p = a + (b - a) * (static_cast<float>(s) / static_cast<float>(samples));
    const float clearance = grid_.ClearanceAt(p);
    const bool nearAnchor = glm::distance(p, anchorA) <= request_.anchorRadius ||
                            glm::distance(p, anchorB) <= request_.anchorRadius;
    if (nearAnchor ? clearance <= 0 : clearance < threshold) return false;
    // The sample at s = 0 is free: there is one sample more than there are intervals, and each
    // interval is charged at its far end.
    if (s > 0) cost += grid_.CostAt(p) * (length / static_cast<float>(samples));
  }
  return cost <= allowedCost;
}

// Greedy straightening: from each kept point the line is stretched forward until Visible first
// refuses. The next point is taken unchecked, so the loop always advances and at worst keeps the
// searched path. Both ends of the leg are kept and serve as anchors.
std::vector<engine::Vec2> RoutePlanner::Pull(const std::vector<engine::Vec2>& points) const {
  if (points.size() <= 2) return points;
  const engine::Vec2 anchorA = points.front(), anchorB = points.back();
  const size_t m = points.size() - 1;
  // Cost already paid along the cells from point 0 to point i.
  std::vector<float> paid(points.size(), 0.0f);
  // Sums only the grid's extra cost, without the base price or the clearance charge, to be
  // comparable with what Visible adds up.
  for (size_t i = 1; i <= m; ++i)
    paid[i] = paid[i - 1] + grid_.CostAt(points[i]) * glm::distance(points[i - 1], points[i]);
  std::vector<engine::Vec2> out{points.front()};
  size_t i = 0;
  while (i < m) {
    size_t j = i + 1;
    float interiorMin = kInf;
    while (j < m) {
      const float candidateMin = std::min(interiorMin, grid_.ClearanceAt(points[j]));
      // A shortcut may come no nearer to closed places than the points it skips, less a slack of
      // 0.25. With a pullClearance of 4 and a skipped point at 2.5 the threshold is 2.25.
      const float threshold = std::min(request_.pullClearance, candidateMin) - 0.25f;
      // The line may cost what the skipped cells cost plus a slack of one cell size, which keeps
      // it from cutting across dear ground that the search went round.
      const float allowed = paid[j + 1] - paid[i] + grid_.CellSize();
      if (!Visible(points[i], points[j + 1], threshold, allowed, anchorA, anchorB)) break;
      interiorMin = candidateMin;
      ++j;
    }
    out.push_back(points[j]);
    i = j;
  }
  return out;
}

// Replaces corners by arcs tangent to both segments. `kind` runs parallel to the polyline: kEnd
// points are kept as they are, and kPass points limit how far the arc may stray from them.
std::vector<engine::Vec2> RoutePlanner::Round(const std::vector<engine::Vec2>& polyline,
                                              const std::vector<unsigned char>& kind) const {
  const size_t n = polyline.size();
  if (n < 3) return polyline;
  // How much of each segment the arc at either end may use: all of it next to an end the
  // route starts at, little of the final approach, half of it between two corners.
  std::vector<float> budgetStart(n, 0), budgetEnd(n, 0);  // per segment k = (k, k + 1)
  for (size_t k = 0; k + 1 < n; ++k) {
    const float length = glm::distance(polyline[k], polyline[k + 1]);
    if (k == 0) {
      budgetEnd[k] = length;
    } else if (k + 2 == n) {
      budgetStart[k] = length * 0.6f;
    } else {
      budgetStart[k] = budgetEnd[k] = length * 0.5f;
    }
  }
  std::vector<engine::Vec2> out{polyline.front()};
  for (size_t k = 1; k + 1 < n; ++k) {
    const engine::Vec2 a = polyline[k - 1], v = polyline[k], b = polyline[k + 1];
    const engine::Vec2 in = glm::normalize(v - a), outDir = glm::normalize(b - v);
    const float turn = std::acos(std::clamp(glm::dot(in, outDir), -1.0f, 1.0f));
    // Written as a negation so that NaN, which a segment of no length produces, also ends up here
    // and keeps the point.
    if (!(turn > 0.02f) || kind[k] == kEnd) {
      out.push_back(v);
      continue;
    }
    // An arc of radius r touches the segments r * half away from the corner. At 90 degrees half is
    // 1, so a reach of 10 allows a radius of 10.
    const float half = std::tan(turn * 0.5f);
    const float reach = std::min(budgetEnd[k - 1], budgetStart[k]);
    // The arc's middle lies r * (1 / cos(turn / 2) - 1) from the corner. At 90 degrees that is
    // 0.414 r, so a kPassDistance of 1.5 holds the radius at a pick-up to about 3.6.
    float radius = std::min(kMaxRadius, reach / half);
    // A pick-up is passed within reach of the train's side.
    if (kind[k] == kPass)
      radius = std::min(radius, kPassDistance / (1 / std::cos(turn * 0.5f) - 1));
    // The sign of the cross product tells the turning side, +1 for counter-clockwise in (x, y).
    // The normal then points to the inside of the turn, where the centre must lie.
    const float side = in.x * outDir.y - in.y * outDir.x > 0 ? 1.0f : -1.0f;
    const engine::Vec2 normal = engine::Vec2(-in.y, in.x) * side;
    std::vector<engine::Vec2> arc;
    bool placed = false;
    // Each failed try shrinks the radius by a fifth: 10, 8, 6.4 and so on down to 1.68, after
    // which the next would fall below kMinRadius.
    for (; radius >= kMinRadius && !placed; radius *= 0.8f) {
      const float t = radius * half;
      const engine::Vec2 from = v - in * t, to = v + outDir * t;
      const engine::Vec2 centre = from + normal * radius;
      // Where the segments themselves run through a tight place, the arc has to be only about as
      // clear as the points where it leaves and rejoins them.
      const float threshold =
          std::min({request_.minClearance, grid_.ClearanceAt(from), grid_.ClearanceAt(to)}) - 0.25f;
      const int pieces = std::max(2, static_cast<int>(std::ceil(radius * turn / request_.spacing)));
      const engine::Vec2 r0 = from - centre;
      arc.clear();
      placed = true;
      for (int p = 0; p <= pieces && placed; ++p) {
        const float angle = side * turn * static_cast<float>(p) / static_cast<float>(pieces);
        const float c = std::cos(angle), s = std::sin(angle);
        const engine::Vec2 q = centre + engine::Vec2(r0.x * c - r0.y * s, r0.x * s + r0.y * c);
        // Comparing with the cost at the corner keeps the arc from swinging onto dearer ground
        // than the corner it replaces.
        if (!grid_.DrawableAt(q) || grid_.ClearanceAt(q) < threshold ||
            grid_.CostAt(q) > grid_.CostAt(v) + 1e-3f)
          placed = false;
        arc.push_back(q);
      }
    }
    if (placed)
      out.insert(out.end(), arc.begin(), arc.end());
    else
      out.push_back(v);
  }
  out.push_back(polyline.back());
  return out;
}

// Looks for a circle tangent to the heading at `from` that leads into a straight run to the
// target, widest radius first. On success `arc` holds the points after `from` up to the tangent
// point, without the target; on failure it is empty.
bool RoutePlanner::TurnOnto(engine::Vec2 from, engine::Vec2 heading, engine::Vec2 target,
                            std::vector<engine::Vec2>& arc) const {
  const engine::Vec2 toTarget = target - from;
  const float cross = heading.x * toTarget.y - heading.y * toTarget.x;
  const float side = cross >= 0 ? 1.0f : -1.0f;  // +1 turns left (counter-clockwise)
  const engine::Vec2 left(-heading.y, heading.x);
  for (const float radius : kTurnRadii) {
    const engine::Vec2 centre = from + left * side * radius;
    const engine::Vec2 v = target - centre;
    const float d = glm::length(v);
    // A target inside the circle has no tangent, and one just outside leaves hardly any straight
    // run. From (0, 0) heading (1, 0) to (0, 20), radii 16, 13 and 10 leave the target 4, 7 and 10
    // from the centre and are skipped; radius 8 leaves 12 and goes on.
    if (d < radius * 1.1f) continue;
    // The tangent point whose direction of travel leads on to the target.
    const float alpha = std::acos(radius / d);
    engine::Vec2 tangent{0, 0};
    bool found = false;
    // Two lines from the target touch the circle, at alpha to either side of it as seen from the
    // centre. Only one is travelled towards the target. In the example alpha is about 48 degrees,
    // and the point at 42 degrees is taken, not the one at 138.
    for (const float sign : {1.0f, -1.0f}) {
      const float c = std::cos(sign * alpha), s = std::sin(sign * alpha);
      const engine::Vec2 r = engine::Vec2(v.x * c - v.y * s, v.x * s + v.y * c) * (radius / d);
      const engine::Vec2 travel = engine::Vec2(-r.y, r.x) * side;
      if (glm::dot(travel, target - (centre + r)) > 0) {
        tangent = centre + r;
        found = true;
        break;
      }
    }
    if (!found) continue;
    const engine::Vec2 r0 = from - centre, r1 = tangent - centre;
    // The difference of two atan2 angles can come out in the wrong direction, so a full turn is
    // added or taken to match the side. In the example it runs from -90 to 42 degrees, a sweep of
    // 132. Sweeps beyond 288 degrees, nearly a full loop, are refused.
    float sweep = std::atan2(r1.y, r1.x) - std::atan2(r0.y, r0.x);
    constexpr float kTwoPi = 6.2831853f;
    if (side > 0 && sweep < 0) sweep += kTwoPi;
    if (side < 0 && sweep > 0) sweep -= kTwoPi;
    if (std::abs(sweep) > 0.8f * kTwoPi) continue;
    const int pieces =
        std::max(2, static_cast<int>(std::ceil(radius * std::abs(sweep) / request_.spacing)));
    arc.clear();
    bool clear = true;
    for (int p = 1; p <= pieces && clear; ++p) {
      const float angle = sweep * static_cast<float>(p) / static_cast<float>(pieces);
      const float c = std::cos(angle), s = std::sin(angle);
      const engine::Vec2 q = centre + engine::Vec2(r0.x * c - r0.y * s, r0.x * s + r0.y * c);
      // Close to `from` only drawable ground is asked for, since the fixed point may itself lie in
      // a tight place.
      clear = grid_.DrawableAt(q) && (glm::distance(q, from) <= request_.anchorRadius ||
                                      grid_.ClearanceAt(q) >= request_.minClearance);
      arc.push_back(q);
    }
    // The straight run on to the target must be as clear.
    const int samples = std::max(1, static_cast<int>(glm::distance(tangent, target)));
    // Samples lie about one unit apart. The tangent point was already checked as the last of the
    // arc, and the target is not tested here.
    for (int k = 1; k < samples && clear; ++k) {
      const engine::Vec2 q = tangent + (target - tangent) * (static_cast<float>(k) / samples);
      clear = grid_.DrawableAt(q) && (glm::distance(q, target) <= request_.anchorRadius ||
                                      grid_.ClearanceAt(q) >= request_.minClearance);
    }
    if (clear) return true;
  }
  arc.clear();
  return false;
}

// Gives nothing when the head or tail is empty or the approach cannot be reached; an unreachable
// pick-up is merely dropped. The route's pickups list those reached, in the order of visiting.
std::optional<PlannedRoute> RoutePlanner::Plan(const RouteRequest& request) {
  request_ = request;
  if (request_.head.empty() || request_.tail.empty()) return std::nullopt;
  // Has to follow the copy of the request and come before OrderPickups, because both kinds of
  // search read these prices.
  MeasureCosts();
  const engine::Vec2 from = request_.head.back();
  const engine::Vec2 to = request_.tail.front();
  // A head of one point has no direction, and the first leg may then leave in any heading.
  const int headDir =
      request_.head.size() >= 2
          ? HeadingOf(request_.head.back() - request_.head[request_.head.size() - 2])
          : -1;
  const int tailDir =
      request_.tail.size() >= 2 ? HeadingOf(request_.tail[1] - request_.tail[0]) : -1;

  PlannedRoute route;
  std::vector<engine::Vec2> stops;  // ends of the legs, the tail's first point last
  std::vector<int> stopPickup;      // pick-up index of each stop, -1 for the tail
  for (int p : OrderPickups(from, to)) {
    stops.push_back(request_.pickups[static_cast<size_t>(p)]);
    stopPickup.push_back(p);
  }
  stops.push_back(to);
  stopPickup.push_back(-1);

  // Fixed points in order, each with the pulled leg that leads to it.
  std::vector<engine::Vec2> polyline(request_.head.begin(), request_.head.end());
  // Runs parallel to the polyline: 1 for given points and the ends of legs, 0 for corners the
  // search produced.
  std::vector<unsigned char> fixed(polyline.size(), 1);
  engine::Vec2 at = from;
  int dir = headDir;
  std::vector<engine::Vec2> legPoints;
  for (size_t s = 0; s < stops.size(); ++s) {
    const bool last = s + 1 == stops.size();
    int arrival = -1;
    // Only the last leg has a heading to meet. Earlier legs arrive as they like, and that heading
    // binds the start of the next one.
    if (!SearchLeg({at, stops[s], dir, last ? tailDir : -1}, legPoints, arrival)) {
      if (last) return std::nullopt;
      continue;  // this pick-up cannot be reached from here: leave it out
    }
    const std::vector<engine::Vec2> pulled = Pull(legPoints);
    // Point 0 is the previous stop, which the polyline already ends with.
    for (size_t k = 1; k < pulled.size(); ++k) {
      polyline.push_back(pulled[k]);
      fixed.push_back(k + 1 == pulled.size() ? 1 : 0);
    }
    if (stopPickup[s] >= 0) route.pickups.push_back(stopPickup[s]);
    at = stops[s];
    dir = arrival;
  }
  for (size_t k = 1; k < request_.tail.size(); ++k) {
    polyline.push_back(request_.tail[k]);
    fixed.push_back(1);
  }

  std::vector<unsigned char> kind(polyline.size(), kCorner);
  kind.front() = kind.back() = kEnd;
  // Covers just the points between the end of the head and the start of the tail, where a fixed
  // point can only be a pick-up.
  for (size_t k = request_.head.size(); k + request_.tail.size() < polyline.size(); ++k)
    if (fixed[k]) kind[k] = kPass;

  // A sharp turn right after the departure, or right before the approach, turns on a circle
  // tangent to it and runs straight on from there: a corner there has too little room for
  // a wide arc of its own.
  // The turn aims at the farthest of the next few corners it reaches in the clear; the
  // corners it passes by are dropped. Pick-ups are never passed by.
  constexpr size_t kTurnLookahead = 4;
  const size_t headEnd = request_.head.size() - 1;
  std::vector<engine::Vec2> arc, best;
  if (request_.head.size() >= 2) {
    const engine::Vec2 at = polyline[headEnd];
    const engine::Vec2 heading = glm::normalize(at - polyline[headEnd - 1]);
    size_t reach = 0;  // index of the corner aimed at
    for (size_t k = headEnd + 1;
         k < polyline.size() - request_.tail.size() + 1 && k <= headEnd + kTurnLookahead; ++k) {
      // A later success overwrites an earlier one, so the farthest wins, and a corner that fails
      // does not end the search. A pick-up may be aimed at, but the loop stops there.
      if (Turn(heading, polyline[k] - at) > kSharpTurn && TurnOnto(at, heading, polyline[k], arc)) {
        reach = k;
        best = arc;
      }
      if (kind[k] != kCorner) break;
    }
    if (reach > 0) {
      // With headEnd 1, reach 4 and an arc of 6 points, corners 2 and 3 go, the arc takes places 2
      // to 7 and the corner aimed at moves to 8. Both vectors must be edited alike or the kinds
      // shift against their points.
      polyline.erase(polyline.begin() + static_cast<std::ptrdiff_t>(headEnd) + 1,
                     polyline.begin() + static_cast<std::ptrdiff_t>(reach));
      kind.erase(kind.begin() + static_cast<std::ptrdiff_t>(headEnd) + 1,
                 kind.begin() + static_cast<std::ptrdiff_t>(reach));
      polyline.insert(polyline.begin() + static_cast<std::ptrdiff_t>(headEnd) + 1, best.begin(),
                      best.end());
      // Marked kEnd so that Round leaves the finished arc alone.
      kind.insert(kind.begin() + static_cast<std::ptrdiff_t>(headEnd) + 1, best.size(), kEnd);
      kind[headEnd] = kEnd;
    }
  }
  if (request_.tail.size() >= 2) {
    // Worked out only now, because the turn after the departure may have changed the polyline's
    // length.
    const size_t approach = polyline.size() - request_.tail.size();
    const engine::Vec2 at = polyline[approach];
    const engine::Vec2 heading = glm::normalize(at - polyline[approach + 1]);  // travelled back
    size_t reach = approach;
    for (size_t k = approach; k-- > 0 && approach - k <= kTurnLookahead;) {
      // Going further would drop points of the departure's arc. The point directly before the
      // approach may still be aimed at, as nothing lies between them to be dropped.
      if (kind[k] == kEnd && k + 1 != approach) break;  // the head's own turn
      if (Turn(heading, polyline[k] - at) > kSharpTurn && TurnOnto(at, heading, polyline[k], arc)) {
        reach = k;
        best = arc;
      }
      if (kind[k] != kCorner) break;
    }
    if (reach < approach) {
      // The arc was built outwards from the approach, against the direction of travel.
      std::reverse(best.begin(), best.end());
      polyline.erase(polyline.begin() + static_cast<std::ptrdiff_t>(reach) + 1,
                     polyline.begin() + static_cast<std::ptrdiff_t>(approach));
      kind.erase(kind.begin() + static_cast<std::ptrdiff_t>(reach) + 1,
                 kind.begin() + static_cast<std::ptrdiff_t>(approach));
      polyline.insert(polyline.begin() + static_cast<std::ptrdiff_t>(reach) + 1, best.begin(),
                      best.end());
      kind.insert(kind.begin() + static_cast<std::ptrdiff_t>(reach) + 1, best.size(), kEnd);
      // The approach point now sits just behind the arc: with reach 6 and 5 arc points it is at
      // 12. As kEnd it is not rounded.
      kind[reach + 1 + best.size()] = kEnd;
    }
  }

  // Round every other corner with the widest arc that fits its segments and keeps clear.
  route.points = Round(polyline, kind);
  // One point off the drawable surface discards the rounding of the whole route, not just of its
  // corner. The polyline still holds the arcs inserted at both ends.
  for (const engine::Vec2& p : route.points)
    if (!grid_.DrawableAt(p)) {  // cannot happen by the checks, but never draw off the surface
      route.points = polyline;
      break;
    }
  return route;
}

}  // namespace railsketch::autoplay
