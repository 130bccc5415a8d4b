// Bringing SDK work back to the main thread, and starting the SDK once.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"
#include "engine/core/GameObject.h"
#include "tests/Managers/KitTestDoubles.h"
#include "tests/Managers/KitTestEnvironment.h"

namespace {

using Velunor::MAXAdsInitializer;
using Velunor::MAXAdsModuleBehaviour;

// Loops for ever, so it ends only by being cancelled. It holds references to the context and both
// counters, which must outlive it. onMainThread can only go from true to false: one resumption on
// another thread is remembered whatever follows.
engine::task::Task<> CountFrames(const engine::EngineContext& context, int& frames,
                                 bool& onMainThread) {
  for (;;) {
    co_await engine::task::NextFrame(context);
    ++frames;
    onMainThread = onMainThread && engine::IsMainThread();
  }
}

class MAXAdsModuleBehaviourTest : public ::testing::Test {
 protected:
  KitTestEnvironment env;
};

// Actions posted from another thread are queued and wait for a frame, while one given on the main
// thread skips the queue. So "main" runs ahead of the three posted before it, and the frame then
// drains those as 0, 1, 2.
TEST_F(MAXAdsModuleBehaviourTest, ActionsFromOtherThreadsRunInTheNextFrameInPostingOrder) {
  MAXAdsModuleBehaviour::Initialize();
  std::vector<std::string> ran;  // touched on the main thread only
  bool allOnMain = true;
  std::thread sdk([&] {
    for (int i = 0; i < 3; ++i)
      MAXAdsModuleBehaviour::RunOnMainThread([&, i] {
        allOnMain = allOnMain && engine::IsMainThread();
        ran.push_back("sdk " + std::to_string(i));
      });
  });
  // Joining first means all three posts have been made before the queue is examined, and that the
  // later accesses to ran cannot race with the thread.
  sdk.join();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(MAXAdsModuleBehaviour::PendingActionCount(), 3u);

  MAXAdsModuleBehaviour::RunOnMainThread([&] { ran.push_back("main"); });  // at once
  EXPECT_EQ(ran, std::vector<std::string>{"main"});
  env.engine().runFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"main", "sdk 0", "sdk 1", "sdk 2"}));
  EXPECT_TRUE(allOnMain);
  EXPECT_EQ(MAXAdsModuleBehaviour::PendingActionCount(), 0u);
}

TEST_F(MAXAdsModuleBehaviourTest, RoutinesStartOnTheMainThreadAndEndWithTheObject) {
  int frames = 0;
  bool onMain = true;
  const engine::EngineContext& context = env.engine().context();
  // The routine is posted before Initialize has made the object, which shows that the queue keeps
  // work until there is something to drain it. The factory lambda is called on the main thread,
  // not on this one.
  std::thread sdk([&] {
    MAXAdsModuleBehaviour::StartRoutineOnMainThread(
        [&] { return CountFrames(context, frames, onMain); });
  });
  sdk.join();
  MAXAdsModuleBehaviour::Initialize();
  env.engine().runFrames(3);  // started by the first drain, then one count a frame
  // Of the three frames the first may go entirely to starting the routine, so two counts are
  // enough here.
  EXPECT_GE(frames, 2);
  EXPECT_TRUE(onMain);
  ASSERT_NE(MAXAdsModuleBehaviour::Instance(), nullptr);
  EXPECT_EQ(MAXAdsModuleBehaviour::Instance()->runningRoutineCount(), 1u);

  // The object survives a scene change; destroying it cancels the routine.
  env.engine().scenes().createScene("Game");
  env.engine().scenes().unloadScene("Game");
  env.engine().runFrame();
  ASSERT_NE(MAXAdsModuleBehaviour::Instance(), nullptr);
  engine::GameObject::Destroy(&MAXAdsModuleBehaviour::Instance()->gameObject());
  env.engine().runFrame();  // destroyed at the end of this frame
  // Read only after the destroying frame, because the routine may still count once within it. From
  // here on the number must stand still.
  const int atDestruction = frames;
  env.engine().runFrames(3);
  EXPECT_EQ(frames, atDestruction);
  EXPECT_EQ(MAXAdsModuleBehaviour::Instance(), nullptr);
}

class MAXAdsInitializerTest : public ::testing::Test {
 protected:
  // The override is set in the constructor body, after env has been built. KitTestEnvironment
  // resets the kit in its own constructor, and a reset drops overrides, so setting it earlier
  // would lose it.
  MAXAdsInitializerTest() {
    Velunor::OverridePlatformPartsForTests(
        {.maxAdsInitializerPlugin = [] { return std::make_unique<ManualInitializerPlugin>(); }});
  }
  KitTestEnvironment env;
};

TEST_F(MAXAdsInitializerTest, TwoCallersStartTheSDKOnce) {
  MAXAdsInitializer::Initialize();
  MAXAdsInitializer::Initialize();
  ASSERT_NE(ManualInitializerPlugin::last, nullptr);
  EXPECT_EQ(ManualInitializerPlugin::last->startCount, 1);
  EXPECT_TRUE(MAXAdsInitializer::IsInitializeStarted());
  EXPECT_NE(MAXAdsModuleBehaviour::Instance(), nullptr);
}

TEST_F(MAXAdsInitializerTest, WaitingWorkRunsOnTheMainThreadInTheFirstFrameAfterTheReport) {
  MAXAdsInitializer::Initialize();
  std::vector<std::string> ran;
  MAXAdsInitializer::InvokeAfterInitialize([&] { ran.push_back("first"); });
  MAXAdsInitializer::InvokeAfterInitialize([&] { ran.push_back("second"); });
  env.engine().runFrames(3);
  EXPECT_TRUE(ran.empty());

  // The report comes from another thread, so the status is set at once but the waiting work is
  // posted to the main thread. After the join, IsInitialized is already true while "first" and
  // "second" still wait for a frame.
  std::thread sdk([] { ManualInitializerPlugin::last->Report(Velunor::EEAStatus::OutsideEEA); });
  sdk.join();
  EXPECT_TRUE(MAXAdsInitializer::IsInitialized());
  EXPECT_EQ(MAXAdsInitializer::GetEEAStatus(), Velunor::EEAStatus::OutsideEEA);
  // Reported, but the posted run has not happened yet: new work runs at once, ahead.
  MAXAdsInitializer::InvokeAfterInitialize([&] { ran.push_back("late"); });
  EXPECT_EQ(ran, std::vector<std::string>{"late"});
  env.engine().runFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"late", "first", "second"}));
  env.engine().runFrame();
  EXPECT_EQ(ran.size(), 3u);  // once only
}

TEST_F(MAXAdsInitializerTest, TheDesktopStubReportsReadyAtOnceWithNoEEAStatus) {
  Velunor::ResetKitForTests();  // back to the platform's own part
  bool ran = false;
  MAXAdsInitializer::InvokeAfterInitialize([&] { ran = true; });
  EXPECT_FALSE(ran);
  MAXAdsInitializer::Initialize();
  // No frame has run: the stub reports on the calling thread, inside Initialize, so the waiting
  // work runs before that call returns.
  EXPECT_TRUE(ran);
  EXPECT_EQ(MAXAdsInitializer::GetEEAStatus(), Velunor::EEAStatus::None);
}

}  // namespace
