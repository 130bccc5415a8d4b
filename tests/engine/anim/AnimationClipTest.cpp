// Clips: curve sampling, loading from content, the faults a clip file can have, and the
// passenger clips the game ships.
#include "engine/anim/AnimationClip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/AnimationPlayer.h"
#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/ContentFolderTest.h"

namespace engine::anim {
namespace {

// Checks animation clips at three levels: the arithmetic of sampling a curve, the reading of clips
// from JSON, and the passenger clips played on a rig. The first tests build clips in memory, with
// Curve1D putting a single number in x so that results can be worked out by hand. The content
// tests write files into a folder and load them through Resources, and one follows a clip through
// a scene into an AnimationPlayer. The last test loads the shipped clips, inspects their keys,
// then plays each frame by frame on a hand-built hierarchy.
AnimationCurve Curve1D(CurveInterpolation interpolation,
                       std::vector<std::pair<float, float>> keys) {
  AnimationCurve c;
  c.path = "Node";
  c.interpolation = interpolation;
  for (auto [t, x] : keys) c.keys.push_back({t, Vec3(x, 0, 0)});
  return c;
}

// The linear curve has two keys at time 2, so the samples at 2 and 9 pin the rule that the later
// key wins and is held after the end, while 1.99 still runs towards the earlier one. For the
// smooth curve at 0.5, the Hermite weights give 0.5 * 0 + 0.125 * 1 + 0.5 * 1 - 0.125 * 0 = 0.625.
// On the seam curve both tangents are 0, so halfway between the keys gives 0.5.
TEST(AnimationCurveTest, LinearAndSmoothSamplesMatchHandComputedValues) {
  const auto linear = AnimationClip::Create(
      "Lin", 3, false, {Curve1D(CurveInterpolation::Linear, {{0, 0}, {1, 1}, {2, 0}, {2, 5}})});
  // Catmull-Rom tangents: 1 at the first key, 0 at the peak, -1 at the last.
  const auto smooth = AnimationClip::Create(
      "Smo", 2, false, {Curve1D(CurveInterpolation::Smooth, {{0, 0}, {1, 1}, {2, 0}})});
  // A closed loop gets one tangent across the seam: 0 at both ends here.
  const auto seam = AnimationClip::Create(
      "Seam", 1, true, {Curve1D(CurveInterpolation::Smooth, {{0, 0}, {0.5f, 1}, {1, 0}})});
  // A smooth step holds each side: no bulge below 0 before it or above 10 after it.
  const auto step = AnimationClip::Create(
      "Step", 2, false, {Curve1D(CurveInterpolation::Smooth, {{0, 0}, {1, 0}, {1, 10}, {2, 10}})});
  struct Case {
    const AnimationClip* clip;
    float time, expected;
  } cases[] = {
      {linear.get(), -1, 0},        {linear.get(), 0.25f, 0.25f}, {linear.get(), 1.5f, 0.5f},
      {linear.get(), 1.99f, 0.01f}, {linear.get(), 2, 5},         {linear.get(), 9, 5},
      {smooth.get(), 0, 0},         {smooth.get(), 1, 1},         {smooth.get(), 0.5f, 0.625f},
      {smooth.get(), 1.5f, 0.625f}, {smooth.get(), 2, 0},         {seam.get(), 0.25f, 0.5f},
      {step.get(), 0.67f, 0},       {step.get(), 1.33f, 10},
  };
  // One cursor across all samples, in an order that jumps back and forth between segments.
  uint32_t cursor = 0;
  // The cursor is deliberately not reset between clips: a position that suits the four-key linear
  // curve is handed on to the three-key smooth one, and must not change the result there.
  for (const Case& c : cases) {
    const AnimationCurve& curve = c.clip->curves()[0];
    EXPECT_NEAR(curve.Evaluate(c.time, cursor).x, c.expected, 1e-5f)
        << c.clip->name() << " at " << c.time;
    // The overload without a cursor has to agree with the one above at every sample.
    EXPECT_NEAR(curve.Evaluate(c.time).x, c.expected, 1e-5f) << c.clip->name() << " at " << c.time;
  }
}

// With length 2, the loop takes 4.5 to 4.5 - 2 * 2 = 0.5 and -0.5 to -0.5 + 2 = 1.5, so negative
// times wrap forwards too. The other clip clamps to the range 0 to 2. Neither needs a curve,
// because the length is given outright.
TEST(AnimationCurveTest, LocalTimeWrapsLoopsAndClampsOthers) {
  const auto loop = AnimationClip::Create("L", 2, true, {});
  const auto once = AnimationClip::Create("O", 2, false, {});
  EXPECT_NEAR(loop->localTime(4.5f), 0.5f, 1e-5f);
  EXPECT_NEAR(loop->localTime(-0.5f), 1.5f, 1e-5f);
  EXPECT_FLOAT_EQ(once->localTime(4.5f), 2.0f);
  EXPECT_FLOAT_EQ(once->localTime(-1.0f), 0.0f);
}

class AnimationClipContentTest : public engine::test::ContentFolderTest {};

// Each faulty curve is placed after a valid one, so a correct message has to say curves[1]; a
// reader that reported the first curve or no index would be caught. The valid curve also serves as
// the first half of the duplicate case, which repeats the path Hips with the property position.
TEST_F(AnimationClipContentTest, FaultsNameTheFileAndTheCurve) {
  const std::string good = R"({"path": "Hips", "property": "position", "keys": [[0, 0, 1, 0]]})";
  struct Case {
    std::string curve;
    // Fragments that must all occur in the message, in whatever order; the file name is checked
    // apart from them.
    std::vector<std::string> expected;
  } cases[] = {
      {R"({"path": "Hips/ArmL", "property": "rotation", "keys": [[0, 0, 0, 0], [0.5, 1, 0, 0], [0.2, 0, 0, 0]]})",
       {"curves[1]", "Hips/ArmL", "not sorted"}},
      {R"({"path": "Hips/LegL", "property": "scale", "keys": []})",
       {"curves[1]", "Hips/LegL", "no keys"}},
      {R"({"path": "Hips/LegR", "property": "rotation", "keys": [[0, 1, 2]]})",
       {"curves[1].keys[0]", "4 numbers"}},
      {R"({"path": "Hips", "property": "colour", "keys": [[0, 1, 2, 3]]})",
       {"curves[1].property", "colour"}},
      {R"({"path": "Hips", "property": "rotation", "keys": [[0, 0, 0, 0]], "interpolation": "Cubic"})",
       {"curves[1].interpolation", "Cubic"}},
      {R"({"path": "Hips", "property": "position", "keys": [[0, 0, 0, 0]]})",
       {"curves[1]", "Hips", "twice"}},
      {R"({"property": "position", "keys": [[0, 0, 0, 0]]})", {"curves[1]", "path"}},
  };
  for (const Case& c : cases) {
    // The same file name is overwritten for each case, so each load has to read the disk again.
    // That rests on a failed load leaving nothing in the cache, which the check at the end of the
    // loop confirms.
    write("animations/Broken.json",
          R"({"type": "AnimationClip", "loop": true, "curves": [)" + good + ", " + c.curve + "]}");
    try {
      engine_.resources().Load<AnimationClip>("Broken");
      // Reached only when the load did not throw; an exception of another type is not caught here
      // and fails the test by itself.
      ADD_FAILURE() << "loaded: " << c.curve;
    } catch (const content::ContentError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Broken.json"), std::string::npos) << message;
      for (const std::string& part : c.expected)
        EXPECT_NE(message.find(part), std::string::npos)
            << "'" << part << "' missing in: " << message;
    }
    EXPECT_FALSE(engine_.resources().IsCached(typeid(AnimationClip), "Broken"));
  }
}

// The clip file gives neither a length nor a name: the length comes from the last key, 1.5, and
// the name from the file, Nod.
TEST_F(AnimationClipContentTest, LengthDefaultsToTheLastKeyAndAPlayerStartsItsAutomaticClip) {
  write("animations/Nod.json", R"({"type": "AnimationClip", "loop": true, "curves": [
    {"path": "Head", "property": "position", "interpolation": "Smooth",
     "keys": [[0, 0, 0, 0], [0.5, 0, 1, 0], [1.5, 0, 0, 0]]}]})");
  write("scenes/Nodding.json", R"({"objects": [{"name": "Person", "components": [
      {"type": "AnimationPlayer", "clips": ["Nod"], "playAutomatically": "Nod"}],
    "children": [{"name": "Head", "position": [0, 5, 0]}]}]})");
  const auto clip = engine_.resources().Load<AnimationClip>("Nod");
  EXPECT_FLOAT_EQ(clip->length(), 1.5f);
  EXPECT_TRUE(clip->loop());
  EXPECT_EQ(clip->name(), "Nod");

  Scene& scene = engine_.scenes().loadScene("Nodding");
  GameObject& person = *scene.rootObjects().at(0);
  auto* player = person.getComponent<AnimationPlayer>();
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->clips().size(), 1u);
  // Pointer equality: the scene's clip and the one loaded directly are one shared object, not two
  // readings of the file.
  EXPECT_EQ(player->clips()[0], clip);
  // 15 frames of 1/60 s make 0.25 s, so the automatic clip has to advance from the very first
  // frame.
  engine_.runFrames(15);
  ASSERT_NE(player->current(), nullptr);
  EXPECT_TRUE(player->isPlaying(*clip));
  const float t = player->current()->time();
  EXPECT_NEAR(t, 0.25f, 1e-4f);
  // The expected height is sampled at the player's own time, so a rounding error in the clock does
  // not count as an error in the pose.
  EXPECT_NEAR(person.transform().find("Head")->localPosition().y, clip->curves()[0].Evaluate(t).y,
              1e-5f);
}

