#include "game/Car.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"
#include "tests/game/support/StationTestWorld.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::spline::SplineDirection;
using engine::spline::SplineFollower;
using Game::Car;

// A straight road across the stage, one car on it (the shipped prefab plus the follower and
// the Car a stage scene adds) and an intruder with a kinematic body and a trigger.
std::string CarScene(const std::string& carFields, const std::string& intruderTag,
                     const std::string& extraCarComponents = "") {
  return R"({"objects": [
    {"name": "Road", "id": "road", "components": [
      {"type": "SplineComputer", "points": [[-200, 0, 0], [0, 0, 0], [200, 0, 0]]}]},
    {"prefab": "Car", "id": "car", "name": "Car", "components": [)" +
         extraCarComponents + R"(
      {"type": "SplineFollower", "spline": "road", "followSpeed": 1, "motionOffset": [2, 1]},
      {"type": "Car", "_splineFollower": "car")" +
         carFields + R"(}]},
    {"name": "Intruder", "tag": ")" +
         intruderTag + R"(", "position": [0, 0, 60], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "isTrigger": true, "center": [0, 1.5, 0], "size": [4, 3, 8]}]}]})";
}

class CarTest : public stationtest::StationTestWorld {
 protected:
  void Load(const std::string& carFields, const std::string& intruderTag = "Train",
            const std::string& extraCarComponents = "") {
    scene_ = &LoadScene("Road", CarScene(carFields, intruderTag, extraCarComponents));
    car_ = &FindComponent<Car>(*scene_, "Car");
    intruder_ = &Find(*scene_, "Intruder");
  }
  // Keeps the intruder overlapping the back half of the moving car, frame after frame, until
  // the car has a rigid body (the contact) or `frames` have passed. True on contact.
  bool DriveIntoCar(int frames) {
    for (int i = 0; i < frames; ++i) {
      intruder_->transform().setPosition(car_->transform().position() + Vec3(0, 0, -5));
      engine_.runFrame();
      if (car_->gameObject().getComponent<engine::Rigidbody>()) return true;
    }
    return false;
  }

  engine::Scene* scene_ = nullptr;
  Car* car_ = nullptr;
  GameObject* intruder_ = nullptr;
};

TEST_F(CarTest, SettingsAreCopiedIntoTheFollowerWhenLoaded) {
  struct Case {
    std::string fields;
    float speed;
    SplineDirection direction;
    Vec2 offset;
  };
  const Case cases[] = {
      {"", 30, SplineDirection::Forward, {0, 0}},
      {R"(, "_speed": 12, "_direction": "Backward", "_lane": "Center")",
       12,
       SplineDirection::Backward,
       {0, 0}},
      {R"(, "_lane": "Left")", 30, SplineDirection::Forward, {-5, 0}},
      {R"(, "_lane": "Right", "_speed": 45)", 45, SplineDirection::Forward, {2, 1}},  // as authored
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    scene_ = &LoadScene("Road" + std::to_string(n++), CarScene(c.fields, "Untagged"));
    const SplineFollower& follower = FindComponent<SplineFollower>(*scene_, "Car");
    EXPECT_FLOAT_EQ(follower.followSpeed(), c.speed);
    EXPECT_EQ(follower.direction(), c.direction);
    EXPECT_EQ(follower.motionOffset(), c.offset);
  }
}

TEST_F(CarTest, StartAndStopMoveSwitchTheFollower) {
  Load("");
  SplineFollower& follower = *car_->Follower();
  car_->StopMove();
  EXPECT_FALSE(follower.follow());
  car_->StartMove();
  EXPECT_TRUE(follower.follow());
}

TEST_F(CarTest, ColliderTagsOtherThanTrainChangeNothing) {
  for (const char* tag : {"People", "Goal", "SplineDrawer", "Untagged"}) {
    SCOPED_TRACE(tag);
    Load("", tag);
    const Vec3 start = car_->transform().position();
    EXPECT_FALSE(DriveIntoCar(20));
    ASSERT_NE(car_->Follower(), nullptr);
    EXPECT_TRUE(car_->Follower()->follow());
    EXPECT_TRUE(car_->gameObject().getComponent<engine::Collider>()->isTrigger());
    EXPECT_NE(car_->transform().position(), start) << "still driving";
    engine_.scenes().unloadScene("Road");
  }
}

TEST_F(CarTest, ATrainContactStopsTheCarAtOnceAndBlowsItAwayOneFrameLater) {
  Load(R"(, "_speed": 12)");
  ASSERT_TRUE(DriveIntoCar(30));
  // The contact frame: no follower, a solid collider, a fresh body, no impulse yet.
  EXPECT_EQ(car_->gameObject().getComponent<SplineFollower>(), nullptr);
  EXPECT_EQ(car_->Follower(), nullptr);
  EXPECT_FALSE(car_->gameObject().getComponent<engine::Collider>()->isTrigger());
  engine::Rigidbody& body = *car_->gameObject().getComponent<engine::Rigidbody>();
  EXPECT_FLOAT_EQ(body.angularDrag(), 0.1f);
  EXPECT_FALSE(body.isKinematic());
  EXPECT_LT(glm::length(body.velocity()), 1.0f) << "nothing but gravity so far";

  engine_.runFrame();
  // Thrown away from the train car behind it, and upwards (the centre sits 30 below).
  EXPECT_GT(body.velocity().y, 5.0f);
  EXPECT_GT(body.velocity().z, 0.0f);
  EXPECT_EQ(car_->gameObject().getComponents<engine::Rigidbody>().size(), 1u);
}

TEST_F(CarTest, AnExistingRigidBodyIsUsedRatherThanASecond) {
  Load("", "Train", R"({"type": "Rigidbody", "isKinematic": true, "angularDrag": 3},)");
  for (int i = 0; i < 30 && car_->Follower(); ++i) {
    intruder_->transform().setPosition(car_->transform().position() + Vec3(0, 0, -5));
    engine_.runFrame();
  }
  ASSERT_EQ(car_->Follower(), nullptr) << "no contact";
  engine_.runFrame();
  const auto bodies = car_->gameObject().getComponents<engine::Rigidbody>();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_FLOAT_EQ(bodies[0]->angularDrag(), 0.1f);
}

TEST_F(CarTest, AnExplosionOutlivingItsCarEndsQuietly) {
  // The car's own explosion goes with the car; one held by a caller finishes without it.
  Load("");
  ASSERT_TRUE(DriveIntoCar(30));
  engine::task::Task<> held = car_->ProcessExplodeAsync({0, 0, 0});
  GameObject::DestroyImmediate(&car_->gameObject());
  engine_.runFrames(2);
  EXPECT_TRUE(held.IsDone());
  EXPECT_NO_THROW(held.Result());
}

}  // namespace
