/*
 * Checks that a canvas receives the camera bound as "Camera" with id "UICamera", whether the
 * binding finds the canvas on its own object or is given one elsewhere. The fixture installs a
 * scene builder, and loadScene runs it, so a test must choose the variant through configured_
 * before it loads. The builder leaves pointers into the loaded scene in the fixture for the
 * assertions. The last test passes the camera in by hand, without a container or a canvas.
 */
#include "presentation/CanvasCameraBinding.h"

#include <gtest/gtest.h>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/di/ObjectBinding.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContext.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace {

using engine::GameObject;

// A scene with a context, a world camera, the UI camera bound as "Camera" with id
// "UICamera", and a canvas with the binding, configured or not.
class CanvasCameraBindingTest : public ::testing::Test {
 protected:
  CanvasCameraBindingTest() {
    railsketch::RegisterContentTypes();  // registers the "Camera" contract
    engine_.scenes().setBuilder([this](engine::Scene& scene) { build(scene); });
  }
  ~CanvasCameraBindingTest() override {
    engine_.scenes().destroyAll();
    engine::di::ProjectContext::Reset();
  }

  void build(engine::Scene& scene) {
    GameObject::Create("Context", &scene).addComponent<engine::di::SceneContext>();
    // Carries no binding, so a canvas that took this camera instead of the injected one would fail
    // the comparison with uiCamera_.
    GameObject::Create("World", &scene).addComponent<engine::Camera>();
    GameObject& ui = GameObject::Create("UICamera", &scene);
    uiCamera_ = &ui.addComponent<engine::Camera>();
    auto& binding = ui.addComponent<engine::di::ObjectBinding>();
    binding.setTarget(uiCamera_);
    binding.setContracts({"Camera"});
    binding.setId("UICamera");
    GameObject& canvasObject = GameObject::Create("Canvas", &scene);
    canvas_ = &canvasObject.addComponent<engine::ui::Canvas>();
    if (configured_) {
      binding_ = &GameObject::Create("Binder", &scene).addComponent<CanvasCameraBinding>();
      binding_->setCanvas(canvas_);
    } else {
      // setCanvas is not called on this branch: the binding has to find the canvas beside it.
      binding_ = &canvasObject.addComponent<CanvasCameraBinding>();
    }
  }

  engine::Engine engine_;
  bool configured_ = false;
  engine::Camera* uiCamera_ = nullptr;
  engine::ui::Canvas* canvas_ = nullptr;
  CanvasCameraBinding* binding_ = nullptr;
};

TEST_F(CanvasCameraBindingTest, TheCanvasOnItsObjectGetsTheInjectedUICamera) {
  engine_.scenes().loadScene("Game");
  EXPECT_EQ(canvas_->worldCamera(), uiCamera_);
  EXPECT_EQ(binding_->canvas(), canvas_);
}

TEST_F(CanvasCameraBindingTest, AConfiguredCanvasElsewhereGetsTheInjectedUICamera) {
  configured_ = true;
  engine_.scenes().loadScene("Game");
  EXPECT_EQ(canvas_->worldCamera(), uiCamera_);
  // The Binder object has no canvas of its own, so the camera can only have arrived through the
  // canvas given to setCanvas.
  EXPECT_EQ(binding_->gameObject().getComponent<engine::ui::Canvas>(), nullptr);
}

TEST(CanvasCameraBinding, WithNoCanvasAnywhereTheCameraIsDroppedWithoutHarm) {
  engine::Engine engine;
  engine.scenes().createScene("Main");
  GameObject& go = GameObject::Create(engine.context(), "Binder");
  auto& camera = go.addComponent<engine::Camera>();
  auto& binding = go.addComponent<CanvasCameraBinding>();
  binding.UICamera(&camera);
  EXPECT_EQ(binding.canvas(), nullptr);
}

}  // namespace
