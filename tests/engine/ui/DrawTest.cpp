/*
 * Checks what canvases put into the renderer's UI draw list: which items, in what order, and at
 * what pixel positions and sizes. A recorder hooks the Render phase and turns the list into short
 * text lines, which a test collects with take after runFrame and compares as a whole. One test
 * covers scaling, hidden and dimmed graphics and redrawing in the next frame; the other covers a
 * canvas nested in another.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/ScreenSetup.h"

namespace engine::ui {
namespace {

// The run's UI draw list as text, one line per item, read at the end of each Render phase
// (the renderer empties the list after drawing it).
class ListRecorder {
 public:
  explicit ListRecorder(Engine& engine) : engine_(engine) {
    // The hook calls back into this object, so the destructor removes it. Declare a recorder after
    // its engine, so that it is destroyed while the engine still exists.
    hook_ = engine.loop().addHook(FrameLoop::Phase::Render, [this] { record(); });
  }
  ~ListRecorder() { engine_.loop().removeHook(hook_); }
  // Hands over the lines and leaves the list empty, so the next call returns just what was
  // recorded in between.
  std::vector<std::string> take() { return std::exchange(items_, {}); }

 private:
  void record() {
    const render::UiDrawList& list = engine_.render().uiDrawList();
    for (const render::UiDrawList::Item& i : list.items()) {
      const Rect& p = i.rect;
      // `size` holds the corner radius for a rectangle and the font size for text. An item of
      // another kind leaves no line.
      if (i.kind == render::UiDrawList::Kind::Rect)
        items_.push_back(fmt::format("rect {} {} {} {} r{} a{:.2f}", p.x, p.y, p.width, p.height,
                                     i.size, i.color.a));
      if (i.kind == render::UiDrawList::Kind::Text)
        items_.push_back(fmt::format("text '{}' {} {} {} {} s{} h{} v{}", list.text(i), p.x, p.y,
                                     p.width, p.height, i.size, static_cast<int>(i.hAlign),
                                     static_cast<int>(i.vAlign)));
    }
  }
  Engine& engine_;
  FrameLoop::HookId hook_;
  std::vector<std::string> items_;
};

UIRect& Place(GameObject& o, const Rect& r) {
  auto& rect = o.addComponent<UIRect>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.anchoredPosition = {r.x, r.y};
  rect.sizeDelta = {r.width, r.height};
  return rect;
}

TEST(UiDraw, CanvasesFillTheDrawListBackToFrontInPixelsEveryFrame) {
  Engine engine;
  engine.scenes().createScene("Main");
  test::SetScreen(engine, 540, 960);  // scale 0.5
  ListRecorder recorder(engine);

  GameObject& root = GameObject::Create(engine.context(), "Canvas");
  root.addComponent<Canvas>();
  root.addComponent<Image>().color = Color{0, 0, 0, 0.25f};  // the canvas's own rectangle
  GameObject& panel = GameObject::Create("Panel", root.transform());
  Place(panel, {100, 200, 400, 300});
  panel.addComponent<Image>().cornerRadius = 40;
  GameObject& label = GameObject::Create("Label", panel.transform());
  Place(label, {0, 0, 400, 100});
  Text& text = label.addComponent<Text>();
  text.setText("Stage 1");
  text.fontSize = 60;
  text.alignment = TextAlignment::LowerRight;
  GameObject& hidden = GameObject::Create("Hidden", panel.transform());
  Place(hidden, {0, 0, 10, 10});
  hidden.addComponent<Image>();
  hidden.setActive(false);
  GameObject& off = GameObject::Create("Off", root.transform());
  Place(off, {0, 0, 10, 10}).gameObject().addComponent<Image>().setEnabled(false);
  GameObject& dim = GameObject::Create("Dim", root.transform());
  Place(dim, {0, 0, 20, 20});
  dim.addComponent<Image>();
  dim.addComponent<Button>().setInteractable(false);

  engine.runFrame();
  // Parents come before children and siblings in order of creation. Canvas units are halved: the
  // panel's 100, 200, 400, 300 becomes 50, 100, 200, 150 and its radius 40 becomes 20. The label
  // sits at the panel's corner, so it starts at 50, 100 too. Hidden is missing because its object
  // is inactive, Off because its image is disabled. Dim has alpha 0.50 because its button is not
  // interactable.
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{
                                 "rect 0 0 540 960 r0 a0.25",
                                 "rect 50 100 200 150 r20 a1.00",
                                 "text 'Stage 1' 50 100 200 50 s30 h2 v2",
                                 "rect 0 0 10 10 r0 a0.50",
                             }));
  text.setText("Stage 2");
  engine.runFrame();
  const std::vector<std::string> second = recorder.take();
  // Eight lines would mean the first frame's items were still in the list. The assertion also
  // protects the index below.
  ASSERT_EQ(second.size(), 4u) << "drawn anew every frame";
  EXPECT_EQ(second[2], "text 'Stage 2' 50 100 200 50 s30 h2 v2");
}

TEST(UiDraw, ACanvasInsideAnotherDrawsAsARootOfItsOwnOrder) {
  Engine engine;
  engine.scenes().createScene("Main");
  test::SetScreen(engine, 1080, 1920);
  ListRecorder recorder(engine);
  GameObject& back = GameObject::Create(engine.context(), "Back");
  back.addComponent<Canvas>();
  GameObject& popup = GameObject::Create("Popup", back.transform());
  popup.addComponent<Canvas>().sortingOrder = 1;
  popup.addComponent<Image>().color.a = 0.5f;
  GameObject& item = GameObject::Create("Item", back.transform());
  Place(item, {0, 0, 10, 10});
  item.addComponent<Image>();
  engine.runFrame();
  // Popup was created before Item and would come first in hierarchy order, but sorting order 1
  // puts it last. As a canvas it fills the screen without a UIRect. Back has no graphic and adds
  // no line.
  EXPECT_EQ(recorder.take(),
            (std::vector<std::string>{"rect 0 0 10 10 r0 a1.00", "rect 0 0 1080 1920 r0 a0.50"}));
}

}  // namespace
}  // namespace engine::ui
