#include "game/SplineDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "tests/game/support/RouteScene.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using route_test::RouteStation;

constexpr float kTolerance = 1e-3f;

void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// The drawer as the game scene sets it up: lifted 0.3, points 2 to 15 apart, assist 12.
// The start platform runs from z = 0 to z = 6, the destination sits at z = 100 with its
// rail points at x = -3 (first) and x = 3 (second).
class SplineDrawerTest : public route_test::RouteScene {
 protected:
  SplineDrawerTest()
      : start_({0, 0, 3}, {0, 0, 0}, {0, 0, 6}),
        nearStart_({0, 0, 75}, {0, 0, 70}, {0, 0, 80}),
        dest_({0, 0, 100}, {-3, 0, 100}, {3, 0, 100}) {
    drawerObject_ = &GameObject::Create("SplineDrawer", scene_);
    drawer_ = &drawerObject_->addComponent<Game::SplineDrawer>();
    drawer_->SetSettings(kOffset, 2, 15, 12);
    drawer_->Inject(container_);
    drawer_->PointAdd().Subscribe([this](engine::rx::Unit) { ++pointAdds_; });
  }

  void Restart(Game::IStation& start, const Vec3& offset, float min, float max, float assist) {
    drawer_->Clear();
    drawer_->SetSettings(offset, min, max, assist);
    drawer_->SetStation(start, dest_);
    pointAdds_ = 0;
  }
  void Hold() {
    engine_.input().scripted().pressAt({540, 960});
    engine_.runFrame();
  }
  // One drawing step with the finger over the surface point (x, 0, z).
  void DrawAt(float x, float z) {
    camera_.AimAt(x, z);
    drawer_->OnUpdate();
  }
  GameObject& Box(const char* name, const Vec3& centre, const Vec3& size, int layer,
                  const char* tag) {
    GameObject& go = GameObject::Create(name, scene_);
    go.setLayer(layer);
    go.setTag(tag);
    go.transform().setPosition(centre);
    go.addComponent<engine::BoxCollider>().setSize(size);
    return go;
  }

  static constexpr Vec3 kOffset{0, 0.3f, 0};
  RouteStation start_, nearStart_, dest_;
  GameObject* drawerObject_ = nullptr;
  Game::SplineDrawer* drawer_ = nullptr;
  int pointAdds_ = 0;
};

TEST_F(SplineDrawerTest, SetStationStartsOnThePlatformAndRemembersTheDestination) {
  drawer_->SetStation(start_, dest_);
  ASSERT_EQ(drawer_->LinePoints().size(), 2u);
  ExpectNear(drawer_->LinePoints()[0], {0, 0.3f, 0});
  ExpectNear(drawer_->LinePoints()[1], {0, 0.3f, 6});
  EXPECT_EQ(drawer_->Count(), 2);
  EXPECT_NEAR(drawer_->Length(), 6.0, 1e-4);
  ExpectNear(drawer_->DestPosition(), {0, 0, 100}, "the station itself, without the offset");
  ExpectNear(drawer_->DestPoints().first, {-3, 0.3f, 100});
  ExpectNear(drawer_->DestPoints().second, {3, 0.3f, 100});
  EXPECT_FALSE(drawer_->Complete());
}

TEST_F(SplineDrawerTest, ThePointFilterAcceptsTheLimitsThemselvesAndNothingBeyond) {
  struct Case {
    float distance;
    bool accepted;
  };
  const Case cases[] = {{2.0f, true},   {15.0f, true},   {8.0f, true},
                        {1.99f, false}, {15.01f, false}, {0.0f, false}};
  for (const Case& c : cases) {
    Restart(start_, kOffset, 2, 15, 12);
    const bool added = drawer_->AddPointIfNotTooClose({0, 0.3f, 6 + c.distance});
    EXPECT_EQ(added, c.accepted) << "distance " << c.distance;
    EXPECT_EQ(drawer_->LinePoints().size(), c.accepted ? 3u : 2u) << "distance " << c.distance;
    EXPECT_EQ(pointAdds_, c.accepted ? 1 : 0) << "distance " << c.distance;
  }
}

