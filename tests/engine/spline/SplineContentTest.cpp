// Spline components as content: every field is read, references resolve (or fall back to
// the object's own spline), and faults name the file, the object and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/ContentError.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/render/MeshFilter.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMesh.h"
#include "engine/spline/SplinePositioner.h"
#include "tests/engine/spline/SplineTestSupport.h"
#include "tests/support/ContentFolderTest.h"

namespace engine::spline::test {
namespace {

// Adds nothing to the base fixture but a suite name; write() and engine_ used below come from
// ContentFolderTest.
class SplineContentTest : public engine::test::ContentFolderTest {};

// Loads one scene with a road, a car and a bus, checks the values held right after loading, then
// runs a frame and checks what the components made of them. Objects are fetched by their index in
// rootObjects(), so their order in the JSON matters: 0 is RoadA, 1 is Car and 2 is Bus.
TEST_F(SplineContentTest, ComponentsReadTheirFieldsAndReferences) {
  // The road stands at x = 100 so that local and world coordinates cannot be mistaken for one
  // another. Its points mix the bare [x, y, z] form with the object form, since both have to be
  // accepted in one list.
  write("scenes/Roads.json", R"({"objects": [
    {"name": "RoadA", "id": "RoadA", "position": [100, 0, 0], "components": [
      {"type": "SplineComputer", "splineType": "Linear", "sampleRate": 4, "space": "Local",
       "closed": true, "points": [[0, 0, 0], [20, 0, 0],
         {"position": [20, 0, 20], "normal": [0, 0, 1], "size": 2, "color": "#FF0000",
          "type": "Broken"}]},
      {"type": "MeshFilter"},
      {"type": "SplineMesh", "channels": [{"mesh": "Box", "count": 3, "scale": [2, 1, 1],
       "offset": [0, 0.5, 0]}]}]},
    {"name": "Car", "components": [{"type": "SplinePositioner", "spline": "RoadA",
       "mode": "Percent", "position": 0.5, "applyRotation": false}]},
    {"name": "Bus", "components": [
      {"type": "SplineFollower", "spline": "RoadA", "followSpeed": 4, "direction": "Backward",
       "follow": false, "wrapMode": "PingPong", "startPosition": 0.25, "motionOffset": [-5, 0],
       "updateMethod": "FixedUpdate"}]}
  ]})");
  Scene& scene = engine_.scenes().loadScene("Roads");
  auto object = [&](size_t i) -> GameObject& { return *scene.rootObjects().at(i); };

  SplineComputer* road = object(0).getComponent<SplineComputer>();
  // Stops the test here on a missing component, because the lines below dereference road.
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->type(), SplineType::Linear);
  EXPECT_EQ(road->sampleRate(), 4);
  EXPECT_EQ(road->space(), SplineSpace::Local);
  EXPECT_TRUE(road->isClosed());
  ASSERT_EQ(road->pointCount(), 3);
  const SplinePoint& third = road->GetPoints()[2];
  // The point is authored at x = 20 in Local space and GetPoints gives it in world space, so the
  // object's own x of 100 is added: 20 + 100 = 120.
  EXPECT_VEC3_NEAR(third.position, {120, 0, 20});
  // handles default to the point
  EXPECT_VEC3_NEAR(third.tangent, third.position);
  EXPECT_EQ(third.type, SplinePointType::Broken);
  EXPECT_FLOAT_EQ(third.size, 2);
  // Six hex digits carry no alpha, and the colour must then come out opaque, with alpha 1.
  EXPECT_EQ(third.color, (Color{1, 0, 0, 1}));
  EXPECT_VEC3_NEAR(third.normal, {0, 0, 1});
  // Being closed and linear, the route has two legs of 20 and a straight closing leg from (20, 0,
  // 20) back to the first point, 20 * sqrt(2) or about 28.28, which makes about 68.28.
  EXPECT_NEAR(road->CalculateLength(), 20 + 20 + 20 * std::sqrt(2.0), 1e-3);

  SplineFollower* follower = object(2).getComponent<SplineFollower>();
  EXPECT_EQ(follower->spline(), road);
  EXPECT_FLOAT_EQ(follower->followSpeed(), 4);
  EXPECT_EQ(follower->direction(), SplineDirection::Backward);
  EXPECT_FALSE(follower->follow());
  EXPECT_EQ(follower->wrapMode(), SplineFollower::WrapMode::PingPong);
  // startPosition has no getter in this check; it shows up as the current percent, read before a
  // frame has run.
  EXPECT_DOUBLE_EQ(follower->percent(), 0.25);
  EXPECT_EQ(follower->motionOffset(), Vec2(-5, 0));
  EXPECT_EQ(follower->updateMethod(), SplineFollower::UpdateMethod::FixedUpdate);

  GameObject& car = object(1);
  SplinePositioner* positioner = car.getComponent<SplinePositioner>();
  EXPECT_EQ(positioner->spline(), road);
  EXPECT_EQ(positioner->mode(), SplinePositioner::Mode::Percent);
  EXPECT_FALSE(positioner->applyRotation());
  // Both the car's placing and the rail mesh checks further down rely on this frame having run.
  engine_.runFrame();
  EXPECT_VEC3_NEAR(car.transform().position(), road->EvaluatePosition(0.5));

  SplineMesh* rail = object(0).getComponent<SplineMesh>();
  EXPECT_EQ(rail->spline(), road) << "no spline field: the object's own";
  ASSERT_EQ(rail->channelCount(), 1);
  // Compares mesh handles, not geometry, so the loader and this call must be given the same
  // built-in mesh for the name "Box".
  EXPECT_EQ(rail->GetChannel(0).mesh, Mesh::Builtin(engine_.resources(), "Box"));
  EXPECT_EQ(rail->GetChannel(0).count, 3);
  EXPECT_EQ(rail->GetChannel(0).scale, Vec3(2, 1, 1));
  EXPECT_EQ(rail->GetChannel(0).offset, Vec3(0, 0.5f, 0));
  EXPECT_EQ(rail->meshFilter(), object(0).getComponent<MeshFilter>());
  EXPECT_EQ(rail->meshFilter()->mesh()->triangleCount(),
            3 * Mesh::Builtin(engine_.resources(), "Box")->triangleCount())
      << "built in the first frame";
  // Output is in the road's own space, where the points were authored.
  EXPECT_GT(rail->meshFilter()->mesh()->boundsMax().x, 20);
  // Output left in world space would carry the road's offset and reach x = 120 or more. The limit
  // of 25 leaves room for the width of the segment beside the leg at x = 20.
  EXPECT_LT(rail->meshFilter()->mesh()->boundsMax().x, 25);
}

