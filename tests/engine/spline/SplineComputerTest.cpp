// The curve itself: lengths, control point percents, evaluation, distance lookups and the
// incremental re-sampling that lets the route be set every physics step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/spline/SplineComputer.h"
#include "tests/engine/spline/SplineTestSupport.h"

namespace engine::spline::test {
namespace {

using SplineComputerTest = SplineTest;

// Four collinear points, 10 apart, remove the differences between the curve types: each must give
// 30 in total and 15 for the second half.
TEST_F(SplineComputerTest, StraightLineHasItsLengthForEveryType) {
  for (SplineType type :
       {SplineType::CatmullRom, SplineType::BSpline, SplineType::Bezier, SplineType::Linear}) {
    SCOPED_TRACE(static_cast<int>(type));
    SplineComputer& s = MakeSpline(Points({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}), type);
    EXPECT_NEAR(s.CalculateLength(), 30, 1e-3);
    EXPECT_NEAR(s.CalculateLength(0.5, 1), 15, 1e-3);
    EXPECT_VEC3_NEAR(s.EvaluatePosition(0), {0, 0, 0});
    EXPECT_VEC3_NEAR(s.EvaluatePosition(1), {30, 0, 0});
    const SplineSample mid = s.Evaluate(0.5);
    EXPECT_VEC3_NEAR(mid.forward, {1, 0, 0});
    EXPECT_VEC3_NEAR(mid.up, {0, 1, 0});
    // `right` is up x forward: (0,1,0) x (1,0,0) = (0,0,-1). With the operands swapped the sign
    // would flip.
    EXPECT_VEC3_NEAR(mid.right, {0, 0, -1});
  }
}

TEST_F(SplineComputerTest, QuarterCircleLengthApproximatesTheArc) {
  SplineComputer& s = MakeSpline(QuarterCircle(10, 9));
  // The exact length, about 15.708, against which the sampled length is measured.
  const double arc = 10 * std::numbers::pi / 2;
  EXPECT_NEAR(s.CalculateLength(), arc, 0.02);
  // Fewer samples give a shorter chord path, never a longer one.
  s.setSampleRate(1);
  EXPECT_LT(s.CalculateLength(), arc);
  EXPECT_NEAR(s.CalculateLength(), arc, 0.1);
}

TEST_F(SplineComputerTest, ControlPointPercentsAreUniformAndCatmullRomPassesThroughThem) {
  // Uneven spacing: percents follow the segments, not the length.
  const std::vector<SplinePoint> points =
      Points({{0, 0, 0}, {1, 0, 0}, {5, 0, 3}, {6, 2, 9}, {0, 0, 12}});
  SplineComputer& s = MakeSpline(points);
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    s.setClosed(closed);
    // Five points make four segments, and closing adds a fifth from the last point to the first,
    // so the point at index 2 moves from 2/4 to 2/5.
    const double denominator = closed ? 5 : 4;
    for (int i = 0; i < 5; ++i) {
      EXPECT_DOUBLE_EQ(s.GetPointPercent(i), i / denominator);
      EXPECT_VEC3_NEAR(s.EvaluatePosition(s.GetPointPercent(i)),
                       points[static_cast<size_t>(i)].position);
    }
  }
  // A closed curve comes back to its first point.
  EXPECT_VEC3_NEAR(s.EvaluatePosition(1), points[0].position);
  // The spline built for comparison stays open; the closed one also has the stretch back to the
  // first point.
  EXPECT_GT(s.CalculateLength(), MakeSpline(points).CalculateLength());
}

TEST_F(SplineComputerTest, DistanceLookupsRoundTripAndClampAtTheEnds) {
  SplineComputer& s =
      MakeSpline(Points({{0, 0, 0}, {4, 0, 1}, {9, 0, -3}, {12, 1, 5}, {20, 0, 6}}));
  const double length = s.CalculateLength();
  // The straight line between the end points is already sqrt(20 * 20 + 6 * 6), about 20.9, so a
  // shorter result would mean a wrong length. It also keeps the fixed distances below inside the
  // curve.
  ASSERT_GT(length, 20);
  for (double d : {0.0, 0.3, 5.0, 11.1, length * 0.75, length}) {
    SCOPED_TRACE(d);
    // PercentAtDistance and DistanceAtPercent have to undo each other, and CalculateLength and
    // Travel from 0 have to agree with them. The tight tolerances leave room for rounding only.
    const double p = s.PercentAtDistance(d);
    EXPECT_NEAR(s.DistanceAtPercent(p), d, 1e-9);
    EXPECT_NEAR(s.CalculateLength(0, p), d, 1e-9);
    EXPECT_VEC3_NEAR(s.EvaluateAtDistance(d).position, s.EvaluatePosition(p));
    EXPECT_NEAR(s.Travel(0, d), p, 1e-12);
  }
  // Travelling there and back again returns to the start.
  const double there = s.Travel(0.2, 7.5);
  // 0.2 lies in the first of four segments and the curve is over 20 long, so 7.5 more stays short
  // of the end, where clamping would spoil the way back.
  EXPECT_NEAR(s.CalculateLength(0.2, there), 7.5, 1e-9);
  EXPECT_NEAR(s.Travel(there, 7.5, SplineDirection::Backward), 0.2, 1e-9);

  // A distance far beyond the curve stops at percent 1 or 0; an open curve neither wraps round nor
  // extends.
  EXPECT_DOUBLE_EQ(s.Travel(0.5, 1e6), 1);
  EXPECT_DOUBLE_EQ(s.Travel(0.5, 1e6, SplineDirection::Backward), 0);
  EXPECT_VEC3_NEAR(s.EvaluateAtDistance(-5).position, {0, 0, 0});
  EXPECT_VEC3_NEAR(s.EvaluateAtDistance(length + 5).position, {20, 0, 6});
  EXPECT_DOUBLE_EQ(s.Evaluate(-1).percent, 0);
  EXPECT_DOUBLE_EQ(s.Evaluate(2).percent, 1);
}

TEST_F(SplineComputerTest, EmptyAndSinglePointSplinesAreHarmless) {
  SplineComputer& s = MakeSpline({});
  EXPECT_EQ(s.pointCount(), 0);
  EXPECT_EQ(s.CalculateLength(), 0);
  // There is no point 1 and no segment count to divide by, so the answer is 0.
  EXPECT_EQ(s.GetPointPercent(1), 0);
  EXPECT_VEC3_NEAR(s.Evaluate(0.5).position, {0, 0, 0});
  // With no length to travel along, the starting percent comes back unchanged.
  EXPECT_EQ(s.Travel(0.3, 10), 0.3);
  EXPECT_VEC3_NEAR(s.EvaluateAtDistance(4).position, {0, 0, 0});

  // One point gives a position but no segment: any percent or distance lands on it, and the frame
  // falls back to an up of +Y.
  s.SetPoints(Points({{3, 1, 2}}));
  EXPECT_EQ(s.CalculateLength(), 0);
  EXPECT_VEC3_NEAR(s.Evaluate(0.7).position, {3, 1, 2});
  EXPECT_VEC3_NEAR(s.EvaluateAtDistance(100).position, {3, 1, 2});
  EXPECT_VEC3_NEAR(s.Evaluate(0).up, {0, 1, 0});

  // Coincident points: no length, a defined frame.
  s.SetPoints(Points({{1, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(s.CalculateLength(), 0);
  // A zero length must not become a divisor when the distance is looked up, nor a zero difference
  // be normalised into `forward`; either would bring in NaN.
  const SplineSample sample = s.EvaluateAtDistance(1);
  EXPECT_NEAR(glm::length(sample.forward), 1, 1e-5);
  EXPECT_FALSE(std::isnan(sample.position.x));
}

TEST_F(SplineComputerTest, GrowingTheRouteMatchesBuildingItAtOnce) {
  // The drawer sets the whole list each step: appended points, and a last point that moves.
  std::vector<SplinePoint> route;
  SplineComputer& grown = MakeSpline({});
  for (int i = 0; i < 60; ++i) {
    const float t = static_cast<float>(i);
    route.emplace_back(Vec3(t * 2, 0, 5 * std::sin(t * 0.3f)));
    grown.SetPoints(route);
    // Sampling on every third step lets several SetPoints calls pile up in between, so the next
    // sampling has to cover more than the latest change.
    if (i % 3 == 0) grown.CalculateLength();  // sampled partway, as the drawer does
    if (i % 5 == 0) {
      // Moves a point while the count stays the same, so the change can only be found by comparing
      // the points themselves.
      route.back().position.y = 1;
      grown.SetPoints(route);
    }
  }
  // Points 40 to 59 go, and whatever was sampled past the new end must go with them.
  route.erase(route.begin() + 40, route.end());  // an undo shortens it
  grown.SetPoints(route);
  for (SplineType type : {SplineType::CatmullRom, SplineType::BSpline}) {
    // Changing the type alters how the segments are formed throughout, so the BSpline round
    // compares a complete re-sampling after all the partial ones.
    grown.setType(type);
    const SplineComputer& fresh = MakeSpline(route, type);
    EXPECT_NEAR(grown.CalculateLength(), fresh.CalculateLength(), 1e-9);
    for (double p : {0.1, 0.5, 0.97})
      EXPECT_NEAR(grown.DistanceAtPercent(p), fresh.DistanceAtPercent(p), 1e-9);
  }
}

// The rail rebuilds only what lies past a change: that needs samples before it that come out
// bit for bit as they did, and the same as on a spline given the new points at once.
TEST_F(SplineComputerTest, SamplesBeforeAChangeStayBitForBitAndMatchAFreshSpline) {
  std::vector<SplinePoint> route;
  for (int i = 0; i < 30; ++i)
    route.emplace_back(Vec3(6.0f * std::sin(i * 0.4f), 0, 3.0f * static_cast<float>(i)));
  SplineComputer& s = MakeSpline(route);
  // Uses exact == because a tolerance would hide drift in samples that should have been kept.
  // `percent` is left out since it shifts when points are appended: the point at index 10 is at
  // 10/29 among 30 points and at 10/30 among 31.
  auto same = [](const SplineSample& a, const SplineSample& b) {
    return a.position == b.position && a.forward == b.forward && a.up == b.up &&
           a.right == b.right && a.size == b.size && a.color == b.color;
  };
  // One edit, made to the spline and, where points change, to `route` as well, from which the
  // fresh spline is built afterwards. The edits run one after another on the same spline, so each
  // starts from the result of the last.
  struct Change {
    const char* what;
    // A plain function pointer, so the cases must be lambdas without captures and work through the
    // two references.
    void (*apply)(std::vector<SplinePoint>& route, SplineComputer& s);
    bool wholeCurve;  // nothing of it stays
  };
  const Change changes[] = {
      {"a point appended",
       [](std::vector<SplinePoint>& r, SplineComputer& sp) {
         r.emplace_back(r.back().position + Vec3(2, 0, 3));
         sp.SetPoints(r);
       },
       false},
      {"the last point moved",
       [](std::vector<SplinePoint>& r, SplineComputer& sp) {
         r.back().position.x += 4;
         sp.SetPoints(r);
       },
       false},
      {"five points appended over two calls",
       [](std::vector<SplinePoint>& r, SplineComputer& sp) {
         for (int i = 0; i < 5; ++i) {
           r.emplace_back(r.back().position + Vec3(-1, 0, 3));
           // Hands over three of the five points; the last two follow in the second call. The
           // unchanged length asked for later must take in both calls.
           if (i == 2) sp.SetPoints(r);
         }
         sp.SetPoints(r);
       },
       false},
      {"the last four points undone",
       [](std::vector<SplinePoint>& r, SplineComputer& sp) {
         r.resize(r.size() - 4);
         sp.SetPoints(r);
       },
       false},
      {"the type changed",
       [](std::vector<SplinePoint>& r, SplineComputer& sp) {
         // Switching there and back gives the same curve again, yet it counts as changed from the
         // start: the result reflects the edits made, not a comparison of shapes.
         sp.setType(SplineType::BSpline);
         sp.setType(SplineType::CatmullRom);
         (void)r;
       },
       true},
  };
  for (const Change& c : changes) {
    const double length = s.CalculateLength();
    std::vector<double> distances;
    std::vector<SplineSample> before;
    for (double d = 0; d < length; d += 0.37) {
      distances.push_back(d);
      before.push_back(s.SampleAtDistance(d));
    }
    const uint64_t version = s.version();
    // Nothing has changed since the current version, which is reported as infinity rather than the
    // curve's length, so a test such as d < unchanged holds for any distance.
    EXPECT_TRUE(std::isinf(s.UnchangedLengthSince(version))) << c.what;
    const int pointsBefore = s.pointCount();
    c.apply(route, s);
    // The number of points that both versions have. If the last of 31 points moves, the first
    // changed index is 30 and the curve changes from point 28 on; the bound below uses 31 - 4 =
    // 27, just before that.
    const int common = std::min(pointsBefore, s.pointCount());
    const double unchanged = s.UnchangedLengthSince(version);
    const SplineComputer& fresh = MakeSpline(route);
    if (c.wholeCurve) {
      EXPECT_EQ(unchanged, 0) << c.what;
    } else {
      // Segments read the points around them: the curve changes from two segments before
      // the first changed point on.
      EXPECT_GT(unchanged, s.DistanceAtPercent(s.GetPointPercent(common - 4))) << c.what;
      EXPECT_LT(unchanged, s.CalculateLength()) << c.what;
    }
    size_t kept = 0;
    for (size_t i = 0; i < distances.size(); ++i) {
      const double d = distances[i];
      const SplineSample now = s.SampleAtDistance(d);
      // Holds for all the recorded distances, past the change too; after the undo some of them lie
      // beyond the new end, and both splines must treat those alike.
      EXPECT_TRUE(same(now, fresh.SampleAtDistance(d))) << c.what << " at " << d;
      // The same curve as the one the lookups through the percent see.
      EXPECT_VEC3_NEAR(now.position, s.EvaluateAtDistance(d).position, 1e-4f);
      if (d < unchanged) {
        EXPECT_TRUE(same(now, before[i])) << c.what << " at " << d;
        ++kept;
      }
    }
    if (!c.wholeCurve) {
      // Without this the test could pass with nothing kept at all; more than half of the old
      // samples have to lie before the change.
      EXPECT_GT(kept, distances.size() / 2) << c.what;
    }
  }
}

TEST_F(SplineComputerTest, VersionChangesWithEveryRealChange) {
  SplineComputer& s = MakeSpline(Points({{0, 0, 0}, {1, 0, 0}}));
  uint64_t v = s.version();
  // Tells whether the version moved since the last call and takes the new value as the base, so
  // each check covers only the step just before it.
  auto changed = [&] {
    const bool c = s.version() != v;
    v = s.version();
    return c;
  };
  s.SetPoints(Points({{0, 0, 0}, {1, 0, 0}}));
  EXPECT_FALSE(changed()) << "the same points are no change";
  s.SetPoints(Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  EXPECT_TRUE(changed());
  s.setType(SplineType::Linear);
  EXPECT_TRUE(changed());
  s.setSampleRate(4);
  EXPECT_TRUE(changed());
  s.setClosed(true);
  EXPECT_TRUE(changed());
  s.setClosed(true);
  EXPECT_FALSE(changed());
}

TEST_F(SplineComputerTest, LocalPointsFollowTheTransform) {
  GameObject& go = GameObject::Create(engine_.context(), "Road");
  go.transform().setPosition({100, 0, 0});
  go.transform().setLocalEulerAngles({0, 90, 0});  // local +Z points along world +X
  SplineComputer& s = go.addComponent<SplineComputer>();
  // Turned by 90 degrees, the local (0,0,10) becomes (10,0,0) in the world, and the object's x of
  // 100 brings it to 110.
  s.SetPoints(Points({{0, 0, 0}, {0, 0, 10}}), SplineSpace::Local);
  EXPECT_VEC3_NEAR(s.EvaluatePosition(1), {110, 0, 0});
  // GetPoints answers in world space although the points were set in local space.
  EXPECT_VEC3_NEAR(s.GetPoints()[1].position, {110, 0, 0});
  EXPECT_VEC3_NEAR(s.Evaluate(0.5).forward, {1, 0, 0});

  const uint64_t v = s.version();
  // No setter of the spline is called here, so version() itself has to take the transform into
  // account.
  go.transform().setPosition({0, 0, 0});
  EXPECT_NE(s.version(), v) << "moving a local spline is a change";
  EXPECT_VEC3_NEAR(s.EvaluatePosition(1), {10, 0, 0});
}

TEST_F(SplineComputerTest, ItsOwnPointsCanBeHandedBack) {
  SplineComputer& s = MakeSpline(Points({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}));
  // The argument is a view of the list GetPoints returned, one element in, so SetPoints must not
  // overwrite or free its own points before it has read them.
  s.SetPoints(std::span(s.GetPoints()).subspan(1));
  ASSERT_EQ(s.pointCount(), 2);
  EXPECT_VEC3_NEAR(s.GetPoints()[0].position, {0, 0, 10});
  s.SetPoints(s.GetPoints(), SplineSpace::Local);  // the object is at the origin
  ASSERT_EQ(s.pointCount(), 2);
  EXPECT_VEC3_NEAR(s.EvaluatePosition(1), {0, 0, 20});
}

TEST_F(SplineComputerTest, BezierUsesTheHandlesAndPointNormalsTiltTheFrame) {
  std::vector<SplinePoint> points = Points({{0, 0, 0}, {10, 0, 0}});
  // Handles are positions, not offsets from their point: as an offset, this one would lie at x =
  // 20 and put the halfway x at 0.375 * 20 + 0.125 * 10 = 8.75 instead of 5.
  points[0].tangent2 = {0, 0, 10};
  points[1].tangent = {10, 0, 10};
  points[0].normal = points[1].normal = {0, 0, -1};  // tip up onto the side
  SplineComputer& s = MakeSpline(points, SplineType::Bezier);
  // Halfway: 0.375 * 10 + 0.375 * 10 across, 0.75 * 10 out along Z.
  EXPECT_VEC3_NEAR(s.EvaluatePosition(0.5), {5, 0, 7.5});
  const SplineSample start = s.Evaluate(0);
  EXPECT_VEC3_NEAR(start.forward, {0, 0, 1});
  // The normal lies along the curve there; the frame stays orthonormal anyway.
  EXPECT_NEAR(glm::dot(start.up, start.forward), 0, 1e-5);
  const SplineSample mid = s.Evaluate(0.5);
  EXPECT_VEC3_NEAR(mid.forward, {1, 0, 0});
  // Here the curve runs along X, at right angles to the normals, so the normal serves as `up`
  // unchanged.
  EXPECT_VEC3_NEAR(mid.up, {0, 0, -1});
}

}  // namespace
}  // namespace engine::spline::test