TEST_F(SplineDrawerTest, ADrawingStepAppendsTheSurfacePointLiftedByTheOffset) {
  drawer_->SetStation(start_, dest_);
  Hold();
  // A tagged collider on another layer is not part of the cast.
  Box("OtherLayer", {0, 1, 12}, {2, 1, 2}, 0, "SplineDrawer");
  engine_.runFrame();
  DrawAt(0, 12);
  ASSERT_EQ(drawer_->LinePoints().size(), 3u);
  ExpectNear(drawer_->LinePoints()[2], {0, 0.3f, 12});
  EXPECT_EQ(drawer_->Count(), 3);
  EXPECT_EQ(pointAdds_, 1);
  EXPECT_FALSE(drawer_->Complete());
}

TEST_F(SplineDrawerTest, NoPointWithoutAHeldPointerASurfaceHitOrTheDrawingTag) {
  Box("Untagged", {40, 0.5f, 12}, {4, 1, 4}, kSurfaceLayer, "Untagged");
  engine_.runFrame();
  // Every ray below would give an acceptable point if it were let through.
  struct Case {
    const char* what;
    bool held;
    engine::Ray ray;
  };
  const Case cases[] = {{"pointer up", false, {{0, 100, 12}, {0, -1, 0}}},
                        {"ray pointing away from the surface", true, {{0, 100, 12}, {0, 1, 0}}},
                        {"surface beyond the ray's reach", true, {{0, 1100, 12}, {0, -1, 0}}},
                        {"hit collider lacks the tag", true, {{40, 100, 12}, {0, -1, 0}}}};
  for (const Case& c : cases) {
    Restart(start_, kOffset, 2, 100, 12);
    if (c.held) {
      Hold();
    } else {
      engine_.input().scripted().release();
      engine_.runFrame();
    }
    camera_.ray = c.ray;
    drawer_->OnUpdate();
    EXPECT_EQ(drawer_->LinePoints().size(), 2u) << c.what;
    EXPECT_EQ(pointAdds_, 0) << c.what;
  }
  // The control: the same set-up with the finger over the open surface draws.
  camera_.AimAt(0, 12);
  drawer_->OnUpdate();
  EXPECT_EQ(drawer_->LinePoints().size(), 3u);
}

TEST_F(SplineDrawerTest, AFingerPastTheMaximumStallsUntilItComesBackWithinReach) {
  drawer_->SetStation(start_, dest_);
  Hold();
  DrawAt(0, 30);  // 24 from the last point
  DrawAt(0, 40);
  EXPECT_EQ(drawer_->LinePoints().size(), 2u) << "no gap is filled in";
  DrawAt(0, 20);  // 14: back within reach of the last accepted point
  ASSERT_EQ(drawer_->LinePoints().size(), 3u);
  ExpectNear(drawer_->LinePoints().back(), {0, 0.3f, 20});
  DrawAt(0, 36);  // 16 from the new last point
  EXPECT_EQ(drawer_->LinePoints().size(), 3u);
}

TEST_F(SplineDrawerTest, ACompletingPointIsFollowedByTheNearerRailPointThenTheFarther) {
  struct Case {
    const char* what;
    float x;
    Vec3 next, last;
  };
  const Vec3 a{-3, 0.3f, 100}, b{3, 0.3f, 100};
  const Case cases[] = {{"nearer the first", -2, a, b},
                        {"nearer the second", 2, b, a},
                        {"a tie puts the second first", 0, b, a}};
  Hold();
  for (const Case& c : cases) {
    Restart(nearStart_, kOffset, 2, 15, 12);
    DrawAt(c.x, 90);
    EXPECT_TRUE(drawer_->Complete()) << c.what;
    ASSERT_EQ(drawer_->LinePoints().size(), 5u) << c.what;
    ExpectNear(drawer_->LinePoints()[2], {c.x, 0.3f, 90}, c.what);
    ExpectNear(drawer_->LinePoints()[3], c.next, c.what);
    ExpectNear(drawer_->LinePoints()[4], c.last, c.what);
    EXPECT_EQ(drawer_->Count(), 5) << c.what;
    EXPECT_EQ(pointAdds_, 1) << c.what << ": the rail points are not sampled points";
  }
  // Once complete, drawing changes nothing.
  DrawAt(0, 95);
  DrawAt(1, 88);
  EXPECT_EQ(drawer_->LinePoints().size(), 5u);
  EXPECT_EQ(pointAdds_, 1);
}

