// Whole frames of a window run: steady frames allocate nothing, and window events reach the
// input listener and become pause and quit notifications.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/platform/Window.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/UiDrawList.h"
#include "tests/engine/render/GlTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace engine::test {
namespace {

// Fills the UI list every frame, as the UI layer does.
class Hud : public Component {
 protected:
  // The list is emptied once drawn, so the panel and its label are added again each frame. The
  // text comes second because later items cover earlier ones.
  void LateUpdate() override {
    render::UiDrawList& ui = context().render().uiDrawList();
    ui.addRect({20, 860, 500, 80}, {1, 1, 1, 1}, 20);
    ui.addText("LEVEL1", {20, 860, 500, 80}, {0.15f, 0.2f, 0.22f, 1}, 40);
  }
};

// Records the application notifications in the order they arrive, so a test can check for missing,
// doubled or swapped calls with one comparison.
class Notified : public Component {
 public:
  std::vector<std::string> calls;

 protected:
  void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { calls.push_back("quit"); }
};

using RenderFrameTest = GlTest;

TEST_F(RenderFrameTest, SteadyFramesOfATypicalSceneAllocateNothing) {
  Camera& camera = topCamera();
  camera.gameObject().setTag("MainCamera");
  // The callback sets the material's value from inside the pass, so that path is part of the
  // allocation count too.
  camera.addPostRenderPass(Material::Create(Shader::Fade),
                           [](Material& m) { m.SetFloat("_Value", 0.3f); });
  GameObject::Create(engine_->context(), "Light").addComponent<Light>();
  auto a = Material::Create(Shader::Lit, {1, 0.72f, 0.3f, 1});
  auto b = Material::Create(Shader::Lit, {0.94f, 0.38f, 0.57f, 1});
  // Forty objects form a grid of 8 columns and 5 rows. For i = 13 the position is x = 1, z = -1,
  // the mesh is Box as 13 is odd, and the material is a as 13 % 3 is 1. Every pairing of the two
  // meshes and two materials occurs.
  for (int i = 0; i < 40; ++i) {
    GameObject& go = GameObject::Create(engine_->context(), "Thing");
    go.transform().setPosition({static_cast<float>(i % 8) - 4, 0, static_cast<float>(i / 8) - 2});
    go.transform().setLocalScale(Vec3(0.4f));
    go.addComponent<MeshRenderer>(Mesh::Builtin(engine_->resources(), i % 2 ? "Box" : "Cylinder"),
                                  i % 3 ? a : b);
  }
  GameObject& confetti = GameObject::Create(engine_->context(), "Confetti");
  ParticleSystem& particles = confetti.addComponent<ParticleSystem>();
  particles.settings().count = 50;
  // The long lifetime keeps the burst going past the warm-up frames, which the assertion before
  // the count confirms.
  particles.settings().lifetime = 100;
  particles.settings().gravity = 1;
  GameObject::Create(engine_->context(), "Hud").addComponent<Hud>();
  // Warm-up: first-time work such as rasterising the label's glyphs happens here, outside the
  // count.
  engine_->runFrames(5);
  ASSERT_TRUE(particles.isPlaying());

  // Created only after the warm-up, so that just the next three frames are measured.
  AllocationCounter counter;
  engine_->runFrames(3);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_EQ(stats().passes, 1);
  // Every object is drawn or, outside the view, skipped.
  EXPECT_GT(stats().drawCalls + stats().culled, 40);
  // Without at least one object outside the view, the skipping path would go untested.
  EXPECT_GT(stats().culled, 0);
  EXPECT_GT(stats().uiDrawCalls, 0);
}

TEST_F(RenderFrameTest, WindowEventsReachTheListenerAndBecomePauseAndQuitNotifications) {
  Notified& notified = GameObject::Create(engine_->context(), "Notified").addComponent<Notified>();
  std::vector<Uint32> seen;
  engine_->render().window()->setEventListener(
      [&seen](const SDL_Event& e) { seen.push_back(e.type); });
  // This frame takes in events already waiting in the queue; clearing the record then leaves only
  // the ones pushed below.
  engine_->runFrame();
  seen.clear();

  // SDL_PushEvent copies the event into its queue, so a local variable is enough.
  auto push = [](Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
  };
  // All four events are handled in one frame and in this order, so the pause and the resume must
  // both come out of a single runFrame.
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  push(SDL_APP_WILLENTERBACKGROUND);  // already paused: no second notification
  push(SDL_MOUSEBUTTONDOWN);
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  engine_->runFrame();
  EXPECT_EQ(notified.calls, (std::vector<std::string>{"pause", "resume"}));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), Uint32{SDL_MOUSEBUTTONDOWN}), 1)
      << "the input layer sees the events the window does not act on";
  EXPECT_FALSE(engine_->render().quitRequested());

  // Two quit events in one frame must still give one notification.
  push(SDL_QUIT);
  push(SDL_QUIT);
  engine_->runFrame();
  EXPECT_TRUE(engine_->render().quitRequested());
  EXPECT_EQ(notified.calls, (std::vector<std::string>{"pause", "resume", "quit"}));
}

}  // namespace
}  // namespace engine::test
