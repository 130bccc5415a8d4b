// Screen-space UI drawing: rectangles, text and order, over everything the cameras drew.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/UiDrawList.h"
#include "tests/engine/render/GlTestSupport.h"

namespace engine::test {
namespace {

using render::HAlign;
using render::UiDrawList;
using render::VAlign;

// Also what a frame shows where nothing was drawn, so checks for an empty spot compare with it.
const Color kBlack{0, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kPanel{0.15f, 0.2f, 0.22f, 1};
const Color kAccent{1, 0.44f, 0.26f, 1};

// The tests add items through ui(), draw them with frame() and then read pixels from the image it
// returns. Positions are in pixels from the top left, in the same units as the rectangles.
class UiDrawListTest : public GlTest {
 protected:
  UiDrawList& ui() { return engine_->render().uiDrawList(); }

  // Columns (x) of bright pixels inside `r`, and whether any bright pixel lies outside it.
  struct Ink {
    // The starting values are beyond any real column, so the first bright pixel replaces both.
    // With no ink, maxX stays -1.
    int minX = 1 << 30, maxX = -1, pixels = 0, outside = 0;
  };
  static Ink InkOf(const render::Image& image, const Rect& r) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        // Red alone decides, which is enough for white text on black: edge pixels below half
        // brightness count as empty.
        if (image.at(x, y)[0] < 128) continue;
        if (!r.contains({static_cast<float>(x), static_cast<float>(y)})) {
          // Stray pixels are counted apart and do not widen minX and maxX.
          ++ink.outside;
          continue;
        }
        ++ink.pixels;
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
      }
    return ink;
  }
};

TEST_F(UiDrawListTest, RectanglesFillTheirPixelsRoundTheirCornersAndLaterOnesCoverEarlierOnes) {
  ui().addRect({100, 200, 200, 100}, kPanel, 30);
  // The two rectangles overlap from 250 to 300 both ways, so the pixel at 280, 280 lies in both
  // and shows which came last.
  ui().addRect({250, 250, 100, 100}, kAccent);
  const render::Image& image = frame();
  EXPECT_TRUE(Shows(image.at(150, 250), kPanel));
  // The corner's circle is centred at 130, 230 with radius 30. This pixel is 29 away on each axis,
  // about 41 in all, so it lies outside.
  EXPECT_TRUE(Shows(image.at(101, 201), kBlack)) << "the rounded corner leaves the corner empty";
  EXPECT_TRUE(Shows(image.at(101, 250), kPanel)) << "the straight edge is filled";
  EXPECT_TRUE(Shows(image.at(280, 280), kAccent)) << "the later rectangle covers the earlier";
  EXPECT_TRUE(Shows(image.at(99, 250), kBlack));
  EXPECT_TRUE(Shows(image.at(340, 340), kAccent));
  EXPECT_TRUE(ui().empty()) << "the list is emptied once drawn";
  EXPECT_TRUE(Shows(frame().at(150, 250), kBlack)) << "nothing stays from the last frame";
}

TEST_F(UiDrawListTest, TextIsAlignedInsideItsRectangle) {
  const Rect box{40, 400, 460, 120};
  struct Case {
    HAlign h;
    const char* name;
  } cases[] = {{HAlign::Left, "left"}, {HAlign::Center, "centre"}, {HAlign::Right, "right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui().addText("Excellent!", box, kWhite, 48, c.h, VAlign::Middle);
    const Ink ink = InkOf(frame(), box);
    EXPECT_GT(ink.pixels, 400);
    EXPECT_EQ(ink.outside, 0);
    // The gaps between the ink and the box's sides: ink starting at column 46 leaves 6 on the
    // left. Glyphs have some space of their own, so the checks allow a few pixels.
    const float left = static_cast<float>(ink.minX) - box.x;
    const float right = box.x + box.width - static_cast<float>(ink.maxX);
    if (c.h == HAlign::Left) {
      EXPECT_LT(left, 12);
    } else if (c.h == HAlign::Right) {
      EXPECT_LT(right, 12);
    } else {
      EXPECT_NEAR(left, right, 8);
    }
  }
}

TEST_F(UiDrawListTest, LongTextWrapsBetweenWordsToStayInsideANarrowRectangle) {
  // The rectangle spans columns 170 to 370, and a line running past either side would be counted
  // as outside.
  const Rect narrow{170, 300, 200, 400};
  ui().addText("Draw a rail to the station", narrow, kWhite, 40, HAlign::Center, VAlign::Middle);
  const Ink ink = InkOf(frame(), narrow);
  EXPECT_GT(ink.pixels, 400);
  EXPECT_EQ(ink.outside, 0);
}

TEST_F(UiDrawListTest, GlyphsAreRasterisedOnceAndReusedForUnchangedText) {
  // Draws one text in a frame of its own and returns how many glyphs that frame had to rasterise.
  // The calls below depend on their order, since each finds the glyphs of those before it.
  auto draw = [&](const char* text) {
    ui().addText(text, {0, 0, 540, 100}, kWhite, 36);
    frame();
    return stats().glyphsRasterised;
  };
  EXPECT_GT(draw("Tap to retry"), 0);
  EXPECT_EQ(draw("Tap to retry"), 0);
  EXPECT_EQ(draw("retry Tap"), 0) << "the same glyphs in another order";
  EXPECT_EQ(draw("Tap to retry!"), 1) << "only the new glyph";
}

TEST_F(UiDrawListTest, TheUiIsDrawnOverTheCamerasFadePass) {
  Camera& camera = topCamera();
  auto fade = Material::Create(Shader::Fade, {1, 1, 1, 1});
  // At 1 the white fade hides the whole picture, so the accent can only be seen if the UI is drawn
  // after it.
  fade->SetFloat("_Value", 1);
  camera.addPostRenderPass(fade);
  ui().addRect({10, 10, 50, 50}, kAccent);
  const render::Image& image = frame();
  EXPECT_TRUE(Shows(image.at(30, 30), kAccent));
  EXPECT_TRUE(Shows(image.at(300, 300), kWhite));
}

TEST_F(UiDrawListTest, AMissingTextureIsSkippedAndTheRestIsDrawn) {
  // Capturing starts before the frame is drawn, so a warning given at any point up to then is
  // caught.
  LogCapture log;
  ui().addImage({0, 0, 100, 100}, "NoSuchTexture");
  // Added after the missing image, so it appears only if drawing goes on past the failed item.
  ui().addRect({200, 200, 50, 50}, kAccent);
  EXPECT_TRUE(Shows(frame().at(220, 220), kAccent));
  EXPECT_TRUE(log.contains("NoSuchTexture.png")) << "the warning names the file";
}

}  // namespace
}  // namespace engine::test
