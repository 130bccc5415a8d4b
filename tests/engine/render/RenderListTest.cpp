// The render list: what is enabled is listed in enable order whatever happens during a frame,
// an entry's id goes stale when it leaves, and each engine lists only its own objects.
#include "engine/render/RenderList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"

namespace engine {
namespace {

// Runs `action` from its Update: the list changes while the frame is running.
class DuringUpdate : public Component {
 public:
  // Left empty, the component does nothing.
  std::function<void()> action;

 protected:
  void Update() override {
    // The member is emptied before the call, so each action runs in one frame only and not again
    // in the next.
    if (action) std::exchange(action, {})();
  }
};

class RenderListTest : public ::testing::Test {
 protected:
  // The engine owns the scene; scene_ only points to it.
  void SetUp() override { scene_ = &engine_.scenes().createScene("Test"); }

  // Each call makes a new object with its own material, enabled from the start and so added at the
  // end of the list.
  MeshRenderer& drawable(const std::string& name) {
    GameObject& go = GameObject::Create(name, scene_);
    return go.addComponent<MeshRenderer>(Mesh::Builtin(engine_.resources(), "Box"),
                                       Material::Create(Shader::Unlit));
  }

  // The names of the listed drawables' objects, in list order.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const render::RenderList::Entry& e : list().drawables())
      names.push_back(e.drawable->gameObject().name());
    return names;
  }
  render::RenderList& list() const { return engine_.render().list(); }

  // Mutable so that the const helpers above can call the engine's non-const functions.
  mutable Engine engine_;
  Scene* scene_ = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(RenderListTest, ChangesDuringAFrameKeepTheListInEnableOrder) {
  MeshRenderer& a = drawable("a");
  MeshRenderer& b = drawable("b");
  MeshRenderer& c = drawable("c");
  MeshRenderer& d = drawable("d");
  // d was listed when it was created, so this takes it out again before the cases begin.
  d.setEnabled(false);
  ASSERT_EQ(listed(), (Names{"a", "b", "c"}));

  // The cases build on each other: each starts from the list the one before left, so they cannot
  // be reordered or run alone.
  struct Case {
    const char* what;
    std::function<void()> change;
    Names expected;
  } cases[] = {
      {"one in the middle is disabled", [&] { b.setEnabled(false); }, {"a", "c"}},
      {"it comes back at the end", [&] { b.setEnabled(true); }, {"a", "c", "b"}},
      {"the first one's object goes inactive", [&] { a.gameObject().setActive(false); },
       {"c", "b"}},
      {"one is enabled and another disabled at once",
       [&] {
         // From c, b: enabling d gives c, b, d, and disabling c then leaves b, d.
         d.setEnabled(true);
         c.setEnabled(false);
       },
       {"b", "d"}},
      {"a destroyed one leaves at once", [&] { GameObject::DestroyImmediate(&b.gameObject()); },
       {"d"}},
      {"one destroyed at the end of the frame leaves then",
       [&] { GameObject::Destroy(&d.gameObject()); }, {}},
      {"disabled and enabled again in one frame moves to the end",
       [&] {
         // From an empty list: a returns, c follows to give a, c, switching a off leaves c, and
         // switching it on again gives c, a.
         a.gameObject().setActive(true);
         c.setEnabled(true);
         a.setEnabled(false);
         a.setEnabled(true);
       },
       {"c", "a"}},
  };
  // The hook has no renderer, so it never shows up in the names being compared.
  DuringUpdate& hook = GameObject::Create("Hook", scene_).addComponent<DuringUpdate>();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    hook.action = k.change;
    // The change runs from Update in the middle of this frame. An object passed to Destroy is gone
    // by the time the call returns.
    engine_.runFrame();
    EXPECT_EQ(listed(), k.expected);
    for (size_t i = 0; i < list().drawables().size(); ++i) {
      const render::DrawableId id = list().drawables()[i].id;
      EXPECT_TRUE(id);
      // An index can serve as a position in an array of slotCount() elements, even after entries
      // have left and others have come.
      EXPECT_LT(id.index, list().slotCount());
    }
  }
}

// An id is a slot index plus a generation. The test frees a slot, lets a second drawable take it,
// and then tries to remove that one through the first one's id.
TEST_F(RenderListTest, ALeftEntrysIdGoesStaleAndItsSlotIsReusedUnderAnotherGeneration) {
  MeshRenderer& first = drawable("first");
  const render::DrawableId old = list().drawables().at(0).id;
  // This must come before the second drawable is made, or there would be no free slot to reuse.
  first.setEnabled(false);
  MeshRenderer& second = drawable("second");
  const render::DrawableId now = list().drawables().at(0).id;
  EXPECT_EQ(now.index, old.index) << "the freed slot is reused";
  EXPECT_NE(now.generation, old.generation);
  // The old id points at the slot that second now holds, so only the differing generation keeps
  // second in the list.
  list().removeDrawable(old);
  EXPECT_EQ(listed(), Names{"second"}) << "a stale id removes nothing";
  list().removeDrawable({});
  EXPECT_EQ(listed(), Names{"second"}) << "nor does an empty one";
  second.setEnabled(false);
  EXPECT_TRUE(list().drawables().empty());
}

// Each engine draws what its own objects enable: a camera, a light or a drawable made in one
// engine's scene is in that engine's list only, and its renderer draws only those. Each has
// its own screen and UI list too.
TEST(RenderListEngines, TwoEnginesKeepTheirCamerasLightsAndDrawablesApart) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EngineOptions windowed;
  // Only this engine opens a window; the other keeps the default and is checked through its lists
  // and screen size.
  windowed.video.window = true;
  std::unique_ptr<Engine> drawn, other;
  // A machine that cannot open the window fails with the reason in the message, and FAIL returns
  // before the null engine is used.
  try {
    drawn = std::make_unique<Engine>(windowed);
  } catch (const std::exception& e) {
    FAIL() << "cannot open an offscreen window with GL ES 3: " << e.what();
  }
  EngineOptions tall;
  tall.video.width = 1080;
  tall.video.height = 2340;
  other = std::make_unique<Engine>(tall);
  struct World {
    Camera* camera;
    Light* light;
    MeshRenderer* box;
  };
  // Builds the same small world in either engine, differing only in the box's colour. The pointers
  // returned belong to the engine's scene and are valid only while that engine lives.
  const auto populate = [](Engine& engine, const Color& color) {
    Scene& scene = engine.scenes().createScene("Test");
    GameObject& eye = GameObject::Create("Camera", &scene);
    eye.setTag("MainCamera");
    eye.transform().setPosition({0, 10, 0});
    // From 10 units up, a pitch of 90 degrees points the camera straight down at the box, which
    // stays at the origin.
    eye.transform().setLocalEulerAngles({90, 0, 0});
    Camera& camera = eye.addComponent<Camera>();
    camera.setOrthographic(true);
    // On black, whatever red or green the middle pixel shows comes from a box.
    camera.setClearColor({0, 0, 0, 1});
    Light& light = GameObject::Create("Light", &scene).addComponent<Light>();
    MeshRenderer& box = GameObject::Create("Box", &scene).addComponent<MeshRenderer>(
        Mesh::Builtin(engine.resources(), "Box"), Material::Create(Shader::Unlit, color));
    return World{&camera, &light, &box};
  };
  const World red = populate(*drawn, {1, 0, 0, 1});
  const World green = populate(*other, {0, 1, 0, 1});

