/*
 * Checks that a fitter turns the screen's safe area, given in pixels, into anchors of a UI
 * rectangle, given as fractions of the screen. The fixture builds a canvas holding one rectangle;
 * a test sets the screen, adds a fitter and runs a frame before it reads the anchors, because the
 * fitting happens inside the frame. Later frames leave the anchors alone until the safe area
 * changes.
 */
#include "presentation/SafeAreaFitter.h"

#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace {

using engine::Rect;
using engine::Vec2;

class SafeAreaFitterTest : public ::testing::Test {
 protected:
  // Both anchors start at the centre with zero size, so a rectangle that fills the safe area after
  // a frame must have been moved there by the fitter.
  SafeAreaFitterTest() {
    engine_.scenes().createScene("Main");
    engine::GameObject& canvas = engine::GameObject::Create(engine_.context(), "Canvas");
    canvas.addComponent<engine::ui::Canvas>();
    content_ =
        &engine::GameObject::Create("Safe", canvas.transform()).addComponent<engine::ui::UIRect>();
    content_->anchorMin = {0.5f, 0.5f};
    content_->anchorMax = {0.5f, 0.5f};
    content_->sizeDelta = {0, 0};
  }
  void screen(int width, int height, std::optional<Rect> safeArea = {}) {
    engine_.render().screen().setSize(width, height);
    engine_.render().screen().setSimulatedSafeArea(safeArea);
  }
  // The target is set after the component is added but before a frame runs, so the first fit
  // already uses it.
  SafeAreaFitter& fitter() {
    auto& f =
        engine::GameObject::Create(engine_.context(), "Fitter").addComponent<SafeAreaFitter>();
    f.safeAreaContent = content_;
    return f;
  }

  engine::Engine engine_;
  engine::ui::UIRect* content_ = nullptr;
};

TEST_F(SafeAreaFitterTest, AnchorsFollowTheSafeAreaAndZeroOffsetsFillIt) {
  screen(1080, 2340, Rect{0, 102, 1080, 2166});
  SafeAreaFitter& f = fitter();
  engine_.runFrame();
  // The area spans y from 102 to 102 + 2166 = 2268; divided by the height of 2340 that gives
  // 0.0436 and 0.9692. In x it covers the full width, hence 0 and 1.
  EXPECT_NEAR(content_->anchorMin.x, 0, 5e-5);
  EXPECT_NEAR(content_->anchorMin.y, 0.0436, 5e-5);
  EXPECT_NEAR(content_->anchorMax.x, 1, 5e-5);
  EXPECT_NEAR(content_->anchorMax.y, 0.9692, 5e-5);
  EXPECT_EQ(f.lastSafeArea, (Rect{0, 102, 1080, 2166}));
  const Rect pixels = content_->pixelRect();
  EXPECT_NEAR(pixels.y, 102, 1e-2);
  EXPECT_NEAR(pixels.height, 2166, 1e-2);
}

TEST_F(SafeAreaFitterTest, AWholeScreenSafeAreaGivesFullAnchorsOnTheFirstFrame) {
  screen(1080, 1920);
  fitter();
  engine_.runFrame();
  EXPECT_EQ(content_->anchorMin, Vec2(0, 0));
  EXPECT_EQ(content_->anchorMax, Vec2(1, 1));
}

TEST_F(SafeAreaFitterTest, AChangedSafeAreaIsAppliedOnTheNextFrameAndOffsetsStay) {
  screen(1080, 2340, Rect{0, 102, 1080, 2166});
  SafeAreaFitter& f = fitter();
  engine_.runFrame();
  // A non-zero size shows further down that a refit writes the anchors and leaves sizeDelta as it
  // was.
  content_->sizeDelta = {-20, 0};
  // Changed anchors are not re-applied while the safe area stays the same.
  content_->anchorMin = {0.25f, 0.25f};
  engine_.runFrame();
  EXPECT_EQ(content_->anchorMin, Vec2(0.25f, 0.25f));

  screen(2340, 1080, Rect{102, 0, 2166, 1080});  // turned to landscape
  engine_.runFrame();
  EXPECT_NEAR(content_->anchorMin.x, 102 / 2340.0, 1e-6);
  EXPECT_NEAR(content_->anchorMin.y, 0, 1e-6);
  EXPECT_NEAR(content_->anchorMax.x, 2268 / 2340.0, 1e-6);
  EXPECT_NEAR(content_->anchorMax.y, 1, 1e-6);
  EXPECT_EQ(content_->sizeDelta, Vec2(-20, 0));
  EXPECT_EQ(f.lastSafeArea, (Rect{102, 0, 2166, 1080}));
}

TEST_F(SafeAreaFitterTest, WithoutAConfiguredRectangleItFitsTheOneOnItsObject) {
  screen(1080, 2340, Rect{0, 102, 1080, 2166});
  content_->gameObject().addComponent<SafeAreaFitter>();
  engine_.runFrame();
  EXPECT_NEAR(content_->anchorMin.y, 0.0436, 5e-5);
  EXPECT_NEAR(content_->anchorMax.y, 0.9692, 5e-5);
}

}  // namespace
