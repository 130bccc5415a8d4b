// A headless run: no window and no GL, yet the screen, the UI list and image-effect queries
// answer, and frames run as before.
#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/UiDrawList.h"

namespace engine {
namespace {

TEST(HeadlessRender, ScreenUiListAndEffectsAnswerWithoutAWindow) {
  Engine engine;
  engine.scenes().createScene("Test");
  EXPECT_FALSE(engine.render().hasWindow());
  EXPECT_EQ(Screen::current().width(), 540);
  EXPECT_EQ(Screen::current().height(), 960);
  EXPECT_EQ(Screen::current().safeArea(), (Rect{0, 0, 540, 960}));
  // Answered like a capable device, so the game behaves as it does in a window.
  EXPECT_TRUE(render::SupportsImageEffects());
  EXPECT_TRUE(Material(Shader::Fade).isSupported());

  GameObject::Create(engine.context(), "Camera")
      .addComponent<Camera>()
      .addPostRenderPass(Material::Create(Shader::Fade));
  render::UiDrawList::current().addRect({0, 0, 10, 10}, {});
  render::UiDrawList::current().addText("LEVEL1", {0, 0, 100, 20}, {}, 20);
  engine.runFrames(2);
  EXPECT_TRUE(render::UiDrawList::current().empty()) << "accepted and dropped";
  EXPECT_EQ(engine.render().capture().width, 0) << "nothing to capture";
}

TEST(HeadlessRender, ScreenSizeAndSimulatedSafeAreaComeFromTheOptions) {
  EngineOptions options;
  options.video.width = 1080;
  options.video.height = 2340;
  options.video.safeArea = Rect{0, 102, 1080, 2166};
  Engine engine(options);
  EXPECT_EQ(Screen::current().width(), 1080);
  EXPECT_EQ(Screen::current().height(), 2340);
  EXPECT_EQ(Screen::current().safeArea(), (Rect{0, 102, 1080, 2166}));
}

TEST(HeadlessRender, WithoutAnEngineTheUiListIsAnErrorAndTheScreenADefault) {
  EXPECT_FALSE(render::UiDrawList::exists());
  EXPECT_THROW(render::UiDrawList::current(), std::logic_error);
  EXPECT_EQ(Screen::current().width(), Screen::kDefaultWidth);
  EXPECT_EQ(render::Renderer::current(), nullptr);
}

}  // namespace
}  // namespace engine
