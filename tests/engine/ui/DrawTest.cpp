#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/loop/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiDrawTarget.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {
namespace {

// Writes what it is given as one line per item, rounded to whole pixels.
class Recorder : public UiDrawTarget {
 public:
  void addRoundedRect(const Rect& p, const Color& c, float radius) override {
    items.push_back(
        fmt::format("rect {} {} {} {} r{} a{:.2f}", p.x, p.y, p.width, p.height, radius, c.a));
  }
  void addText(const Rect& p, std::string_view text, const Color&, float size,
               TextAlignment alignment) override {
    items.push_back(fmt::format("text '{}' {} {} {} {} s{} al{}", text, p.x, p.y, p.width, p.height,
                                size, static_cast<int>(alignment)));
  }
  std::vector<std::string> items;
};

UIRect& Place(GameObject& o, const Rect& r) {
  auto& rect = o.addComponent<UIRect>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.anchoredPosition = r.min();
  rect.sizeDelta = r.size();
  return rect;
}

TEST(UiDraw, CanvasesDrawBackToFrontInPixelsEveryRenderedFrame) {
  Engine engine;
  engine.scenes().createScene("Main");
  engine.ui().setScreen({540, 960, {0, 0, 540, 960}});  // scale 0.5
  Recorder recorder;
  engine.ui().setDrawTarget(&recorder);

  GameObject& root = GameObject::Create("Canvas");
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
  EXPECT_EQ(recorder.items, (std::vector<std::string>{
                                "rect 0 0 540 960 r0 a0.25",
                                "rect 50 100 200 150 r20 a1.00",
                                "text 'Stage 1' 50 100 200 50 s30 al8",
                                "rect 0 0 10 10 r0 a0.50",
                            }));
  recorder.items.clear();
  engine.runFrame();
  EXPECT_EQ(recorder.items.size(), 4u) << "drawn again every frame";
  recorder.items.clear();
  engine.ui().setDrawTarget(nullptr);
  engine.runFrame();
  EXPECT_TRUE(recorder.items.empty());
}

TEST(UiDraw, ACanvasInsideAnotherDrawsAsARootOfItsOwnOrder) {
  Engine engine;
  engine.scenes().createScene("Main");
  GameObject& back = GameObject::Create("Back");
  back.addComponent<Canvas>();
  GameObject& popup = GameObject::Create("Popup", back.transform());
  popup.addComponent<Canvas>().sortingOrder = 1;
  popup.addComponent<Image>().color.a = 0.5f;
  GameObject& item = GameObject::Create("Item", back.transform());
  Place(item, {0, 0, 10, 10});
  item.addComponent<Image>();
  Recorder recorder;
  engine.ui().draw(recorder);
  EXPECT_EQ(recorder.items,
            (std::vector<std::string>{"rect 0 0 10 10 r0 a1.00", "rect 0 0 1080 1920 r0 a0.50"}));
}

}  // namespace
}  // namespace engine::ui
