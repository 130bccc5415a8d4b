/*
 * Tests the layer that shows and hides the game's panels and reports screen taps, with real UI
 * objects and scripted touches. The fixture creates the panels hidden, binds their rectangles and
 * buttons in the container under their ids, and only then resolves the UISystem that uses them.
 * Touches take effect when a frame runs, so the tap test runs a frame after each change of the
 * pointer before it counts.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/assembly/Engine.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/ui/Canvas.h"
#include "presentation/UISystem.h"

namespace {

using engine::GameObject;

// The game scene's panels and button, bound as the game scene binds them.
class UISystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.scenes().createScene("Game");
    GameObject& canvas = GameObject::Create(engine_.context(), "Canvas");
    canvas.addComponent<engine::ui::Canvas>();
    for (const char* id : {"MoveTutorial", "DrawTutorial", "Succeeded", "Failed", "ButtonReset"}) {
      GameObject& panel = GameObject::Create(id, canvas.transform());
      panels_[id] = &panel;
      auto& rect = panel.addComponent<engine::ui::UIRect>();
      rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
      rect.sizeDelta = {200, 200};
      container_.Bind<engine::ui::UIRect>().FromInstance(&rect).WithId(id);
      // Only these two ids also get a Button bound; the other panels are bound as plain
      // rectangles.
      if (std::string(id) == "Succeeded" || std::string(id) == "ButtonReset")
        container_.Bind<engine::ui::Button>().FromInstance(&panel.addComponent<engine::ui::Button>()).WithId(id);
      // Panels start inactive, so an active one after a show call was switched on by that call.
      panel.setActive(false);
    }
    container_.Bind<engine::EngineContext>().FromInstance(&engine_.context()).AsSingle();
    container_.Bind<UISystem>().AsCached();
    ui_ = container_.Resolve<UISystem>();
  }
  engine::input::ScriptedPointer& pointer() { return engine_.input().scripted(); }

  // Declared before the container, so it is destroyed after it: the bound instances belong to the
  // engine's scene and outlive the bindings.
  engine::Engine engine_;
  engine::di::Container container_;
  std::map<std::string, GameObject*> panels_;
  UISystem* ui_ = nullptr;
};

TEST_F(UISystemTest, ShowAndHideSwitchThePanelsAndAreHarmlessTwice) {
  struct Case {
    const char* panel;
    std::function<void(UISystem&)> show, hide;
  };
  const Case cases[] = {
      {"MoveTutorial", [](UISystem& u) { u.ShowMoveTutorial(); }, [](UISystem& u) { u.HideMoveTutorial(); }},
      {"DrawTutorial", [](UISystem& u) { u.ShowDrawTutorial(); }, [](UISystem& u) { u.HideDrawTutorial(); }},
      {"Succeeded", [](UISystem& u) { u.ShowSuccess(); }, [](UISystem& u) { u.HideSuccess(); }},
      {"Failed", [](UISystem& u) { u.ShowFail(); }, [](UISystem& u) { u.HideFail(); }},
      {"ButtonReset", [](UISystem& u) { u.ShowResetButton(); }, [](UISystem& u) { u.HideResetButton(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    // The doubled calls show that these are plain switches: a second show does not toggle the
    // panel off, nor a second hide bring it back.
    c.show(*ui_);
    c.show(*ui_);
    EXPECT_TRUE(panels_[c.panel]->activeSelf());
    c.hide(*ui_);
    c.hide(*ui_);
    EXPECT_FALSE(panels_[c.panel]->activeSelf());
  }
}

TEST_F(UISystemTest, TapScreenEmitsOncePerPressFromItsSubscriptionOn) {
  pointer().pressAt({10, 10});
  engine_.runFrame();  // the finger is already down when the stream is subscribed
  int taps = 0;
  auto sub = ui_->TapScreen().Subscribe([&](engine::rx::Unit) { ++taps; });
  engine_.runFrames(5);
  EXPECT_EQ(taps, 0) << "a held finger is no new press";
  // The finger must be seen up for a frame before the next press can count as new. The two presses
  // that follow bring the count to 2.
  pointer().release();
  engine_.runFrame();
  pointer().pressAt({10, 10});
  engine_.runFrame();
  pointer().release();
  engine_.runFrame();
  pointer().pressAt({20, 20});
  engine_.runFrame();
  EXPECT_EQ(taps, 2);
  pointer().release();
  engine_.runFrame();
  // Two presses in two consecutive frames give two notifications.
  pointer().tap({5, 5});
  engine_.runFrame();
  pointer().tap({5, 5});
  engine_.runFrame();
  EXPECT_EQ(taps, 4);
  // After disposal a further tap must leave the count at 4.
  sub.Dispose();
  pointer().tap({5, 5});
  engine_.runFrame();
  EXPECT_EQ(taps, 4);
}

}  // namespace
