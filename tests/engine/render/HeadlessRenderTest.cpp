// A headless run: no window and no GL, yet the screen, the UI list and image-effect queries
// answer, and frames run as before.
#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/UiDrawList.h"

namespace engine {
namespace {

TEST(HeadlessRender, ScreenUiListAndEffectsAnswerWithoutAWindow) {
  Engine engine;
  engine.scenes().createScene("Test");
  render::RenderSystem& render = engine.context().render();
  EXPECT_EQ(&render, &engine.render());
  EXPECT_FALSE(render.hasWindow());
  EXPECT_EQ(render.screen().width(), 540);
  EXPECT_EQ(render.screen().height(), 960);
  EXPECT_EQ(render.screen().safeArea(), (Rect{0, 0, 540, 960}));
  // Answered like a capable device, so the game behaves as it does in a window.
  EXPECT_TRUE(render.renderer().supportsImageEffects());
  EXPECT_TRUE(render.renderer().isShaderSupported(Shader::Fade));

  Camera& camera = GameObject::Create(engine.context(), "Camera").addComponent<Camera>();
  camera.addPostRenderPass(Material::Create(Shader::Fade));
  EXPECT_EQ(camera.pixelWidth(), 540);
  EXPECT_EQ(render.list().cameras(), (std::vector<Camera*>{&camera}));
  render.uiDrawList().addRect({0, 0, 10, 10}, {});
  render.uiDrawList().addText("LEVEL1", {0, 0, 100, 20}, {}, 20);
  engine.runFrames(2);
  EXPECT_TRUE(render.uiDrawList().empty()) << "accepted and dropped";
  EXPECT_EQ(render.capture().width, 0) << "nothing to capture";
}

TEST(HeadlessRender, ScreenSizeAndSimulatedSafeAreaComeFromTheOptions) {
  EngineOptions options;
  options.video.width = 1080;
  options.video.height = 2340;
  options.video.safeArea = Rect{0, 102, 1080, 2166};
  Engine engine(options);
  const Screen& screen = engine.context().render().screen();
  EXPECT_EQ(screen.width(), 1080);
  EXPECT_EQ(screen.height(), 2340);
  EXPECT_EQ(screen.safeArea(), (Rect{0, 102, 1080, 2166}));
}

}  // namespace
}  // namespace engine
