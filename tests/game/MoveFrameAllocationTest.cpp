// While the train is under way the game allocates nothing on the heap, frame after frame:
// the first frames of the drive, a waiting passenger's pick-up and jump onto the train, a
// halt long enough for the desktop ad stub to retry its interstitial, the goal contact and
// the final run. Played on the shipped game scene with a scripted finger (no built-in
// player); every frame that begins and ends in the Move state is counted on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameSystem.h"
#include "game/People.h"
#include "game/SplineDrawer.h"
#include "game/TrainSystem.h"
#include "tests/game/support/GameplayHarness.h"
#include "tests/support/AllocationCounter.h"

namespace move_frame_allocations {

using engine::Vec3;

constexpr const char* kMoveTutorialState = "GameSystem#MoveTutorialState";
constexpr const char* kMoveState = "GameSystem#MoveState";
constexpr const char* kCompleteState = "GameSystem#CompleteState";

// Longer than the ad kit's retry wait (three seconds at 60 frames a second), so a retry
// falls inside the halt.
constexpr int kHaltFrames = 200;

// Where an allocation comes from goes into the failure message.
struct TraceAllocations {
  TraceAllocations() { engine::test::AllocationCounter::TraceFirst(true); }
  ~TraceAllocations() { engine::test::AllocationCounter::TraceFirst(false); }
  TraceAllocations(const TraceAllocations&) = delete;
  TraceAllocations& operator=(const TraceAllocations&) = delete;
};

bool InMove(GameplayHarness& h) {
  const FiniteStateMachine::State* s = h.game().CurrentState();
  return s != nullptr && s->Name() == kMoveState;
}

struct MoveFrames {
  int counted = 0;
  int allocating = 0;
  std::vector<std::string> failures;  // the first few, with where they allocated
};

// Runs one frame under the counter; a frame that ends outside the Move state belongs to
// what follows and is not counted.
void CountedFrame(GameplayHarness& h, MoveFrames& frames, const char* phase) {
  size_t allocations = 0;
  std::string trace;
  {
    engine::test::AllocationCounter counter;
    h.engine().runFrame();
    allocations = counter.count();
    if (allocations > 0) trace = counter.firstTrace();
  }
  if (!InMove(h)) return;
  ++frames.counted;
  if (allocations == 0) return;
  ++frames.allocating;
  if (frames.failures.size() < 3)
    frames.failures.push_back("move frame " + std::to_string(frames.counted) + " (" + phase +
                              "): " + std::to_string(allocations) +
                              " allocation(s), the first from\n" + trace);
}

TEST(MoveFrameAllocations, NoMoveFrameAllocatesThroughAPickUpAnAdRetryAndTheGoal) {
  const TraceAllocations tracing;
  GameplayHarness h("StageGimmick");
  h.Stroke({{18, 0, 15.5f}, {18, 0, 200}, {0, 0, 232}});
  ASSERT_TRUE(h.drawer().Complete());
  ASSERT_GT(h.RunUntilState(kMoveTutorialState, 600), 0);
  h.Press();
  ASSERT_GT(h.RunUntilState(kMoveState, 120), 0);
  auto* rider = static_cast<Game::People*>(h.game().GimmickPeoples().at(0).get());

  MoveFrames frames;
  // Under the finger up to the waiting passenger, and on until its jump is over.
  for (int i = 0; i < 600 && InMove(h) && rider->Tag() != "PickUpPeople"; ++i)
    CountedFrame(h, frames, "driving to the passenger");
  ASSERT_EQ(rider->Tag(), "PickUpPeople") << "the train reached the passenger";
  for (int i = 0; i < 60 && InMove(h); ++i) CountedFrame(h, frames, "the jump");
  EXPECT_FALSE(rider->gameObject().activeSelf()) << "the rider is on board";

  // Let go: the train slows to a halt and stands, still in the Move state.
  h.Release();
  for (int i = 0; i < kHaltFrames && InMove(h); ++i) CountedFrame(h, frames, "halted");
  ASSERT_TRUE(InMove(h));
  EXPECT_EQ(h.train().Velocity(), 0.0) << "the train stood";

  // Press on to the goal; the train then runs on by itself to the end.
  h.Press();
  for (int i = 0; i < 1200 && InMove(h) && !h.train().IsReachDestStation(); ++i)
    CountedFrame(h, frames, "driving to the goal");
  ASSERT_TRUE(h.train().IsReachDestStation()) << "the train reached the goal";
  h.Release();
  for (int i = 0; i < 600 && InMove(h); ++i) CountedFrame(h, frames, "the final run");
  EXPECT_EQ(h.State(), kCompleteState);

  EXPECT_EQ(frames.allocating, 0) << "of " << frames.counted << " move frames";
  for (const std::string& failure : frames.failures) ADD_FAILURE() << failure;
}

}  // namespace move_frame_allocations