  for (const auto& [engine, world] : {std::pair{drawn.get(), red}, std::pair{other.get(), green}}) {
    const render::RenderList& list = engine->render().list();
    EXPECT_EQ(list.cameras(), std::vector<Camera*>{world.camera});
    EXPECT_EQ(list.mainCamera(), world.camera);
    EXPECT_EQ(list.mainLight(), world.light);
    // An assertion, because the next line reads the first element.
    ASSERT_EQ(list.drawables().size(), 1u);
    EXPECT_EQ(list.drawables()[0].drawable, world.box);
  }

  // The first engine was given no size and has the default height of 960; the other reports the
  // 2340 it was given.
  EXPECT_EQ(red.camera->pixelHeight(), 960);
  EXPECT_EQ(green.camera->pixelHeight(), 2340);
  other->render().uiDrawList().addRect({0, 0, 10, 10}, {1, 1, 1, 1});
  EXPECT_TRUE(drawn->render().uiDrawList().empty());

  // The other engine runs first, so anything it left in shared state could show in the picture
  // taken next.
  other->runFrame();
  // The capture is asked for before the frame that it records.
  drawn->render().requestCapture();
  drawn->runFrame();
  EXPECT_EQ(drawn->render().renderer().lastFrameStats().cameras, 1);
  // One box makes one draw call; the other engine's box in this list would make it two.
  EXPECT_EQ(drawn->render().renderer().lastFrameStats().drawCalls, 1);
  const render::Image& image = drawn->render().capture();
  // The box lies right below the camera, so it covers the centre of the picture.
  const auto middle = image.at(image.width / 2, image.height / 2);
  EXPECT_GT(middle[0], 250) << "its own red box";
  EXPECT_LT(middle[1], 5) << "not the other engine's green one";

  // One engine going leaves the other's lists as they were.
  other.reset();
  // From here green's pointers are dead; only the first engine is used, and it must still draw a
  // frame.
  EXPECT_EQ(drawn->render().list().drawables().size(), 1u);
  drawn->runFrame();
}

}  // namespace
}  // namespace engine