TEST_F(SplineDrawerTest, AStrokeThatEndsOnThePlatformJoinsItAtItsNearEndWithoutTurningBack) {
  // Drawn along the rail line into the platform from either end: the points past the near
  // rail point are dropped, so the route runs from the approach onto the near end and on to
  // the far one. A stroke that completes beside the platform keeps its point (the case above).
  struct Case {
    const char* what;
    float side;  // -1 approaches from the first rail point's end, +1 from the second's
  };
  const Case cases[] = {{"from the first end", -1}, {"from the second end", 1}};
  Hold();
  for (const Case& c : cases) {
    Restart(nearStart_, kOffset, 2, 15, 12);
    DrawAt(c.side * 8, 88);
    DrawAt(c.side * 12.5f, 99);  // behind the near end, still outside the assist
    DrawAt(c.side * 1, 100);     // past the near end: inside the assist, completes
    DrawAt(c.side * 0.5f, 100);  // complete: changes nothing
    EXPECT_TRUE(drawer_->Complete()) << c.what;
    EXPECT_EQ(pointAdds_, 3) << c.what << ": the dropped point was sampled all the same";
    const Vec3 nearEnd{c.side * 3, 0.3f, 100}, farEnd{-c.side * 3, 0.3f, 100};
    ASSERT_EQ(drawer_->LinePoints().size(), 6u) << c.what;
    ExpectNear(drawer_->LinePoints()[3], {c.side * 12.5f, 0.3f, 99}, c.what);
    ExpectNear(drawer_->LinePoints()[4], nearEnd, c.what);
    ExpectNear(drawer_->LinePoints()[5], farEnd, c.what);
    EXPECT_EQ(drawer_->Count(), 6) << c.what;
  }
}

TEST_F(SplineDrawerTest, TheAssistMeasuresFromTheStationItselfSoTheOffsetCounts) {
  // The point lands at (0, 5, 92): 8 from the station across the ground, 9.43 in space.
  struct Case {
    float assist;
    bool complete;
  };
  const Case cases[] = {{9.0f, false}, {10.0f, true}};
  Hold();
  for (const Case& c : cases) {
    Restart(nearStart_, {0, 5, 0}, 2, 15, c.assist);
    DrawAt(0, 92);
    EXPECT_EQ(drawer_->LinePoints().size(), c.complete ? 5u : 3u) << "assist " << c.assist;
    EXPECT_EQ(drawer_->Complete(), c.complete) << "assist " << c.assist;
  }
}

TEST_F(SplineDrawerTest, ACandidateInsideTheAssistButDroppedByTheFilterDoesNotComplete) {
  Restart(nearStart_, kOffset, 2, 5, 12);
  Hold();
  DrawAt(0, 90);  // 10 from the last point, 10 from the station
  EXPECT_FALSE(drawer_->Complete());
  EXPECT_EQ(drawer_->LinePoints().size(), 2u);
}

TEST_F(SplineDrawerTest, ResetSplineKeepsExactlyTheStartPlatform) {
  Restart(nearStart_, kOffset, 2, 15, 12);
  Hold();
  DrawAt(0, 90);
  ASSERT_TRUE(drawer_->Complete());
  drawer_->ResetSpline();
  EXPECT_FALSE(drawer_->Complete());
  ASSERT_EQ(drawer_->LinePoints().size(), 2u);
  ExpectNear(drawer_->LinePoints()[0], {0, 0.3f, 70});
  ExpectNear(drawer_->LinePoints()[1], {0, 0.3f, 80});
  EXPECT_EQ(drawer_->Count(), 2);
  DrawAt(0, 90);
  EXPECT_TRUE(drawer_->Complete()) << "drawing resumes after the reset";
}

TEST_F(SplineDrawerTest, TheNextFrameLaysOneRailSegmentPerWhole17Units) {
  const size_t segmentTriangles =
      engine::Mesh::Builtin(engine_.resources(), "Box")->triangleCount();
  struct Case {
    float length;
    int copies;
  };
  const Case cases[] = {{5, 0}, {16.9f, 0}, {17.1f, 1}, {33.9f, 1}, {34.1f, 2}, {60, 3}};
  for (const Case& c : cases) {
    drawer_->Clear();
    drawer_->SetSettings(kOffset, 0, 1000, 1);
    drawer_->AddPointIfNotTooClose({0, 0, 0});
    drawer_->AddPointIfNotTooClose({0, 0, c.length});
    splineMesh_->GetChannel(0).count = 7;
    drawer_->UpdateSpline();
    EXPECT_EQ(splineMesh_->GetChannel(0).count, 7) << "the mesh waits for the next frame";
    engine_.runFrame();
    EXPECT_EQ(splineMesh_->GetChannel(0).count, c.copies) << "length " << c.length;
    ASSERT_NE(meshFilter_->mesh(), nullptr);
    EXPECT_EQ(meshFilter_->mesh()->triangleCount(), segmentTriangles * c.copies)
        << "length " << c.length;
  }
}

