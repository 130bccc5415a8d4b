#pragma once
// Finds where a route crosses roads and measures, as the play goes on, how close in time the
// train and the cars come at each crossing: from the last car leaving a crossing to the train
// entering it, and from the train leaving it to the next car arriving. These are the figures
// that say how hard a stage's traffic is; the driver does not use them.
// Setup allocates; Observe allocates nothing.
#include <span>
#include <vector>

#include "app/Autoplay/PathTable.h"
#include "app/Autoplay/TrainDriver.h"

namespace railsketch::autoplay {

class CrossingWatch {
 public:
  // `lanes[i]` is the path cars drive on lane i and `laneRoad[i]` the road it belongs to
  // (lanes of one road make one crossing). A lane counts as crossed where the route comes
  // within `reach` of it. Forgets what was measured before.
  void Setup(const PathTable& route, std::span<const PathTable* const> lanes,
             std::span<const int> laneRoad, float reach);

  // Once a frame: the time now, the train's front and rear car on the route (distances along
  // it, car centres), and the cars driving now. A car of either is on a crossing while its
  // centre is on the stretch of its path that lies within reach of the other's.
  void Observe(double time, double front, double rear, std::span<const CarState> cars);

  // Separate passages over roads the route makes.
  int Count() const { return static_cast<int>(crossings_.size()); }
  // The smallest time in seconds between the train and a car at any crossing, or a negative
  // number while none was measured (no crossing, or no car came).
  double SmallestMargin() const { return smallest_; }

 private:
  // Where the route passes over one lane: a stretch of each, measured on its own.
  struct LaneSpan {
    int lane;
    double from, to;            // along the lane
    double routeFrom, routeTo;  // along the route
    double lastCar = -1;        // time a car was last on it, < 0 for never
    double left = -1;           // time the train left it, < 0 while not yet
    bool entered = false;
    bool measuredAfter = false;
  };
  struct Crossing {
    double from = 0, to = 0;  // along the route
    std::vector<LaneSpan> lanes;
  };
  void Note(double margin);

  std::vector<Crossing> crossings_;
  double smallest_ = -1;
};

}  // namespace railsketch::autoplay
