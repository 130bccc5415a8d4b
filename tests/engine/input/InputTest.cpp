/*
 * Runs a whole Engine frame by frame and checks what Input reports after each frame. Pointer
 * changes come in two ways: through the ScriptedPointer, called directly or from a per-frame
 * driver, or as SDL events built by hand and passed to handleEvent. A test therefore feeds the
 * change first, then calls runFrame, then reads the edges, positions and touch count. Down and up
 * edges belong to a single frame, so the number of frames run between two checks is part of what
 * is tested.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/input/ScriptedPointer.h"

namespace engine::input {
namespace {

// "D" down, "H" held, "U" up, in that order; "-" nothing.
std::string edges(const Input& in) {
  std::string s;
  if (in.GetMouseButtonDown(0)) s += 'D';
  if (in.GetMouseButton(0)) s += 'H';
  if (in.GetMouseButtonUp(0)) s += 'U';
  // The mark for a quiet frame keeps it visible when several frames are joined into one string, as
  // in "- DH H U - ".
  return s.empty() ? "-" : s;
}

// The tolerance is for float coordinates scaled to pixels: 1 - 0.9f is not exactly 0.1, so a
// finger there on a 100 pixel screen lands only near 10.
void ExpectNear(Vec2 actual, Vec2 expected, const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

class InputTest : public ::testing::Test {
 protected:
  InputTest() { engine_.scenes().createScene("Main"); }
  Input& input() { return engine_.input(); }
  ScriptedPointer& pointer() { return engine_.input().scripted(); }
  // A new fixture is built for each test, so no finger or button state carries over from one to
  // the next.
  Engine engine_;
};

TEST(InputEdges, LastExactlyTheFrameThePointerChanged) {
  enum Step { Press, Release, Tap, Nothing };
  // frames[i] is fed before frame i runs and expected[i] is what edges() gives right after it.
  // Both vectors need the same length, since the loop indexes expected by the frame counter
  // without a bounds check.
  struct Case {
    const char* name;
    std::vector<Step> frames;
    std::vector<std::string> expected;
  };
  // A tap reads "DU" without the H: both changes fall between two polls, so both edges show while
  // the button is already up again.
  const Case cases[] = {
      {"held finger gives one down",
       {Press, Nothing, Nothing, Release, Nothing},
       {"DH", "H", "H", "U", "-"}},
      {"presses in consecutive frames give two downs",
       {Press, Release, Press, Release},
       {"DH", "U", "DH", "U"}},
      {"a tap inside one frame is both down and up", {Tap, Nothing}, {"DU", "-"}},
      {"releasing a pointer that is up does nothing", {Release, Press}, {"-", "DH"}},
      {"pressing a pressed pointer only moves it", {Press, Press, Release}, {"DH", "H", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, because a case may end with the pointer still down, as the one
    // ending in Press does.
    Engine engine;
    ScriptedPointer& p = engine.input().scripted();
    for (size_t f = 0; f < c.frames.size(); ++f) {
      switch (c.frames[f]) {
        case Press:
          p.pressAt({10, 20});
          break;
        case Release:
          p.release();
          break;
        case Tap:
          p.tap({10, 20});
          break;
        case Nothing:
          break;
      }
      engine.runFrame();
      EXPECT_EQ(edges(engine.input()), c.expected[f]) << "frame " << f;
    }
  }
}

TEST_F(InputTest, ScriptedPointerMovesThePositionAndCountsAsOneTouch) {
  pointer().pressAt({100, 200});
  engine_.runFrame();
  EXPECT_EQ(input().mousePosition(), Vec2(100, 200));
  EXPECT_EQ(input().touchCount(), 1);
  pointer().moveTo({150, 250});
  engine_.runFrame();
  EXPECT_EQ(input().mousePosition(), Vec2(150, 250));
  // The press position stays where the finger went down, while the mouse position follows the
  // drag.
  EXPECT_EQ(input().pressPosition(), Vec2(100, 200));
  pointer().moveTo({160, 260});
  pointer().release();
  engine_.runFrame();
  EXPECT_EQ(input().releasePosition(), Vec2(160, 260));
  EXPECT_EQ(input().mousePosition(), Vec2(160, 260)) << "kept after release";
  EXPECT_EQ(input().touchCount(), 0);
}

TEST_F(InputTest, DriverQueuesEachFramesEventsBeforeThatFrameIsPolled) {
  int calls = 0;
  // The driver runs once a frame, so call 2 presses in the second frame and call 4 releases in the
  // fourth. Polling before the driver ran would shift each mark one frame later.
  input().setScriptedDriver([&](ScriptedPointer& p) {
    ++calls;
    if (calls == 2) p.pressAt({5, 5});
    if (calls == 4) p.release();
  });
  std::string seen;
  for (int i = 0; i < 5; ++i) {
    engine_.runFrame();
    seen += edges(input()) + " ";
  }
  EXPECT_EQ(seen, "- DH H U - ");
}

// Records what the pointer looked like in each fixed step.
class StepProbe : public Component {
 public:
  std::vector<std::string> seen;

 protected:
  void FixedUpdate() override {
    const Input& in = context().input();
    seen.push_back(std::string(in.GetMouseButtonDown(0) ? "D" : "") +
                   (in.GetMouseButton(0) ? "H" : ""));
  }
};

// The down edge lasts for the frame, not for one step. Code in FixedUpdate that counts downs
// therefore counts a single press twice when the frame holds two steps.
TEST_F(InputTest, EveryFixedStepOfAFrameSeesTheSamePointer) {
  auto& probe = GameObject::Create(engine_.context(), "Probe").addComponent<StepProbe>();
  pointer().pressAt({1, 1});
  engine_.runFrame(0.04);  // two fixed steps each
  engine_.runFrame(0.04);
  EXPECT_EQ(probe.seen, (std::vector<std::string>{"DH", "DH", "H", "H"}));
}

// Positions are in window points from the top left, as SDL gives them. A `which` of 0 stands for a
// real mouse.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Positions are fractions of the window from the top left. The same id ties a finger's down,
// motion and up events together.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST_F(InputTest, SdlMouseEventsBecomeBottomLeftPixels) {
  // A HiDPI window: 540 x 960 points drawn at 1080 x 1920 pixels.
  input().setDisplaySize({540, 960}, {1080, 1920});
  input().handleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 160));
  engine_.runFrame();
  EXPECT_EQ(edges(input()), "DH");
  // The scale is 1080 / 540 = 2, so point (100, 160) is pixel (200, 320) from the top, which is
  // 1600 from the bottom.
  EXPECT_EQ(input().mousePosition(), Vec2(200, 1920 - 320));
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 0;
  motion.motion.y = 960;
  input().handleEvent(motion);
  input().handleEvent(MouseButton(SDL_MOUSEBUTTONUP, 0, 960));
  engine_.runFrame();
  EXPECT_EQ(edges(input()), "U");
  EXPECT_EQ(input().mousePosition(), Vec2(0, 0));
  EXPECT_EQ(input().touchCount(), 0) << "the mouse is not a touch";
}

TEST_F(InputTest, OtherButtonsAndMouseEventsMadeFromTouchesAreIgnored) {
  input().handleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
  // SDL marks mouse events it makes from touches with this id. Counting them beside the finger
  // events would report one touch twice.
  input().handleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  engine_.runFrame();
  EXPECT_EQ(edges(input()), "-");
  EXPECT_FALSE(input().GetMouseButton(1));
}

TEST_F(InputTest, FingersAreNormalisedToTheDrawableAndOnlyTheFirstCountsInSingleTouch) {
  input().setDisplaySize({1080, 2340}, {1080, 2340});
  input().setMultiTouchEnabled(false);
  input().handleEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  engine_.runFrame();
  EXPECT_EQ(edges(input()), "DH");
  // 0.5 * 1080 = 540 across; 0.25 from the top is 0.75 from the bottom, 1755 pixels up.
  ExpectNear(input().mousePosition(), {540, 2340 * 0.75f});
  // A second finger is ignored from going down to lifting.
  input().handleEvent(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
  input().handleEvent(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f));
  engine_.runFrame();
  EXPECT_EQ(input().touchCount(), 1);
  ExpectNear(input().mousePosition(), {540, 2340 * 0.75f});
  input().handleEvent(Finger(SDL_FINGERUP, 8, 0.8f, 0.8f));
  engine_.runFrame();
  EXPECT_EQ(edges(input()), "H") << "lifting the ignored finger changes nothing";
  input().handleEvent(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  engine_.runFrame();
  EXPECT_EQ(edges(input()), "U");
}

TEST_F(InputTest, WithMultiTouchThePointerStaysDownUntilTheLastFingerLifts) {
  input().setDisplaySize({100, 100}, {100, 100});
  input().handleEvent(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.9f));
  input().handleEvent(Finger(SDL_FINGERDOWN, 2, 0.7f, 0.3f));
  engine_.runFrame();
  EXPECT_EQ(input().touchCount(), 2);
  ExpectNear(input().mousePosition(), {10, 10}, "the first finger leads");
  input().handleEvent(Finger(SDL_FINGERUP, 1, 0.1f, 0.9f));
  engine_.runFrame();
  EXPECT_EQ(edges(input()), "H");
  // The position jumps from (10, 10) to (70, 70) with no up or down edge, so code that measures a
  // drag sees a sudden 60 pixel move on each axis.
  ExpectNear(input().mousePosition(), {70, 70}, "the next finger takes over");
  input().handleEvent(Finger(SDL_FINGERUP, 2, 0.7f, 0.3f));
  engine_.runFrame();
  EXPECT_EQ(edges(input()), "U");
}

}  // namespace
}  // namespace engine::input