// Whatever the drawing does within a frame, the frame after it rebuilds the rail once, and
// that mesh is the one a rebuild from scratch of the final route gives. A frame that only
// extends a long route remakes no more than the rail's last few copies.
TEST_F(SplineDrawerTest, EachFrameRebuildsTheRailOnceAsAFullRebuildWould) {
  struct Frame {
    std::vector<Vec3> points;   // appended in this frame, each followed by UpdateSpline
    bool resetFirst = false;    // the route goes back to the start platform first
    bool restartFirst = false;  // the route is cleared and started again first
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    bool tailOnly = false;  // every frame that appends keeps all but the last copies
  };
  auto straight = [](int count, float spacing) {
    std::vector<Frame> frames;
    for (int i = 1; i <= count; ++i) frames.push_back({{{0, 0.3f, 6.0f + spacing * i}}});
    return frames;
  };
  auto zigzag = [](int perFrame) {
    std::vector<Frame> frames;
    for (int i = 0; i < 24; ++i) {
      if (i % perFrame == 0) frames.emplace_back();
      frames.back().points.push_back({(i % 2 == 0 ? 2.5f : -2.5f), 0.3f, 8.0f + 2.0f * i});
    }
    return frames;
  };
  // A long winding route, two points a frame.
  auto winding = [] {
    std::vector<Frame> frames;
    for (int i = 0; i < 120; ++i) {
      if (i % 2 == 0) frames.emplace_back();
      const float t = static_cast<float>(i);
      frames.back().points.push_back({20.0f * std::sin(t * 0.15f), 0.3f, 8.0f + 3.0f * t});
    }
    return frames;
  };
  std::vector<Frame> undone = zigzag(3);
  undone[4].resetFirst = true;
  std::vector<Frame> restarted = straight(12, 9);
  restarted[6].restartFirst = true;
  const Case cases[] = {
      {"straight, one point a frame", straight(12, 9)},
      {"tight turns, one point a frame", zigzag(1)},
      {"tight turns, four points a frame", zigzag(4)},
      {"all points in one frame", zigzag(24)},
      {"undone midway and drawn again", undone},
      {"cleared midway and started again", restarted},
      {"a long straight route", straight(80, 4), true},
      {"a long winding route", winding(), true},
  };
  for (const Case& c : cases) {
    Restart(start_, kOffset, 0, 1000, 1);
    engine_.runFrame();
    const std::shared_ptr<engine::Mesh> mesh = meshFilter_->mesh();
    ASSERT_NE(mesh, nullptr) << c.name;
    const size_t perCopy = engine::Mesh::Builtin(engine_.resources(), "Box")->vertices().size();
    for (size_t f = 0; f < c.frames.size(); ++f) {
      if (c.frames[f].resetFirst) drawer_->ResetSpline();
      if (c.frames[f].restartFirst) Restart(start_, kOffset, 0, 1000, 1);
      for (const Vec3& p : c.frames[f].points) {
        ASSERT_TRUE(drawer_->AddPointIfNotTooClose(p)) << c.name;
        drawer_->UpdateSpline();
      }
      const uint64_t before = mesh->version();
      const int copiesBefore = splineMesh_->GetChannel(0).count;
      engine_.runFrame();
      ASSERT_EQ(meshFilter_->mesh(), mesh) << c.name;
      EXPECT_EQ(mesh->version(), before + 1) << c.name << ", frame " << f;
      // The spline, updated from the route's changed end only, has the whole route.
      const std::vector<engine::spline::SplinePoint>& given = spline_->GetPoints();
      ASSERT_EQ(given.size(), drawer_->LinePoints().size()) << c.name << ", frame " << f;
      for (size_t i = 0; i < given.size(); ++i)
        ASSERT_EQ(given[i], engine::spline::SplinePoint(drawer_->LinePoints()[i]))
            << c.name << ", frame " << f << ", point " << i;
      size_t firstVertex = 0, firstIndex = 0;
      // The stretched tail, the copy joining it and the two the changed points reach back.
      const int keptAtLeast = copiesBefore - engine::spline::SplineMesh::kStretchedTail - 2;
      if (c.tailOnly && keptAtLeast > 0) {
        ASSERT_TRUE(mesh->changedSince(before, firstVertex, firstIndex)) << c.name;
        EXPECT_GE(firstVertex, static_cast<size_t>(keptAtLeast) * perCopy)
            << c.name << ", frame " << f << " remade more than the rail's end";
      }
    }
    if (c.tailOnly) {
      EXPECT_GT(splineMesh_->GetChannel(0).count, 10) << c.name;
    }
    const engine::MeshData drawn = mesh->data();
    ASSERT_FALSE(drawn.indices.empty()) << c.name;
    drawer_->Clear();  // the mesh is someone else's now: nothing of it is kept
    drawer_->UpdateMeshCount();
    splineMesh_->RebuildImmediate();
    const engine::MeshData& full = meshFilter_->mesh()->data();
    EXPECT_TRUE(drawn.positions == full.positions) << c.name;
    EXPECT_TRUE(drawn.normals == full.normals) << c.name;
    EXPECT_TRUE(drawn.colors == full.colors) << c.name;
    EXPECT_TRUE(drawn.indices == full.indices) << c.name;
  }
}

