// The shipped stages as a player first sees them: where the two stations sit to each other
// varies from stage to stage, everything to reach lies inside the view, and no road brings
// its cars on screen out of the bottom edge, where the banner lies on a phone.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "game/Car.h"
#include "game/IPeople.h"
#include "game/IStation.h"
#include "game/Stage.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

using engine::Vec3;

// The ground a 540 x 960 screen shows of a stage, less the stage label at the top and the
// banner's 50 dp at the bottom (world units).
constexpr float kHalfWidth = 60;
constexpr float kBottom = 10;
constexpr float kTop = 242;

struct Layout {
  Vec3 start, dest;  // station centres
  bool leavesBackward, arrivesBackward;
};

// The two stations' places as a player would name them.
std::string Arrangement(const Layout& l) {
  const float dx = l.dest.x - l.start.x, dz = l.dest.z - l.start.z;
  std::string place = dz < -40                ? "destination below"
                      : std::abs(dz) <= 40    ? "side by side"
                      : std::abs(dx) < 16     ? "bottom to top"
                      : dz >= 150             ? "diagonal"
                                              : "across";
  if (l.leavesBackward) place += ", leaving backward";
  if (l.arrivesBackward) place += ", arriving backward";
  return place;
}

TEST(StageLayoutsTest, StationsSitInAtLeastSixArrangementsAndEverythingToReachIsInView) {
  std::set<std::string> arrangements, places;
  for (int n = 1; n <= 15; ++n) {
    const std::string scene = "Stage" + std::to_string(n);
    SCOPED_TRACE(scene);
    GameplayHarness h(scene);
    const Game::IStation* start = h.stage().StationStart();
    const Game::IStation* dest = h.stage().StationDest();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(dest, nullptr);
    const auto [near, far] = start->StationSplinePositions();
    const auto [entry, exit] = dest->StationSplinePositions();
    // A train leaves towards its far rail point; it enters the destination at its first.
    const Layout layout{start->Position(), dest->Position(), far.x < near.x, exit.x < entry.x};
    const std::string arrangement = Arrangement(layout);
    arrangements.insert(arrangement);
    places.insert(arrangement.substr(0, arrangement.find(',')));

    for (const Vec3& p : {near, far, entry, exit}) {
      EXPECT_LE(std::abs(p.x), kHalfWidth) << "rail point " << p.x << ", " << p.z;
      EXPECT_GE(p.z, kBottom) << "rail point " << p.x << ", " << p.z;
      EXPECT_LE(p.z, kTop) << "rail point " << p.x << ", " << p.z;
    }
    for (const Game::PeopleRef& people : h.stage().PickupPeoples()) {
      const Vec3 p = people->Position();
      EXPECT_LE(std::abs(p.x), kHalfWidth - 8) << "passenger " << p.x << ", " << p.z;
      EXPECT_GE(p.z, kBottom + 8) << "passenger " << p.x << ", " << p.z;
      EXPECT_LE(p.z, kTop - 8) << "passenger " << p.x << ", " << p.z;
    }
    for (engine::GameObject* root : h.stage().gameObject().scene()->rootObjects()) {
      const Game::Car* car = root->getComponent<Game::Car>();
      const engine::spline::SplineComputer* road =
          car && car->Follower() ? car->Follower()->spline() : nullptr;
      if (!road) continue;
      const double length = road->CalculateLength();
      for (double d = 0; d <= length; d += 2) {
        const Vec3 p = road->EvaluateAtDistance(d).position;
        if (std::abs(p.x) < kHalfWidth + 10) {
          EXPECT_GE(p.z, kBottom) << root->name() << "'s road at " << p.x << ", " << p.z;
        }
      }
    }
  }
  std::string all;
  for (const std::string& a : arrangements) all += "\n  " + a;
  EXPECT_GE(arrangements.size(), 6u) << all;
  EXPECT_GE(places.size(), 5u) << "bottom to top, diagonal, across, side by side, below:" << all;
}

}  // namespace
