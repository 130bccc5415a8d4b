// The draw tutorial's hand on the shipped stages at three screens: it presses on the rail end
// at the start station, then shows the stroke: along the hint line to the destination on the
// first stage, a short slide towards the destination where a stage has no hint line.
#include "presentation/DrawTutorialHand.h"

#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/IStation.h"
#include "game/Stage.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

using engine::Vec2;
using engine::Vec3;

struct HandCase {
  const char* stage;
  bool traced;
  int width, height;
};
void PrintTo(const HandCase& c, std::ostream* os) {
  *os << c.stage << " at " << c.width << "x" << c.height;
}

class DrawTutorialHandTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(DrawTutorialHandTest, PressesOnTheRailEndAndShowsTheWayToTheDestination) {
  const HandCase& c = GetParam();
  engine::render::VideoOptions video;
  video.width = c.width;
  video.height = c.height;
  GameplayHarness h(c.stage, 1, video);
  h.RunFrames(1);
  engine::GameObject& tutorial =
      h.container().Resolve<engine::ui::UIRect>("DrawTutorial")->gameObject();
  auto* hand = tutorial.getComponentInChildren<DrawTutorialHand>();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->Traced(), c.traced);
  auto* rect = hand->gameObject().getComponent<engine::ui::UIRect>();
  // The fingertip is the hand rectangle's pivot.
  auto fingertip = [&] {
    const engine::Rect r = rect->pixelRect();
    return Vec2(r.x + r.width * rect->pivot.x, r.y + r.height * rect->pivot.y);
  };
  const Vec2 railEnd = h.ScreenOf(h.stage().StartPoints().second);
  const Vec2 dest = h.ScreenOf(h.stage().StationDest()->Position());
  const float tolerance = 0.01f * static_cast<float>(c.height);

  // Early in a loop: pressing on the rail end.
  ASSERT_GT(h.RunUntil([&] { return hand->Phase() > 0.02f && hand->Phase() < 0.1f; }, 300), 0);
  EXPECT_LT(glm::distance(fingertip(), railEnd), tolerance);

  // At the end of the stroke: nearer the destination, by all of it or a part.
  ASSERT_GT(h.RunUntil([&] { return hand->Phase() > 0.85f; }, 300), 0);
  const float before = glm::distance(railEnd, dest), after = glm::distance(fingertip(), dest);
  if (c.traced)
    EXPECT_LT(after, tolerance * 3) << "traced to the destination";
  else
    EXPECT_NEAR(after, before * (1 - hand->_slide), tolerance * 3) << "a short slide towards it";

  // And back to the rail end for the next loop.
  ASSERT_GT(h.RunUntil([&] { return hand->Phase() > 0.02f && hand->Phase() < 0.1f; }, 300), 0);
  EXPECT_LT(glm::distance(fingertip(), railEnd), tolerance);
}

INSTANTIATE_TEST_SUITE_P(Stages, DrawTutorialHandTest,
                         ::testing::Values(HandCase{"Stage1", true, 540, 960},
                                           HandCase{"Stage1", true, 1080, 2340},
                                           HandCase{"Stage1", true, 1536, 2048},
                                           HandCase{"Stage3", false, 540, 960},
                                           HandCase{"Stage3", false, 1080, 2340},
                                           HandCase{"Stage3", false, 1536, 2048}),
                         [](const auto& info) {
                           return std::string(info.param.stage) + "_" +
                                  std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
