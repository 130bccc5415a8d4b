// The positioner (a train car at a distance) and the follower (a road car at a speed).
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePositioner.h"
#include "tests/engine/spline/SplineTestSupport.h"

namespace engine::spline::test {
namespace {

// On this line a point's distance along the route is its x, and its percent is x / 30, which is
// what the expected values below are worked out from.
class SplineUsersTest : public SplineTest {
 protected:
  // 30 units along +X.
  SplineComputer& line_ = MakeSpline(Points({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}));
};

// Runs no frames at all: each setter has to move the object within the call.
TEST_F(SplineUsersTest, PositionerPlacesAtOnceAndClampsToTheEnds) {
  GameObject& car = GameObject::Create(engine_.context(), "Car");
  SplinePositioner& p = car.addComponent<SplinePositioner>();
  // A position off the line, so that a positioner acting without a spline would be noticed.
  car.transform().setPosition({7, 7, 7});
  p.setPosition(12);
  // no spline: untouched
  EXPECT_VEC3_NEAR(car.transform().position(), {7, 7, 7});

  // The distance of 12 set earlier was kept and is applied as soon as there is a spline.
  p.setSpline(&line_);
  EXPECT_VEC3_NEAR(car.transform().position(), {12, 0, 0});
  EXPECT_VEC3_NEAR(car.transform().forward(), {1, 0, 0});
  EXPECT_VEC3_NEAR(car.transform().up(), {0, 1, 0});
  // Distances outside 0..30 stop at the nearest end: -4 gives x = 0 and 31 gives x = 30.
  p.setPosition(-4);
  EXPECT_VEC3_NEAR(car.transform().position(), {0, 0, 0});
  p.setPosition(31);
  EXPECT_VEC3_NEAR(car.transform().position(), {30, 0, 0});

  p.setMode(SplinePositioner::Mode::Percent);
  // In Percent mode the same setter takes a fraction of the length, so 0.5 means 0.5 * 30 = 15.
  p.setPosition(0.5);
  EXPECT_VEC3_NEAR(car.transform().position(), {15, 0, 0});
}

TEST_F(SplineUsersTest, PositionerFollowsSplineChangesUntilDetached) {
  GameObject& car = GameObject::Create(engine_.context(), "Car");
  SplinePositioner& p = car.addComponent<SplinePositioner>();
  p.setSpline(&line_);
  p.setPosition(5);
  // The new route keeps the length but lies at z = 10. The positioner keeps its distance of 5 and
  // is moved in the next frame.
  line_.SetPoints(Points({{0, 0, 10}, {30, 0, 10}}));
  engine_.runFrame();
  EXPECT_VEC3_NEAR(car.transform().position(), {5, 0, 10});

  p.setSpline(nullptr);
  line_.SetPoints(Points({{0, 0, 0}, {30, 0, 0}}));
  engine_.runFrame();
  // detached: left where it was
  EXPECT_VEC3_NEAR(car.transform().position(), {5, 0, 10});
}

TEST_F(SplineUsersTest, UsersAdoptASplineOnTheirOwnObject) {
  GameObject& road = GameObject::Create(engine_.context(), "Road");
  // The spline is added before the positioner, which must find it without a call to setSpline.
  road.addComponent<SplineComputer>().SetPoints(Points({{0, 0, 0}, {0, 0, 8}}));
  SplinePositioner& p = road.addComponent<SplinePositioner>();
  EXPECT_EQ(p.spline(), road.getComponent<SplineComputer>());
  // This moves the very object that carries the spline, and one call must still land at distance 4
  // of 8.
  p.setPosition(4);
  EXPECT_VEC3_NEAR(road.transform().position(), {0, 0, 4});
}

// Moves 6 units in one second from a start given as a fraction of 30. Starting at 0.9, or x = 27,
// the target is 33: Default stops at 30, Loop carries the excess of 3 over to x = 3, and PingPong
// turns back by 3 to x = 27 with its direction reversed. Looping backwards from 0.1 goes 3 - 6 =
// -3, which becomes 27. Travelling along +X, a sideways offset of -5 comes out at z = +5.
TEST_F(SplineUsersTest, FollowerMovesAtItsSpeedWithWrapModesAndOffsets) {
  struct Case {
    const char* name;
    double start;  // percent
    SplineDirection direction;
    SplineFollower::WrapMode wrap;
    Vec2 offset;
    bool follow;
    Vec3 expected;  // after one second at 6 units per second
    SplineDirection directionAfter;
  } cases[] = {
      {"forward",
       0,
       SplineDirection::Forward,
       SplineFollower::WrapMode::Default,
       {0, 0},
       true,
       {6, 0, 0},
       SplineDirection::Forward},
      {"backward",
       1,
       SplineDirection::Backward,
       SplineFollower::WrapMode::Default,
       {0, 0},
       true,
       {24, 0, 0},
       SplineDirection::Backward},
      {"left lane",
       0,
       SplineDirection::Forward,
       SplineFollower::WrapMode::Default,
       {-5, 0},
       true,
       {6, 0, 5},
       SplineDirection::Forward},
      {"raised",
       0,
       SplineDirection::Forward,
       SplineFollower::WrapMode::Default,
       {0, 2},
       true,
       {6, 2, 0},
       SplineDirection::Forward},
      {"stops at the end",
       0.9,
       SplineDirection::Forward,
       SplineFollower::WrapMode::Default,
       {0, 0},
       true,
       {30, 0, 0},
       SplineDirection::Forward},
      {"loops",
       0.9,
       SplineDirection::Forward,
       SplineFollower::WrapMode::Loop,
       {0, 0},
       true,
       {3, 0, 0},
       SplineDirection::Forward},
      {"loops backwards",
       0.1,
       SplineDirection::Backward,
       SplineFollower::WrapMode::Loop,
       {0, 0},
       true,
       {27, 0, 0},
       SplineDirection::Backward},
      {"ping-pongs",
       0.9,
       SplineDirection::Forward,
       SplineFollower::WrapMode::PingPong,
       {0, 0},
       true,
       {27, 0, 0},
       SplineDirection::Backward},
      {"follow off",
       0.5,
       SplineDirection::Forward,
       SplineFollower::WrapMode::Loop,
       {0, 0},
       false,
       {15, 0, 0},
       SplineDirection::Forward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& car = GameObject::Create(engine_.context(), c.name);
    SplineFollower& f = car.addComponent<SplineFollower>();
    f.setFollowSpeed(6);
    f.setDirection(c.direction);
    f.setWrapMode(c.wrap);
    f.setMotionOffset(c.offset);
    f.setFollow(c.follow);
    f.setStartPosition(c.start);
    // Attached last, so the start position and the other settings must survive without a spline
    // and take effect once there is one.
    f.setSpline(&line_);
    // Sixty frames make the one second that the expected positions assume.
    engine_.runFrames(60);
    EXPECT_VEC3_NEAR(car.transform().position(), c.expected, 2e-3f);
    EXPECT_EQ(f.direction(), c.directionAfter);
    // Faces the way it travels.
    const float facing = c.directionAfter == SplineDirection::Forward ? 1.0f : -1.0f;
    EXPECT_VEC3_NEAR(car.transform().forward(), {facing, 0, 0});
    // Removes the car so that its follower does not go on running during the frames of later
    // cases.
    GameObject::DestroyImmediate(&car);
  }
}

TEST_F(SplineUsersTest, FollowerOnFixedUpdateMovesPerPhysicsStep) {
  GameObject& car = GameObject::Create(engine_.context(), "Car");
  SplineFollower& f = car.addComponent<SplineFollower>();
  f.setUpdateMethod(SplineFollower::UpdateMethod::FixedUpdate);
  f.setFollowSpeed(5);
  f.setSpline(&line_);
  // Only the steps counted from here on matter, so the test need not assume how many physics steps
  // fall within 30 frames.
  const int64_t steps = engine_.time().fixedStepCount();
  engine_.runFrames(30);
  // Each step of 0.02 s at speed 5 moves the car 0.1, so 25 steps would give 2.5.
  const double moved = static_cast<double>(engine_.time().fixedStepCount() - steps) * 0.02 * 5;
  // Without a single step the comparisons below would hold for a car that never moved.
  ASSERT_GT(moved, 0);
  EXPECT_NEAR(car.transform().position().x, moved, 1e-4);
  EXPECT_NEAR(f.percent(), moved / 30, 1e-6);
}

TEST_F(SplineUsersTest, FollowerStaysOnACurveAtTheRightDistance) {
  SplineComputer& arc = MakeSpline(QuarterCircle(10, 9));
  GameObject& car = GameObject::Create(engine_.context(), "Car");
  SplineFollower& f = car.addComponent<SplineFollower>();
  f.setFollowSpeed(3);
  f.setSpline(&arc);
  // Two seconds at speed 3 make 6 units, well short of the arc's end at about 10 * pi / 2 = 15.7,
  // so clamping plays no part.
  engine_.runFrames(120);  // two seconds
  EXPECT_NEAR(arc.DistanceAtPercent(f.percent()), 6, 1e-6);
  // The circle is centred on the origin, so the length of the position is the radius. The
  // tolerance is wider because a spline through nine points only approximates the circle.
  EXPECT_NEAR(glm::length(car.transform().position()), 10, 0.01) << "on the circle";
  EXPECT_VEC3_NEAR(car.transform().forward(), arc.Evaluate(f.percent()).forward);
}

}  // namespace
}  // namespace engine::spline::test
