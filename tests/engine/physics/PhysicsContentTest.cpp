// Physics components as content: every field is read, and faults name the object and the
// field.
#include <gtest/gtest.h>

#include "engine/assembly/ContentTypes.h"
#include "engine/content/ContentError.h"
#include "engine/content/Registry.h"
#include "engine/content/SceneReader.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::physics::test {
namespace {

// Feeds JSON component lists through the scene reader into a live engine, then compares the
// resulting colliders and bodies, or the error thrown, with what the JSON asked for. Registration
// runs in the constructor, after the base fixture has made the scene that receives the objects, so
// type names are known before the first build. Each list is wrapped in an object named Thing,
// which is why the error checks can expect one file name and one object path. Builds within a test
// share one engine, so what one leaves behind stays visible to later checks.
class PhysicsContentTest : public PhysicsFixture {
 protected:
  PhysicsContentTest() { RegisterEngineContentTypes(); }
  GameObject& build(const std::string& components) {
    // The argument is spliced in between the array brackets, so it may hold one component or
    // several separated by commas, without brackets of its own.
    const content::Json object =
        content::Json::parse(R"({"name": "Thing", "components": [)" + components + "]}");
    return content::SceneReader::BuildTree(object, "Thing.json", nullptr,
                                           engine_.scenes().activeScene());
  }
};

TEST_F(PhysicsContentTest, EveryFieldIsRead) {
  GameObject& go = build(R"(
    {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 3, 4], "isTrigger": true},
    {"type": "SphereCollider", "center": [1, 0, 0], "radius": 0.25},
    {"type": "CapsuleCollider", "center": [0, 0, 2], "radius": 0.3, "height": 4, "direction": 2},
    {"type": "Rigidbody", "mass": 2.5, "drag": 0.5, "angularDrag": 1, "useGravity": false,
     "isKinematic": true, "constraints": ["FreezePositionX", "FreezeRotation"]})");
  const BoxCollider& box = *go.getComponent<BoxCollider>();
  EXPECT_EQ(box.center(), Vec3(0, 1, 0));
  EXPECT_EQ(box.size(), Vec3(2, 3, 4));
  EXPECT_TRUE(box.isTrigger());
  const SphereCollider& sphere = *go.getComponent<SphereCollider>();
  EXPECT_EQ(sphere.center(), Vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(sphere.radius(), 0.25f);
  // The sphere's JSON leaves isTrigger out, so this checks the default rather than a value that
  // was read.
  EXPECT_FALSE(sphere.isTrigger());
  const CapsuleCollider& capsule = *go.getComponent<CapsuleCollider>();
  EXPECT_EQ(capsule.center(), Vec3(0, 0, 2));
  EXPECT_FLOAT_EQ(capsule.radius(), 0.3f);
  EXPECT_FLOAT_EQ(capsule.height(), 4);
  EXPECT_EQ(capsule.direction(), 2);
  const Rigidbody& rb = *go.getComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb.mass(), 2.5f);
  EXPECT_FLOAT_EQ(rb.drag(), 0.5f);
  EXPECT_FLOAT_EQ(rb.angularDrag(), 1);
  EXPECT_FALSE(rb.useGravity());
  EXPECT_TRUE(rb.isKinematic());
  // The names in the JSON array end up or-ed into one mask.
  EXPECT_EQ(rb.constraints(), uint32_t{FreezePositionX | FreezeRotation});
  EXPECT_EQ(rb.primaryCollider(), &box) << "the first collider to join drives the body";
  EXPECT_EQ(capsule.attachedRigidbody(), &rb);

  // Defaults, and the capsule along z reaching 2 units each way from its centre.
  GameObject& plain = build(R"({"type": "Rigidbody", "constraints": "FreezeAll"},
                              {"type": "CapsuleCollider"})");
  // Here constraints came as a single string instead of an array; both forms must be accepted.
  const Rigidbody& defaults = *plain.getComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(defaults.mass(), 1);
  EXPECT_FLOAT_EQ(defaults.drag(), 0);
  EXPECT_FLOAT_EQ(defaults.angularDrag(), 0.05f);
  EXPECT_TRUE(defaults.useGravity());
  EXPECT_FALSE(defaults.isKinematic());
  EXPECT_EQ(defaults.constraints(), uint32_t{FreezeAll});
  EXPECT_EQ(plain.getComponent<CapsuleCollider>()->direction(), 1);
  // Centre z 2 plus half of height 4 gives 4. Had direction been ignored and the capsule stood
  // along y, only its radius would count and the answer would be 2.3.
  EXPECT_NEAR(capsule.ClosestPoint({0, 0, 10}).z, 4, 1e-5);
}

TEST_F(PhysicsContentTest, BadFieldsAreErrorsNamingTheField) {
  struct Case {
    const char* component;
    const char* field;
  };
  // A fault inside an array is named with its zero-based index: FreezeAll at 0 is valid, so the
  // error points at [1]. A number is not taken for a boolean, and a field the component does not
  // know is an error too.
  const Case cases[] = {
      {R"({"type": "BoxCollider", "size": [1, -1, 1]})", "BoxCollider.size"},
      {R"({"type": "BoxCollider", "center": [0, 0]})", "BoxCollider.center"},
      {R"({"type": "SphereCollider", "radius": "big"})", "SphereCollider.radius"},
      {R"({"type": "CapsuleCollider", "direction": 3})", "CapsuleCollider.direction"},
      {R"({"type": "CapsuleCollider", "height": -2})", "CapsuleCollider.height"},
      {R"({"type": "Rigidbody", "mass": 0})", "Rigidbody.mass"},
      {R"({"type": "Rigidbody", "drag": -1})", "Rigidbody.drag"},
      {R"({"type": "Rigidbody", "constraints": ["FreezeAll", "FreezeSideways"]})",
       "Rigidbody.constraints[1]"},
      {R"({"type": "Rigidbody", "isKinematic": 1})", "Rigidbody.isKinematic"},
      {R"({"type": "Rigidbody", "bounciness": 1})", "Rigidbody.bounciness"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    try {
      build(c.component);
      // This failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const content::ContentError& e) {
      EXPECT_EQ(e.file(), "Thing.json");
      EXPECT_EQ(e.objectPath(), "Thing");
      EXPECT_EQ(e.field(), c.field);
    }
  }
  EXPECT_EQ(engine_.physics().colliderCount(), 0u) << "nothing half-built stays in the world";
}

}  // namespace
}  // namespace engine::physics::test
