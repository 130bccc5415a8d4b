/*
 * Setup samples the route against the lanes and turns the close stretches into crossings, each
 * with one span per lane. Observe then follows the train and the cars over those spans and feeds
 * time gaps to Note, which keeps the smallest. Setup must come first, and Observe needs times that
 * do not run backwards, because margins are differences between them.
 */
#include "app/Autoplay/CrossingWatch.h"

#include <algorithm>

namespace railsketch::autoplay {

void CrossingWatch::Setup(const PathTable& route, std::span<const PathTable* const> lanes,
                          std::span<const int> laneRoad, float reach) {
  crossings_.clear();
  smallest_ = -1;
  const std::vector<GroundPose>& poses = route.Poses();
  if (poses.empty()) return;
  const float reach2 = reach * reach;
  int roads = 0;
  // Road numbers are used as indices from 0, so a lane with a negative road joins no crossing.
  // laneRoad needs an entry for each lane, as it is read by lane index below.
  for (const int road : laneRoad) roads = std::max(roads, road + 1);
  // near[i * lanes + l]: the first and last distance along lane l within reach of route
  // entry i, or -1 for none.
  std::vector<double> near(poses.size() * lanes.size(), -1);
  std::vector<double> nearTo(poses.size() * lanes.size(), -1);
  for (size_t l = 0; l < lanes.size(); ++l) {
    if (!lanes[l]) continue;
    const std::vector<GroundPose>& lane = lanes[l]->Poses();
    for (size_t i = 0; i < poses.size(); ++i)
      for (size_t k = 0; k < lane.size(); ++k) {
        const engine::Vec2 d = lane[k].position - poses[i].position;
        if (glm::dot(d, d) > reach2) continue;
        const double at = static_cast<double>(k) * lanes[l]->Spacing();
        // k rises, so the first hit stays in near while nearTo is overwritten up to the last. With
        // a spacing of 0.5 and hits at k = 10 to 14, they become 5.0 and 7.0.
        if (near[i * lanes.size() + l] < 0) near[i * lanes.size() + l] = at;
        nearTo[i * lanes.size() + l] = at;
      }
  }
  // Consecutive route entries near any lane of the road form one crossing, and an entry near none
  // ends it. Hits at entries 4 to 7 and 12 to 15 give two crossings of the same road. A crossing
  // is appended only while open is null, so growth of the vector cannot invalidate a pointer in
  // use.
  for (int road = 0; road < roads; ++road) {
    Crossing* open = nullptr;
    for (size_t i = 0; i < poses.size(); ++i) {
      const double at = static_cast<double>(i) * route.Spacing();
      bool on = false;
      for (size_t l = 0; l < lanes.size(); ++l) {
        const double d = near[i * lanes.size() + l];
        const double dTo = nearTo[i * lanes.size() + l];
        if (laneRoad[l] != road || d < 0) continue;
        on = true;
        if (!open) {
          crossings_.emplace_back();
          open = &crossings_.back();
          open->from = at;
        }
        auto span = std::find_if(open->lanes.begin(), open->lanes.end(),
                                 [l](const LaneSpan& s) { return s.lane == static_cast<int>(l); });
        if (span == open->lanes.end()) {
          open->lanes.push_back({static_cast<int>(l), d, dTo, at, at});
        } else {
          span->from = std::min(span->from, d);
          span->to = std::max(span->to, dTo);
          span->routeTo = at;
        }
      }
      if (open) open->to = at;
      if (!on) open = nullptr;
    }
  }
}

void CrossingWatch::Note(double margin) {
  // A negative value means nothing measured yet, so the first margin replaces it outright.
  smallest_ = smallest_ < 0 ? margin : std::min(smallest_, margin);
}

void CrossingWatch::Observe(double time, double front, double rear,
                            std::span<const CarState> cars) {
  for (Crossing& c : crossings_)
    for (LaneSpan& span : c.lanes) {
      // True while the stretch from rear to front overlaps the span. For a span from 10 to 12,
      // front 11 and rear 5 count as on it, and the train is off once rear passes 12.
      const bool train = front >= span.routeFrom && rear <= span.routeTo;
      bool car = false;
      for (const CarState& state : cars)
        if (span.lane == state.lane && state.distance >= span.from && state.distance <= span.to)
          car = true;
      if (train && !span.entered) {
        span.entered = true;
        // Runs before lastCar is updated below, so it uses a car from an earlier frame: last seen
        // at 8.0 with the train entering at 9.5 gives 1.5.
        if (span.lastCar >= 0) Note(time - span.lastCar);
      }
      if (car) {
        if (train)
          Note(0);
        else if (span.left >= 0 && !span.measuredAfter) {
          // Only the first car after the train counts; later ones could only give larger gaps.
          span.measuredAfter = true;
          Note(time - span.left);
        }
        span.lastCar = time;
      }
      // Comes after the car check, so a margin behind the train is measured from the next frame at
      // the earliest.
      if (span.entered && !train && span.left < 0) span.left = time;
    }
}

}  // namespace railsketch::autoplay
