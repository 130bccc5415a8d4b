#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "util/FrameRateMeter.h"

namespace {

TEST(FrameRateMeter, RecomputesOnTheFirstFrameThatReachesTheIntervalAndKeepsTheMinimumForSixtyFrames) {
  engine::Engine engine;
  engine.time().setTargetFrameRate(60);
  engine.scenes().createScene("Main");
  engine::GameObject& go = engine::GameObject::Create(engine.context(), "Meter");
  engine::ui::Text& label = go.addComponent<engine::ui::Text>();
  engine::ui::Text& minLabel = go.addComponent<engine::ui::Text>();
  go.setActive(false);
  FrameRateMeter& meter = go.addComponent<FrameRateMeter>();
  meter.OnUpdateFrameRate.targets = {&label};
  meter.OnUpdateMinFrameRate.targets = {&minLabel};
  go.setActive(true);

  // Default refresh: twice a second. At 1/60 s frames the 30th frame reaches 0.5 s.
  engine.runFrames(29);
  EXPECT_EQ(label.text(), "") << "frames in between only count";
  engine.runFrame();
  EXPECT_EQ(label.text(), "60.0 FPS");
  // Slow frames during the first 60 lower nothing.
  engine.runFrames(3, 0.2);
  EXPECT_EQ(minLabel.text(), "MIN 60.0") << "the lowest rate starts at the target frame rate";
  engine.runFrames(40);  // recomputed after 30 of them; 10 count towards the next
  engine.runFrames(2, 0.2);
  // Past frame 60: 12 frames over 10/60 + 0.4 s lower the minimum.
  EXPECT_EQ(minLabel.text(), "MIN 21.2");

  // Disabling does not stop the count, and enabling again does not count twice.
  meter.setEnabled(false);
  meter.setEnabled(true);
  engine.runFrames(60);
  EXPECT_EQ(label.text(), "60.0 FPS");
}

TEST(FrameRateMeter, FormatsTheValueIntoTheAuthoredText) {
  const struct {
    const char* format;
    float value;
    const char* expected;
  } cases[] = {
      {"{0}", 59.5f, "59.5"}, {"{0:F1} FPS", 59.94f, "59.9 FPS"}, {"MIN {0:F0}", 12.6f, "MIN 13"},
      {"no placeholder", 1, "no placeholder"}, {"{1}", 1, "{1}"},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameRateMeter::FormatValue(c.format, c.value), c.expected) << c.format;
}

}  // namespace
