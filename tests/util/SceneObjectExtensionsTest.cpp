/*
 * Runs the object, component and transform helpers against a real engine holding one scene. Probe
 * makes activation visible by counting its callbacks, which shows whether a helper skipped a
 * redundant change or passed it on. Tests work on plain references while an object lives and on a
 * Handle where it is destroyed, since only the handle can still be asked afterwards.
 */
#include "util/SceneObjectExtensions.h"

#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "util/ComponentExtensions.h"
#include "util/NodeExtensions.h"

namespace {

// Counts its enable/disable calls, to see redundant activation changes.
class Probe : public engine::Component {
 public:
  int enables = 0;
  int disables = 0;

 protected:
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

// A second component type, so that the single-instance test has something on the object that must
// not be mistaken for a Probe.
class Other : public engine::Component {};

class SceneObjectsTest : public ::testing::Test {
 protected:
  SceneObjectsTest() { engine_.scenes().createScene("Main"); }
  engine::Engine engine_;
};

TEST_F(SceneObjectsTest, ShowAndHideChangeOnlyWhatNeedsChanging) {
  engine::GameObject& parent = engine::GameObject::Create(engine_.context(), "Parent");
  engine::GameObject& child = engine::GameObject::Create("Child", parent.transform());
  Probe& probe = child.addComponent<Probe>();
  // Adding to an active object enables the component at once. The later counts build on this 1, so
  // the test stops here if it is wrong.
  ASSERT_EQ(probe.enables, 1);

  SceneObjectExtensions::Show(child);  // already active
  EXPECT_EQ(probe.enables, 1);
  SceneObjectExtensions::Hide(child);
  // The repeated call must not reach OnDisable again, which is why the count below stays at 1.
  SceneObjectExtensions::Hide(child);
  EXPECT_FALSE(child.activeSelf());
  EXPECT_EQ(probe.disables, 1);
  SceneObjectExtensions::Show(child);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(probe.enables, 2);

  // activeSelf, not activeInHierarchy, decides: under a hidden parent the child still
  // counts as shown.
  SceneObjectExtensions::Hide(parent);
  SceneObjectExtensions::Show(child);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  // Judged by activeInHierarchy the child would already look hidden and this call would do
  // nothing; the child would then reappear together with its parent.
  SceneObjectExtensions::Hide(child);
  EXPECT_FALSE(child.activeSelf());
}

TEST_F(SceneObjectsTest, SetLayerRecursiveReachesEveryDescendantParentFirst) {
  engine::GameObject& root = engine::GameObject::Create(engine_.context(), "Root");
  engine::GameObject& a = engine::GameObject::Create("A", root.transform());
  engine::GameObject& a1 = engine::GameObject::Create("A1", a.transform());
  engine::GameObject& b = engine::GameObject::Create("B", root.transform());
  engine::GameObject& outside = engine::GameObject::Create(engine_.context(), "Outside");
  b.setActive(false);  // inactive objects are included
  SceneObjectExtensions::SetLayerRecursive(root, 7);
  for (engine::GameObject* o : {&root, &a, &a1, &b}) EXPECT_EQ(o->layer(), 7) << o->name();
  EXPECT_EQ(outside.layer(), 0);
}

TEST_F(SceneObjectsTest, AddComponentEnsureSingleReusesTheExistingOne) {
  engine::GameObject& go = engine::GameObject::Create(engine_.context(), "Go");
  go.addComponent<Other>();
  Probe& first = SceneObjectExtensions::AddComponentEnsureSingle<Probe>(go);
  Probe& again = SceneObjectExtensions::AddComponentEnsureSingle<Probe>(go);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(go.getComponents<Probe>().size(), 1u);
  // One Other and one Probe: the second call added nothing.
  EXPECT_EQ(go.components().size(), 2u);
}

TEST_F(SceneObjectsTest, ComponentExtensionsActOnTheObjectWhileItExists) {
  engine::GameObject& go = engine::GameObject::Create(engine_.context(), "Go");
  Probe& probe = go.addComponent<Probe>();
  const engine::Handle<engine::Component> handle(&probe);

  ComponentExtensions::SetActive(handle, false);
  EXPECT_FALSE(go.activeSelf());
  ComponentExtensions::SetActive(&probe, true);
  EXPECT_TRUE(go.activeSelf());

  const engine::Handle<engine::GameObject> object(&go);
  // Frames last a sixtieth of a second, so 0.5 seconds is 30 frames: the object is still there
  // after 20 and gone after 40.
  ComponentExtensions::Destroy(handle, 0.5);
  engine_.runFrames(20);  // one third of a second
  EXPECT_TRUE(object.alive());
  engine_.runFrames(20);
  EXPECT_FALSE(object.alive()) << "the whole object goes, not only the component";

  // Gone: both calls are harmless.
  ComponentExtensions::SetActive(handle, true);
  ComponentExtensions::Destroy(handle);
  ComponentExtensions::SetActive(nullptr, true);
  // Runs one more frame so that anything the calls on the dead handle had queued would take effect
  // here.
  engine_.runFrame();
}

TEST_F(SceneObjectsTest, NodeExtensionsSetOneAxisAndChain) {
  engine::GameObject& parent = engine::GameObject::Create(engine_.context(), "Parent");
  parent.transform().setPosition({10, 0, 0});
  engine::GameObject& child = engine::GameObject::Create("Child", parent.transform());
  engine::Transform& t = child.transform();
  t.setLocalPosition({1, 2, 3});

  // The parent stands at x 10 and the child at local x 1, which makes 11 in the world.
  EXPECT_FLOAT_EQ(NodeExtensions::X(t), 11);
  EXPECT_EQ(&NodeExtensions::SetX(t, 4), &t);
  EXPECT_FLOAT_EQ(NodeExtensions::X(t), 4);
  // World x 4 under a parent at 10 is local 4 - 10 = -6.
  EXPECT_FLOAT_EQ(t.localPosition().x, -6) << "x is a world coordinate";
  EXPECT_FLOAT_EQ(t.position().y, 2);
  EXPECT_FLOAT_EQ(t.position().z, 3);

  EXPECT_FLOAT_EQ(NodeExtensions::LocalZ(t), 3);
  // The inner call runs first and puts local x at 0 - 10 = -10; the outer one then changes only z,
  // so y keeps its 2.
  NodeExtensions::SetLocalZ(NodeExtensions::SetX(t, 0), -1);
  EXPECT_EQ(t.localPosition(), engine::Vec3(-10, 2, -1));
}

}  // namespace