TEST_F(SplineDrawerTest, ClearForgetsTheRouteAndEmptiesTheMeshButNotTheSpline) {
  Restart(nearStart_, kOffset, 2, 40, 12);
  drawer_->AddPointIfNotTooClose({0, 0.3f, 110});
  drawer_->UpdateSpline();
  engine_.runFrame();
  ASSERT_GT(meshFilter_->mesh()->triangleCount(), 0u);
  drawer_->Complete(true);
  drawer_->Clear();
  EXPECT_TRUE(drawer_->LinePoints().empty());
  EXPECT_FALSE(drawer_->Complete());
  ExpectNear(drawer_->DestPosition(), {0, 0, 0});
  ExpectNear(drawer_->DestPoints().second, {0, 0, 0});
  EXPECT_EQ(meshFilter_->mesh()->triangleCount(), 0u);
  EXPECT_EQ(drawer_->Count(), 3) << "the spline keeps its points until the next update";
}

TEST_F(SplineDrawerTest, APendingRebuildEndsWithTheDrawer) {
  Restart(start_, kOffset, 0, 1000, 1);
  drawer_->AddPointIfNotTooClose({0, 0.3f, 60});
  splineMesh_->GetChannel(0).count = 7;
  drawer_->UpdateSpline();
  GameObject::DestroyImmediate(drawerObject_);
  engine_.runFrames(2);
  EXPECT_EQ(splineMesh_->GetChannel(0).count, 7);
}

TEST_F(SplineDrawerTest, ADrawingStepThatAppendsNothingAllocatesNothing) {
  drawer_->SetStation(start_, dest_);
  Hold();
  DrawAt(0, 12);
  DrawAt(0, 12.5f);  // warm-up of every path the step takes
  engine::test::AllocationCounter counter;
  for (int i = 0; i < 20; ++i) DrawAt(0, 12.5f);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_EQ(drawer_->LinePoints().size(), 3u);
}

TEST_F(SplineDrawerTest, TheDragStreamsFollowThePointer) {
  std::vector<std::string> events;
  auto record = [&events](const char* kind) {
    return [&events, kind](const Vec2& p) {
      events.push_back(std::string(kind) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                       std::to_string(static_cast<int>(p.y)));
    };
  };
  drawer_->BeginDrag().Subscribe(record("begin"));
  drawer_->Drag().Subscribe(record("drag"));
  drawer_->EndDrag().Subscribe(record("end"));
  auto& pointer = engine_.input().scripted();
  pointer.pressAt({10, 20});
  engine_.runFrame();
  pointer.moveTo({15, 25});
  engine_.runFrames(2);  // held still on the second frame: no drag
  pointer.release();
  engine_.runFrame();
  EXPECT_EQ(events, (std::vector<std::string>{"begin 10,20", "drag 15,25", "end 15,25"}));

  // With an event trigger, only a press on its collider begins a drag.
  GameObject& trigger = Box("Trigger", {50, 1, 50}, {10, 2, 10}, 0, "Untagged");
  drawer_->SetEventTrigger(trigger.getComponent<engine::BoxCollider>());
  engine_.runFrame();
  events.clear();
  camera_.AimAt(0, 12);
  pointer.tap({1, 1});
  engine_.runFrame();
  EXPECT_TRUE(events.empty());
  camera_.AimAt(50, 50);
  pointer.tap({2, 2});
  engine_.runFrame();
  EXPECT_EQ(events, (std::vector<std::string>{"begin 2,2", "end 2,2"}));
}

}  // namespace
