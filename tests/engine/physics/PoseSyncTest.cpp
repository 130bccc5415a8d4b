// Colliders follow their transforms between steps: a ray cast sees every move made since the
// last cast or step (own, an ancestor's, re-parenting), and a collider whose scale changes
// keeps its shape object, sized as a new one would be, with hits and contacts at the new size.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/BulletMath.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::physics::test {
namespace {

class PoseSyncTest : public PhysicsFixture {
 protected:
  // Distance to the first hit of a ray from `origin` along +z, or -1 for none.
  float castZ(const Vec3& origin = {0, 0, 0}) {
    RaycastHit hit;
    return Physics::Raycast(engine_.context(), Ray{origin, {0, 0, 1}}, hit, 100, -1) ? hit.distance
                                                                                      : -1;
  }
  const btCollisionShape* shapeOf(GameObject& go) {
    return engine_.context().physics().shapeOf(go.getComponent<Collider>()->physicsId());
  }
};

TEST_F(PoseSyncTest, RayCastsSeeEveryMoveSinceTheLastCastOrStep) {
  GameObject& rig = GameObject::Create(engine_.context(), "Rig");
  GameObject& other = GameObject::Create(engine_.context(), "Other");
  other.transform().setPosition({0, 0, -20});
  GameObject& wall = box("Wall", {0, 0, 5}, {4, 4, 1}, false, Body::None);
  wall.transform().setParent(&rig.transform());
  Transform& w = wall.transform();
  Transform& r = rig.transform();

  struct Move {
    const char* what;
    std::function<void()> apply;
    bool step;       // a fixed step between the move and the cast
    float distance;  // -1: a miss
  };
  const Move moves[] = {
      {"as built", [] {}, false, 4.5f},
      {"own local position", [&] { w.setLocalPosition({0, 0, 7}); }, false, 6.5f},
      {"own position away", [&] { w.setPosition({10, 0, 7}); }, false, -1},
      {"own position back", [&] { w.setPosition({0, 0, 7}); }, false, 6.5f},
      {"nothing, after a step", [] {}, true, 6.5f},
      {"parent position", [&] { r.setPosition({0, 0, 2}); }, false, 8.5f},
      {"parent turned aside", [&] { r.setLocalEulerAngles({0, 90, 0}); }, false, -1},
      {"parent turned back", [&] { r.setRotation(Quat(1, 0, 0, 0)); }, true, 8.5f},
      {"own scale", [&] { w.setLocalScale({1, 1, 3}); }, false, 7.5f},
      {"parent scale", [&] { r.setLocalScale({1, 1, 0.5f}); }, false, 4.75f},
      {"re-parented, keeping local values",
       [&] { w.setParent(&other.transform(), false); }, false, -1},
      {"new parent moved", [&] { other.transform().setPosition({0, 0, 0}); }, false, 5.5f},
      {"re-parented to the root where it is", [&] { w.setParent(nullptr); }, true, 5.5f},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.apply();
    if (m.step) steps(1);
    const float distance = castZ();
    if (m.distance < 0) {
      EXPECT_LT(distance, 0) << "a miss";
    } else {
      EXPECT_NEAR(distance, m.distance, 1e-3);
    }
  }
}

// What the placing relies on: a transform's stamp grows with every change that can move it,
// its own or an ancestor's, including re-parenting under a chain with fewer edits.
TEST_F(PoseSyncTest, ATransformStampGrowsWithEveryChangeOnItOrAbove) {
  GameObject& busy = GameObject::Create(engine_.context(), "Busy");
  GameObject& fresh = GameObject::Create(engine_.context(), "Fresh");
  GameObject& mid = GameObject::Create("Mid", busy.transform());
  GameObject& leaf = GameObject::Create("Leaf", mid.transform());
  for (int i = 0; i < 50; ++i) busy.transform().setLocalPosition({static_cast<float>(i), 0, 0});
  Transform& b = busy.transform();
  Transform& m = mid.transform();
  Transform& l = leaf.transform();
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"own local position", [&] { l.setLocalPosition({1, 0, 0}); }},
      {"own local rotation", [&] { l.setLocalRotation(Quat(0, 1, 0, 0)); }},
      {"own local euler angles", [&] { l.setLocalEulerAngles({0, 30, 0}); }},
      {"own local scale", [&] { l.setLocalScale({2, 2, 2}); }},
      {"own world position", [&] { l.setPosition({3, 0, 0}); }},
      {"own world rotation", [&] { l.setRotation(Quat(1, 0, 0, 0)); }},
      {"grandparent position", [&] { b.setPosition({0, 5, 0}); }},
      {"parent scale", [&] { m.setLocalScale({1, 3, 1}); }},
      {"parent moved under a chain with fewer edits", [&] { m.setParent(&fresh.transform()); }},
      {"re-parented to the root", [&] { l.setParent(nullptr, false); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const uint64_t before = l.poseStamp();
    c.apply();
    EXPECT_GT(l.poseStamp(), before);
  }
}

// The whole size of these shapes: its class, implicit dimensions, margin and local scaling.
struct ShapeSize {
  int type;
  Vec3 dimensions;
  float margin;
  Vec3 scaling;
  bool operator==(const ShapeSize&) const = default;
};
ShapeSize SizeOf(const btCollisionShape* shape) {
  const auto& s = *dynamic_cast<const btConvexInternalShape*>(shape);
  Vec3 dimensions = ToVec(s.getImplicitShapeDimensions());
  // A sphere keeps only its radius there; the other two are never set.
  if (s.getShapeType() == SPHERE_SHAPE_PROXYTYPE) dimensions.y = dimensions.z = 0;
  return {s.getShapeType(), dimensions, s.getMargin(), ToVec(s.getLocalScaling())};
}

TEST_F(PoseSyncTest, AScalingColliderKeepsItsShapeAndItsHitsAndContactsFollowTheScale) {
  // Each is 1 across at scale 1 in x and z (the capsule stands along y), so a uniform scale s
  // puts its near face at z -s/2 and its side at x s/2.
  struct Kind {
    const char* name;
    std::function<Collider&(GameObject&)> add;
    std::function<void(Collider&)> rebuild;  // same settings again: a new shape
  };
  const Kind kinds[] = {
      {"box", [](GameObject& go) -> Collider& { return go.addComponent<BoxCollider>(); },
       [](Collider& c) {
         auto& b = static_cast<BoxCollider&>(c);
         b.setSize(b.size());
       }},
      {"sphere",
       [](GameObject& go) -> Collider& {
         return go.addComponent<SphereCollider>();
       },
       [](Collider& c) {
         auto& s = static_cast<SphereCollider&>(c);
         s.setRadius(s.radius());
       }},
      {"capsule",
       [](GameObject& go) -> Collider& {
         return go.addComponent<CapsuleCollider>();
       },
       [](Collider& c) {
         auto& s = static_cast<CapsuleCollider&>(c);
         s.setHeight(s.height());
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    log_.clear();
    GameObject& zone = GameObject::Create(engine_.context(), "Zone");
    Collider& collider = kind.add(zone);
    collider.setIsTrigger(true);
    // A body beside the zone's side, reached once the zone is 5 across.
    GameObject& car = sphere("Car", {3, 0, 0}, 0.5f, Body::Kinematic);
    listen(zone);
    steps(1);
    const btCollisionShape* shape = shapeOf(zone);
    ASSERT_NE(shape, nullptr);

    struct Scale {
      float s;
      bool enters;  // a new begin in this step
    };
    const Scale scales[] = {{1, false}, {2, false}, {4, false}, {5.5f, true}, {7, false},
                            {2, false}, {5.5f, true}, {5.5f, false}};
    for (const Scale& sc : scales) {
      SCOPED_TRACE(testing::Message() << "scale " << sc.s);
      zone.transform().setLocalScale(Vec3(sc.s));
      // Rounded shapes are cast against to within a few thousandths.
      EXPECT_NEAR(castZ({0, 0, -10}), 10 - sc.s / 2, 1e-2) << "cast before any step";
      log_.clear();
      steps(1);
      EXPECT_EQ(shapeOf(zone), shape) << "the shape object is kept";
      EXPECT_EQ(!log_.empty(), sc.enters) << "contacts follow the size";
    }

    // Non-uniform: a sphere takes its largest axis, a capsule's radius its larger cross axis.
    zone.transform().setLocalScale({0.3f, 2.5f, 1.7f});
    steps(1);
    ASSERT_EQ(shapeOf(zone), shape);
    const ShapeSize inPlace = SizeOf(shape);
    kind.rebuild(collider);
    ASSERT_NE(shapeOf(zone), nullptr);
    EXPECT_TRUE(inPlace == SizeOf(shapeOf(zone))) << "sized as a new shape would be";

    GameObject::DestroyImmediate(&zone);
    GameObject::DestroyImmediate(&car);
    steps(1);
  }
}

TEST_F(PoseSyncTest, AThinBoxScaledInPlaceKeepsTheMarginANewOneWouldHave) {
  // The margin comes from inside the box and shrinks with its thinnest side.
  GameObject& plate = box("Plate", {0, 0, 0}, {4, 4, 0.05f}, true, Body::None);
  steps(1);
  const btCollisionShape* shape = shapeOf(plate);
  const Vec3 scales[] = {{1, 1, 0.2f}, {1, 1, 4}, {3, 0.5f, 1}, {1, 1, 1}};
  for (const Vec3& s : scales) {
    SCOPED_TRACE(testing::Message() << "scale " << s.x << " " << s.y << " " << s.z);
    plate.transform().setLocalScale(s);
    steps(1);
    ASSERT_EQ(shapeOf(plate), shape);
    const ShapeSize inPlace = SizeOf(shape);
    const btScalar thinnest = dynamic_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()[2];
    EXPECT_LE(inPlace.margin, thinnest * 0.5f + 1e-6f) << "no thicker than half the thinnest side";
    auto& c = *plate.getComponent<BoxCollider>();
    c.setSize(c.size());  // a new shape of the same settings
    EXPECT_TRUE(inPlace == SizeOf(shapeOf(plate))) << "sized as a new shape would be";
    shape = shapeOf(plate);
  }
}

TEST_F(PoseSyncTest, ManyOverlapsBeginningInOneStepAreEachReportedOnce) {
  // A row of kinematic cars driven at once into a row of triggers, each car overlapping its
  // own trigger and both neighbours'.
  constexpr int kCount = 24;
  std::vector<GameObject*> cars;
  for (int i = 0; i < kCount; ++i) {
    const float x = static_cast<float>(i) * 1.5f;
    listen(box("T" + std::to_string(i), {x, 0, 0}, {1.5f, 1, 1}, true, Body::None));
    cars.push_back(&box("C" + std::to_string(i), {x, 10, 0}, {2.4f, 1, 1}, false, Body::Kinematic));
  }
  steps(1);
  ASSERT_TRUE(log_.empty());
  for (int i = 0; i < kCount; ++i)
    cars[static_cast<size_t>(i)]->transform().setPosition({static_cast<float>(i) * 1.5f, 0, 0});
  steps(1);

  std::vector<std::string> expected;
  for (int i = 0; i < kCount; ++i)
    for (int j = i - 1; j <= i + 1; ++j)
      if (j >= 0 && j < kCount)
        expected.push_back("T" + std::to_string(i) + " sees C" + std::to_string(j));
  std::vector<std::string> seen;
  for (const std::string& line : log_)
    if (line.find(" sees ") != std::string::npos) seen.push_back(line);
  std::vector<std::string> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected) << "every overlap once";
  EXPECT_EQ(engine_.context().physics().overlapCount(), expected.size());

  log_.clear();
  steps(3);
  EXPECT_TRUE(log_.empty()) << "staying is not a new begin";
}

}  // namespace
}  // namespace engine::physics::test
