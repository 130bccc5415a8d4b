// The UI in a real (offscreen) window: drawn by the renderer over the cameras, and clicked
// through SDL events that the window hands to the input.
#include <SDL2/SDL_events.h>

#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "tests/engine/render/GlTestSupport.h"

namespace engine::ui {
namespace {

class UiWindowTest : public test::GlTest {
 protected:
  // A canvas with a red button filling the lower-left quarter of the screen.
  void SetUp() override {
    GlTest::SetUp();
    topCamera({0, 0, 1, 1});
    GameObject& canvas = GameObject::Create(engine_->context(), "Canvas");
    canvas.addComponent<Canvas>();
    button_ = &GameObject::Create("Button", canvas.transform());
    auto& r = button_->addComponent<UIRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {0.5f, 0.5f};
    r.sizeDelta = {0, 0};
    button_->addComponent<Image>().color = Color{1, 0, 0, 1};
    button_->addComponent<Button>().OnClick().Subscribe([this](rx::Unit) { ++clicks_; });
  }
  static void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  GameObject* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(UiWindowTest, ImagesAreDrawnOverTheCameraImage) {
  const render::Image& image = frame();
  ASSERT_GT(image.width, 0);
  EXPECT_TRUE(test::Shows(image.at(image.width / 4, image.height / 4), {1, 0, 0, 1}));
  EXPECT_TRUE(test::Shows(image.at(image.width * 3 / 4, image.height * 3 / 4), {0, 0, 1, 1}));
}

TEST_F(UiWindowTest, MouseEventsFromTheWindowClickButtons) {
  int width = 0, height = 0;
  SDL_GetWindowSize(engine_->render().window()->sdlWindow(), &width, &height);
  // Window coordinates have their origin at the top-left: the bottom-left quarter is low.
  Push(SDL_MOUSEBUTTONDOWN, width / 4, height * 3 / 4);
  engine_->runFrame();
  EXPECT_TRUE(engine_->input().GetMouseButtonDown(0));
  const Vec2 p = engine_->input().mousePosition();
  EXPECT_LT(p.y, engine_->render().screen().height() / 2.0f) << "y counts from the bottom";
  Push(SDL_MOUSEBUTTONUP, width / 4, height * 3 / 4);
  engine_->runFrame();
  EXPECT_EQ(clicks_, 1);
  Push(SDL_MOUSEBUTTONDOWN, width * 3 / 4, height / 4);
  Push(SDL_MOUSEBUTTONUP, width * 3 / 4, height / 4);
  engine_->runFrame();
  EXPECT_EQ(clicks_, 1) << "outside the button";
}

}  // namespace
}  // namespace engine::ui