// The passengers' clips: each loops seamlessly, keeps the hips at their rest height plus a
// bounce, and moves every node of the rig over its length.
TEST(ShippedAnimationClips, PassengerClipsLoopAndMoveTheRig) {
  Engine engine;
  engine.scenes().createScene("Main");
  engine.resources().SetRoot(RAILSKETCH_CONTENT_DIR);
  RegisterEngineContentTypes();
  const char* rigPaths[] = {"Hips",      "Hips/Body", "Hips/Body/Head", "Hips/ArmL",
                            "Hips/ArmR", "Hips/LegL", "Hips/LegR"};
  struct Expect {
    const char* name;
    float minLength, maxLength;
    // Compared with the seven paths above: the walk and the dance must move all of them, the idle
    // clip at least four.
    size_t movingNodes;  // at least
  } clips[] = {{"PassengerIdle", 1.5f, 3, 4},
               {"PassengerWalk", 0.4f, 0.8f, 7},
               {"PassengerDance", 0.9f, 1.6f, 7}};
  for (const Expect& e : clips) {
    SCOPED_TRACE(e.name);
    std::shared_ptr<AnimationClip> clip;
    ASSERT_NO_THROW(clip = engine.resources().Load<AnimationClip>(e.name));
    EXPECT_TRUE(clip->loop());
    EXPECT_GE(clip->length(), e.minLength);
    EXPECT_LE(clip->length(), e.maxLength);
    for (const AnimationCurve& c : clip->curves()) {
      SCOPED_TRACE(c.path);
      // Keys must span the whole clip, from 0 to its length. Otherwise the first and last keys
      // compared below would not be the poses on either side of the seam.
      EXPECT_FLOAT_EQ(c.keys.front().time, 0);
      EXPECT_FLOAT_EQ(c.keys.back().time, clip->length());
      // Compares raw key values, so a rotation that ends at 360 degrees after starting at 0 fails
      // here even though the two are the same orientation.
      const Vec3 gap = c.keys.front().value - c.keys.back().value;
      EXPECT_LT(glm::length(gap), 1e-4f) << "the loop jumps at its seam";
      if (c.path == "Hips" && c.property == CurveProperty::Position)
        for (const Keyframe& k : c.keys) {
          // 1.6 is the rest height that the rig below gives the hips; the tolerance only absorbs
          // float rounding.
          EXPECT_GE(k.value.y, 1.6f - 1e-4f);
          EXPECT_LE(k.value.y, 2.2f);
        }
    }

    // The node names and nesting must match rigPaths, since curves find their nodes by path from
    // the object that holds the player.
    GameObject& passenger = GameObject::Create(engine.context(), "Passenger");
    GameObject& hips = GameObject::Create("Hips", passenger.transform());
    hips.transform().setLocalPosition({0, 1.6f, 0});
    GameObject& body = GameObject::Create("Body", hips.transform());
    GameObject::Create("Head", body.transform()).transform().setLocalPosition({0, 1.5f, 0});
    for (const char* limb : {"ArmL", "ArmR", "LegL", "LegR"})
      GameObject::Create(limb, hips.transform());
    AnimationPlayer& player = passenger.addComponent<AnimationPlayer>();
    // Capturing starts before Play, so that a warning about a missing node is caught whether it
    // comes on binding or on a later frame.
    LogCapture log;
    player.Play(clip);
    // One frame runs before the reference pose is taken. Measured against the rest pose instead, a
    // node that the clip merely holds somewhere else would count as moving.
    engine.runFrame();
    std::vector<Quat> rotations;
    std::vector<Vec3> positions;
    for (const char* p : rigPaths) {
      rotations.push_back(passenger.transform().find(p)->localRotation());
      positions.push_back(passenger.transform().find(p)->localPosition());
    }
    std::vector<bool> moved(std::size(rigPaths), false);
    // About one pass through the clip, rounded down: a length of 1.5 s gives 90 frames.
    const int frames = static_cast<int>(clip->length() * 60);
    for (int f = 0; f < frames; ++f) {
      engine.runFrame();
      for (size_t i = 0; i < std::size(rigPaths); ++i) {
        const Transform& node = *passenger.transform().find(rigPaths[i]);
        // The absolute value is needed because q and -q are the same rotation. A dot product of
        // 0.9999 is a turn of about 1.6 degrees, so smaller jitter does not count as movement.
        if (std::abs(glm::dot(node.localRotation(), rotations[i])) < 0.9999f ||
            glm::length(node.localPosition() - positions[i]) > 1e-3f)
          moved[i] = true;
      }
      // Looser than the 1.6 asked of the keys, since a smooth curve can dip slightly below its
      // keys between them.
      EXPECT_GE(hips.transform().localPosition().y, 1.55f);
    }
    EXPECT_GE(static_cast<size_t>(std::count(moved.begin(), moved.end(), true)), e.movingNodes);
    EXPECT_FALSE(log.contains("AnimationPlayer")) << "every curve finds its node in the rig";
    // Each clip gets a fresh rig, so no pose or player state carries over to the next one.
    GameObject::DestroyImmediate(&passenger);
  }
}

}  // namespace
}  // namespace engine::anim
