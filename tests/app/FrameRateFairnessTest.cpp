// A slow phone plays the same game: the built-in player's play of a stage at 60 frames a
// second, replayed as a person's finger would (the same presses, moves and releases at the
// same moments) at 30 and at 20 frames a second, clears the stage there too. The finger
// can only be seen once a frame, so each change takes effect at the first frame after it;
// and like a person it keeps drawing until the route completes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "engine/assembly/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "game/IStation.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

// The finger as the game saw it in one frame.
struct FingerState {
  double time;  // engine time at the start of the frame
  bool pressed;
  engine::Vec2 position;
  bool tapped;  // went down and up within the frame (a panel or the reset button)
  engine::Vec2 tapPosition;
};

// The built-in player's play at 60 frames a second, as a finger timeline.
std::vector<FingerState> RecordPlay(const std::string& stage, bool& cleared) {
  GameplayHarness h(stage);
  railsketch::Autoplayer player(h.engine());
  int finished = 0;
  player.onStageFinished = [&](const railsketch::AutoplayStageResult& r) {
    ++finished;
    cleared = r.cleared;
  };
  std::vector<FingerState> timeline;
  const engine::input::Input& input = h.engine().input();
  for (int frame = 0; frame < 3000 && finished == 0; ++frame) {
    player.BeforeFrame();
    const double start = h.engine().time().time();
    h.engine().runFrame(1 / 60.0);
    const bool tapped = input.GetMouseButtonDown(0) && input.GetMouseButtonUp(0);
    timeline.push_back({start, input.GetMouseButton(0), input.mousePosition(), tapped,
                        input.pressPosition()});
  }
  return timeline;
}

const std::string kDraw = "GameSystem#DrawState";

struct FairnessCase {
  const char* stage;
  double frame;
};

void PrintTo(const FairnessCase& c, std::ostream* os) { *os << c.stage << " at " << c.frame; }

class FrameRateFairnessTest : public ::testing::TestWithParam<FairnessCase> {};

TEST_P(FrameRateFairnessTest, APlayThatClearsAtSixtyFramesASecondClearsAtFewer) {
  const FairnessCase& c = GetParam();
  bool clearedAtSixty = false;
  const std::vector<FingerState> timeline = RecordPlay(c.stage, clearedAtSixty);
  ASSERT_TRUE(clearedAtSixty);

  GameplayHarness h(c.stage);
  engine::input::ScriptedPointer& finger = h.engine().input().scripted();
  size_t next = 0;
  const FingerState* current = nullptr;
  for (int frame = 0; frame < 2000 && h.successes == 0 && h.failures == 0; ++frame) {
    const double now = h.engine().time().time();
    const FingerState* tap = nullptr;
    // A tap takes a frame of its own; what followed it comes in the next frames.
    // Recorded frames up to now, give or take the rounding of the two clocks.
    while (next < timeline.size() && timeline[next].time <= now + 0.5 / 60 && !tap) {
      current = &timeline[next++];
      if (current->tapped) tap = current;
    }
    if (tap && !finger.pressed()) finger.tap(tap->tapPosition);
    if (current) {
      if (current->pressed && !finger.pressed())
        finger.pressAt(current->position);
      else if (current->pressed && finger.position() != current->position)
        finger.moveTo(current->position);
      else if (!current->pressed && finger.pressed() && h.State() == kDraw &&
               !h.drawer().Complete())
        // The recorded finger lifted the moment the route completed there; here it has not
        // completed yet, and a person drags on into the station first.
        finger.moveTo(h.ScreenOf(h.stage().StationDest()->Position()));
      else if (!current->pressed && finger.pressed())
        finger.release();
    }
    h.engine().runFrame(c.frame);
  }
  EXPECT_EQ(h.failures, 0) << "crashed";
  EXPECT_EQ(h.successes, 1) << "not cleared; in " << h.State() << " with the route "
                            << (h.drawer().Complete() ? "complete" : "not complete") << ", ending at "
                            << h.drawer().LinePoints().back().x << ", "
                            << h.drawer().LinePoints().back().z;
}

std::vector<FairnessCase> Cases() {
  std::vector<FairnessCase> cases;
  for (const char* stage : {"Stage4", "Stage9", "Stage13", "Stage14", "Stage15"})
    for (const double frame : {1 / 30.0, 1 / 20.0}) cases.push_back({stage, frame});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(TrafficStages, FrameRateFairnessTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FairnessCase>& info) {
                           return std::string(info.param.stage) + "_" +
                                  std::to_string(static_cast<int>(1 / info.param.frame + 0.5)) +
                                  "fps";
                         });

}  // namespace
