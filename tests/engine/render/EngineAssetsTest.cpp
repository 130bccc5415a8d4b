// An engine's meshes, materials and loaded assets are its own: an engine made after another
// one's teardown loads the same content afresh and draws it, while leftovers of the first
// (still held by someone) are never handed to it and may be released at any time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/GlTestSupport.h"

namespace engine {
namespace {

const Color kRed{1, 0, 0, 1};

// Writes a small content folder for each test and lets start() open any number of engines on it,
// so that two engines read identical files and differ only in the objects they make from them.
// Engines are locals of the test body, so they are gone before TearDown deletes the folder.
class EngineAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The process id and test name keep tests running at the same time out of each other's
    // folders.
    root_ = std::filesystem::temp_directory_path() /
            ("railsketch-engine-assets-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "meshes");
    // A red box filling the middle of a top-down view, and a loaded mesh beside it.
    std::ofstream(root_ / "meshes" / "Wedge.json")
        << R"({"type": "Mesh", "positions": [[0, 0, 0], [0, 0, 1], [1, 0, 0]],
              "indices": [0, 1, 2]})";
    // The view is 10 high and, at 540 by 960, about 5.6 wide, so Block covers x from -2 to 2 while
    // Roof, starting at x = 3, falls outside the picture; Roof matters for its mesh and material
    // pointers, not its pixels.
    std::ofstream(root_ / "scenes" / "Look.json") << R"({"objects": [
      {"name": "Camera", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 5, "clearColor": "#000000"}]},
      {"name": "Block", "scale": [4, 1, 4], "components": [{"type": "MeshRenderer", "mesh": "Box",
        "material": {"shader": "Unlit", "color": "#FF0000"}}]},
      {"name": "Roof", "position": [3, 0, 3], "components": [{"type": "MeshRenderer",
        "mesh": "Wedge", "material": {"shader": "Unlit", "color": "#FF0000"}}]}
    ]})";
    RegisterEngineContentTypes();
    content::Registry::instance().setKnownTags({});
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Fatal gtest assertions cannot be used in a function that returns a value, so a failed start is
  // recorded here and reported as null, which callers must check before going on.
  std::unique_ptr<Engine> start() {
    EngineOptions options;
    options.video.window = true;
    options.contentRoot = root_;
    std::unique_ptr<Engine> engine;
    try {
      engine = std::make_unique<Engine>(options);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "cannot open an offscreen window with GL ES 3: " << e.what();
      return nullptr;
    }
    // Has to be set before loadScene, which needs it to build objects from the scene file.
    engine->scenes().setBuilder(content::SceneReader::BuildScene);
    return engine;
  }
  // Looks at root objects only, and expects the named one to carry a MeshRenderer. An unknown name
  // throws, which fails the test.
  static MeshRenderer& rendererOf(Scene& scene, const std::string& name) {
    for (GameObject* go : scene.rootObjects())
      if (go->name() == name) return *go->getComponent<MeshRenderer>();
    throw std::runtime_error("no object " + name);
  }
  // The middle pixel of the next frame.
  static std::array<uint8_t, 4> middle(Engine& engine) {
    // The capture must be requested before the frame that is to be read back.
    engine.render().requestCapture();
    engine.runFrame();
    const render::Image& image = engine.render().capture();
    return image.at(image.width / 2, image.height / 2);
  }

  std::filesystem::path root_;
};

TEST_F(EngineAssetsTest, AnEngineAfterAnotherGetsItsOwnAssetsAndDrawsWhileTheOldOnesGo) {
  std::shared_ptr<Mesh> firstBox;
  std::shared_ptr<Material> firstMaterial;
  // Weak, unlike the two above, so the test itself does not keep the loaded mesh alive and can see
  // whether anything else does.
  std::weak_ptr<Mesh> firstWedge;
  {
    // The inner scope destroys the first engine before the second is made, leaving firstBox and
    // firstMaterial as the leftovers.
    std::unique_ptr<Engine> first = start();
    ASSERT_NE(first, nullptr);
    Scene& scene = first->scenes().loadScene("Look");
    firstBox = rendererOf(scene, "Block").mesh();
    firstMaterial = rendererOf(scene, "Block").sharedMaterial();
    firstWedge = rendererOf(scene, "Roof").mesh();
    EXPECT_TRUE(test::Shows(middle(*first), kRed));
  }
  EXPECT_TRUE(firstWedge.expired()) << "a loaded asset is released with its engine";

  std::unique_ptr<Engine> second = start();
  ASSERT_NE(second, nullptr);
  Scene& scene = second->scenes().loadScene("Look");
  MeshRenderer& block = rendererOf(scene, "Block");
  // Holding firstBox until now also keeps its address from being reused, so different pointers
  // really mean different meshes.
  EXPECT_NE(block.mesh(), firstBox) << "a built-in mesh the first engine made is its own";
  EXPECT_EQ(block.mesh(), Mesh::Builtin(second->resources(), "Box"));
  EXPECT_NE(block.sharedMaterial(), firstMaterial) << "so is an inline material";
  EXPECT_EQ(block.sharedMaterial(), rendererOf(scene, "Roof").sharedMaterial())
      << "equal descriptions are still one material within the engine";
  EXPECT_TRUE(test::Shows(middle(*second), kRed));

  // The first engine's leftovers go while the second draws.
  firstBox.reset();
  firstMaterial.reset();
  EXPECT_TRUE(test::Shows(middle(*second), kRed));
  // Changes the block so that the next frame has something to redraw rather than a picture to
  // keep. At scale 2 it still spans -1 to 1 and covers the middle pixel.
  block.transform().setLocalScale({2, 1, 2});
  EXPECT_TRUE(test::Shows(middle(*second), kRed));
}

}  // namespace
}  // namespace engine
