/*
 * Checks the arithmetic that turns anchors, offsets, pivots and the canvas scale into rectangles.
 * The first test gives computeRect a parent rectangle directly, the second compares scale factors
 * over several screen shapes, and the fixture test follows a chain from canvas to panel to button.
 * No frame is run here: rectangles are read straight after the fields are set.
 */
#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/ScreenSetup.h"

namespace engine::ui {
namespace {

using test::SetScreen;

void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

TEST(UIRectLayout, AnchorsOffsetsAndPivotPlaceTheRectangleInItsParent) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    Rect expected;
  };
  // An axis has size (anchorMax - anchorMin) * parent size + sizeDelta, and the pivot point is
  // placed relative to the anchors. For the bottom-right row the anchor is (1100, 200), the offset
  // moves the pivot to (1090, 220), and taking off the full width of 300 gives x = 790. For the
  // inset row the width is 1000 - 40 = 960 around the centre 600, so x = 120.
  const Rect parent{100, 200, 1000, 2000};
  const Case cases[] = {
      {"stretched with zero offsets fills the parent",
       {0, 0},
       {1, 1},
       {0, 0},
       {0, 0},
       {0.5f, 0.5f},
       {100, 200, 1000, 2000}},
      {"stretched with a negative size delta insets",
       {0, 0},
       {1, 1},
       {0, 0},
       {-40, -60},
       {0.5f, 0.5f},
       {120, 230, 960, 1940}},
      {"fixed size at the centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {0.5f, 0.5f},
       {500, 1150, 200, 100}},
      {"bottom-right corner, pivot on the corner",
       {1, 0},
       {1, 0},
       {-10, 20},
       {300, 120},
       {1, 0},
       {790, 220, 300, 120}},
      {"top strip of fixed height",
       {0, 1},
       {1, 1},
       {0, 0},
       {0, 150},
       {0.5f, 1},
       {100, 2050, 1000, 150}},
      {"pivot moves the rectangle, not the anchor point",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       {0, 0},
       {600, 1200, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.scenes().createScene("Main");
    auto& r = GameObject::Create(engine.context(), "Rect").addComponent<UIRect>();
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.anchoredPosition = c.anchoredPosition;
    r.sizeDelta = c.sizeDelta;
    r.pivot = c.pivot;
    ExpectRect(r.computeRect(parent), c.expected);
  }
}

TEST(CanvasScale, FitsTheReferenceResolutionByWidthHeightOrBetweenOrExpands) {
  constexpr auto kBlend = ScreenMatchMode::MatchWidthOrHeight;
  constexpr auto kExpand = ScreenMatchMode::Expand;
  struct Case {
    int width, height;
    ScreenMatchMode mode;
    float match;
    float scale;
  };
  // The factors are width / 1080 and height / 1920. The blend between them is geometric: 2160 x
  // 960 gives 2 and 0.5, which meet at 1, where a plain average would give 1.25. Expand on 1536 x
  // 2048 picks 1.066667 over 1.422222.
  const Case cases[] = {
      {1080, 1920, kBlend, 0, 1},        {1080, 2340, kBlend, 0, 1},
      {1080, 2340, kBlend, 1, 1.21875f}, {540, 960, kBlend, 0.5f, 0.5f},
      {2160, 960, kBlend, 0.5f, 1.0f},  // twice as wide, half as high
      {1536, 2048, kBlend, 0, 1.422222f},
      // Expand takes the smaller factor whatever the blend says: a tablet fits by height,
      // a tall phone by width, the reference shape exactly.
      {1536, 2048, kExpand, 0, 1.066667f}, {1080, 2340, kExpand, 1, 1},
      {540, 960, kExpand, 0, 0.5f},        {2160, 960, kExpand, 0, 0.5f},
  };
  for (const Case& c : cases) {
    Engine engine;
    engine.scenes().createScene("Main");
    SetScreen(engine, c.width, c.height);
    auto& canvas = GameObject::Create(engine.context(), "Canvas").addComponent<Canvas>();
    canvas.screenMatchMode = c.mode;
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5)
        << c.width << "x" << c.height << (c.mode == kExpand ? " expand" : " match ") << c.match;
    // Dividing the screen by the scale gives the canvas size, such as 1440 x 1920 for the expanded
    // tablet. The table needs its six decimals: with 1.06667 the height would come out about 0.006
    // short, outside the tolerance.
    ExpectRect(canvas.rect(), {0, 0, c.width / c.scale, c.height / c.scale});
  }
}

class UiLayoutTest : public ::testing::Test {
 protected:
  UiLayoutTest() {
    engine_.scenes().createScene("Main");
    // The Rect leaves 102 free at the bottom and 72 at the top. The canvas still covers the full
    // 1080 x 2340, as the panel's expected height of 2340 - 100 = 2240 shows.
    SetScreen(engine_, 1080, 2340, Rect{0, 102, 1080, 2166});
    canvasObject_ = &GameObject::Create(engine_.context(), "Canvas");
    canvas_ = &canvasObject_->addComponent<Canvas>();
  }
  UIRect& child(const char* name, Transform& parent) {
    return GameObject::Create(name, parent).addComponent<UIRect>();
  }
  Engine engine_;
  GameObject* canvasObject_;
  Canvas* canvas_;
};

TEST_F(UiLayoutTest, NestedRectanglesFollowTheirParentsAndTheCanvasScale) {
  UIRect& panel = child("Panel", canvasObject_->transform());
  panel.anchorMin = {0, 0};
  panel.anchorMax = {1, 1};
  panel.sizeDelta = {-100, -100};
  // An object without a UIRect passes its parent's rectangle on.
  GameObject& group = GameObject::Create("Group", panel.transform());
  UIRect& button = child("Button", group.transform());
  button.anchorMin = button.anchorMax = {1, 0};
  button.pivot = {1, 0};
  button.sizeDelta = {200, 100};
  ExpectRect(panel.rect(), {50, 50, 980, 2240});
  // The panel's right edge is 50 + 980 = 1030. The button's lower-right corner sits there, so x =
  // 1030 - 200 = 830.
  ExpectRect(button.rect(), {830, 50, 200, 100});
  ExpectRect(button.pixelRect(), {830, 50, 200, 100});  // scale 1, matching the width
  // The new scale shows in the next rect() call without a frame in between, so a rectangle kept
  // from before this line would be out of date.
  canvas_->matchWidthOrHeight = 1;                      // scale 1.21875
  const float width = 1080 / 1.21875f;
  // The canvas is now about 886.15 wide, so the panel is about 786.15 wide and the button starts
  // near 636.15. Its size in canvas units stays 200 x 100, while in pixels it grows to 243.75 x
  // 121.875.
  ExpectRect(button.rect(), {50 + (width - 100) - 200, 50, 200, 100});
  ExpectRect(button.pixelRect(), ScaleRect(button.rect(), 1.21875f), 1e-3f);
  // The canvas is found through Group, which has neither a UIRect nor a Canvas.
  EXPECT_EQ(button.canvas(), canvas_);
}

}  // namespace
}  // namespace engine::ui