// Puts one faulty component at a time into an otherwise valid scene and checks the parts of the
// ContentError separately. Field paths start with the component type and use zero-based indices,
// so the stray 5 that is second in its list is reported as SplineComputer.points[1].
TEST_F(SplineContentTest, FaultsNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* component;
    const char* field;
    const char* problem;
  } cases[] = {
      {R"({"type": "SplineComputer", "splineType": "Hermite"})", "SplineComputer.splineType",
       "'Hermite' is not a SplineType"},
      {R"({"type": "SplineComputer", "sampleRate": 0})", "SplineComputer.sampleRate",
       "sample rate must be 1 or more"},
      {R"({"type": "SplineComputer", "points": [[0, 0]]})", "SplineComputer.points[0]", ""},
      {R"({"type": "SplineComputer", "points": [[0, 0, 0], 5]})", "SplineComputer.points[1]",
       "expected [x, y, z] or a point object"},
      {R"({"type": "SplineComputer", "points": [{"normal": [0, 1, 0]}]})",
       "SplineComputer.points[0].position", ""},
      {R"({"type": "SplineComputer", "points": [{"position": [0, 0, 0], "width": 2}]})",
       "SplineComputer.points[0].width", "unknown field"},
      {R"({"type": "SplineComputer", "type2": 1})", "SplineComputer.type2", "unknown field"},
      {R"({"type": "SplinePositioner", "spline": "Nowhere"})", "SplinePositioner.spline",
       "Nowhere"},
      {R"({"type": "SplinePositioner", "spline": "thing"})", "SplinePositioner.spline",
       "has no SplineComputer component"},
      {R"({"type": "SplinePositioner", "mode": "Time"})", "SplinePositioner.mode",
       "'Time' is not a SplinePositionerMode"},
      {R"({"type": "SplineFollower", "wrapMode": "Bounce"})", "SplineFollower.wrapMode",
       "'Bounce' is not a SplineWrapMode"},
      {R"({"type": "SplineFollower", "startPosition": 1.5})", "SplineFollower.startPosition",
       "within 0 and 1"},
      {R"({"type": "SplineMesh", "channels": [{"mesh": "Box", "count": -1}]})",
       "SplineMesh.channels[0].count", "count must be 0 or more"},
      {R"({"type": "SplineMesh", "channels": [{"mesh": "Box", "copyLength": -17}]})",
       "SplineMesh.channels[0].copyLength", "copy length must be 0 or more, found -17"},
      {R"({"type": "SplineMesh", "channels": [{"mesh": "Teapot"}]})", "SplineMesh.channels[0].mesh",
       "'Teapot'"},
      {R"({"type": "SplineMesh", "channels": [{"count": 2}]})", "SplineMesh.channels[0].mesh", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // The object's name and id differ in case on purpose of the checks: the reference case points
    // at "thing", the object itself, which has no SplineComputer, while errors must report the
    // name "Thing". The same file is overwritten for each case.
    write("scenes/Bad.json", std::string(R"({"objects": [{"name": "Thing", "id": "thing",
      "components": [)") + c.component +
                                 "]}]}");
    try {
      engine_.scenes().loadScene("Bad");
      // Reached only when loading did not throw. Without this line a fault that went unnoticed by
      // the loader would pass the test.
      ADD_FAILURE() << "loaded a broken scene";
    } catch (const content::ContentError& e) {
      // A substring match, so that the reported path may have the test folder in front of it.
      EXPECT_NE(e.file().find("scenes/Bad.json"), std::string::npos);
      EXPECT_EQ(e.objectPath(), "Thing");
      EXPECT_EQ(e.field(), c.field) << e.what();
      // Looks for the expected words inside the message, so a case quotes only the part that
      // matters, such as "within 0 and 1".
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine::spline::test
