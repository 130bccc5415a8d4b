// Threads keep posting to the kit's main-thread queue while the main thread runs frames,
// tears the engine down and goes on without one. Every action either runs once, on the
// main thread, before the teardown, in its thread's posting order, or is dropped; none is
// lost from the count and none runs on an engine that is gone. Built under the thread
// sanitizer as well, where a check of the main thread that reads the engine's state
// unguarded shows up as a data race.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/Core/ManagersBehaviour.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"
#include "engine/assembly/Engine.h"
#include "engine/core/Runtime.h"
#include "tests/support/KitTestSupport.h"

namespace {

using Velunor::MAXAdsModuleBehaviour;

constexpr int kThreads = 4;
constexpr int kActions = 100'000;
constexpr int kActionsPerThread = kActions / kThreads;

struct Ran {
  std::vector<std::vector<int>> sequence = std::vector<std::vector<int>>(kThreads);
  int offMainThread = 0;
  int afterTeardown = 0;
};

class TeardownStressTest : public ::testing::Test {
 protected:
  TeardownStressTest() { Velunor::ResetKitForTests(); }
  ~TeardownStressTest() override { Velunor::ResetKitForTests(); }
};

TEST_F(TeardownStressTest, ActionsPostedAcrossTheTeardownRunOnceOrAreDropped) {
  auto engine = std::make_unique<engine::Engine>();
  Velunor::ManagersBehaviour::AttachTo(engine->context());
  MAXAdsModuleBehaviour::Initialize();

  Ran ran;  // main thread only
  bool tornDown = false;
  std::atomic<int> posted{0};
  std::atomic<bool> go{false};
  // The first half of each thread's posts arrives while frames run; the second half only
  // once the teardown has begun, so it meets the teardown and the time after it.
  std::atomic<bool> teardownBegun{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int seq = 0; seq < kActionsPerThread; ++seq) {
        if (seq == kActionsPerThread / 2)
          while (!teardownBegun.load()) std::this_thread::yield();
        MAXAdsModuleBehaviour::RunOnMainThread([&ran, &tornDown, t, seq] {
          if (!engine::IsMainThread()) ++ran.offMainThread;
          if (tornDown) ++ran.afterTeardown;
          ran.sequence[static_cast<size_t>(t)].push_back(seq);
        });
        ++posted;
        if (seq % 64 == 0) std::this_thread::yield();
      }
    });
  }
  go = true;

  int frames = 0;
  while (posted.load() < kActions / 2) {
    ASSERT_LT(++frames, 1'000'000) << "the threads never got going";
    engine->runFrame();
  }
  engine->runFrame();  // the first halves run
  teardownBegun = true;
  engine.reset();
  const int postedAtTeardownEnd = posted.load();
  tornDown = true;
  EXPECT_FALSE(engine::IsMainThread()) << "no engine, no main thread";
  EXPECT_FALSE(engine::IsForeignThread()) << "no engine anywhere";
  for (std::thread& thread : threads) thread.join();

  RecordProperty("frames", frames);
  RecordProperty("postedWhenTheEngineWasGone", postedAtTeardownEnd);
  EXPECT_EQ(ran.offMainThread, 0);
  EXPECT_EQ(ran.afterTeardown, 0);
  EXPECT_EQ(MAXAdsModuleBehaviour::PendingActionCount(), 0u) << "nothing waits for a dead engine";
  size_t ranCount = 0;
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("posting thread " + std::to_string(t));
    const std::vector<int>& s = ran.sequence[static_cast<size_t>(t)];
    // What ran is the start of the thread's posts, in order, each once.
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], static_cast<int>(i));
    ranCount += s.size();
  }
  EXPECT_GE(ranCount, static_cast<size_t>(kActions / 2)) << "the first halves ran in frames";
  EXPECT_EQ(ranCount + MAXAdsModuleBehaviour::DroppedActionCount(), static_cast<size_t>(kActions));

  // A new engine reopens the queue: work posted for it runs again.
  auto next = std::make_unique<engine::Engine>();
  Velunor::ManagersBehaviour::AttachTo(next->context());
  MAXAdsModuleBehaviour::Initialize();
  bool ranAgain = false;
  std::thread([&] { MAXAdsModuleBehaviour::RunOnMainThread([&] { ranAgain = true; }); }).join();
  next->runFrame();
  EXPECT_TRUE(ranAgain);
  Velunor::ResetKitForTests();  // the behaviour goes while its engine exists
}

}  // namespace
