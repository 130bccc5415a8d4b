// Threads against the kit's cross-thread paths: SDK-like threads report analytics events
// and post actions to the two main-thread queues (MAXAdsModuleBehaviour and the
// remote-configuration behaviour) while the main thread runs engine frames; the consent
// decision arrives in the middle. Every report must reach the module exactly once, in the
// order its thread made it, and every action must run exactly once, on the main thread, in
// posting order. Built under the thread sanitizer as well.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/AnalyticsManager/DummyAnalyticsModule.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "Managers/GDPRConsentManager/MAXAdsModuleBehaviour.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigBehaviour.h"
#include "engine/assembly/Engine.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "tests/support/KitTestSupport.h"

namespace {

using namespace Velunor;

constexpr int kThreads = 4;
constexpr int kReportsPerThread = 400;
constexpr int kActionsPerThread = 300;  // per queue
constexpr int kMainThread = kThreads;   // index of the main thread's own reports

// Collects the (thread, sequence) of every "stress" event, from whichever thread delivers it.
class CountingModule : public DummyAnalyticsModule {
 public:
  static inline std::mutex mutex;
  static inline std::vector<std::vector<int>> received;  // per reporting thread
  static inline std::atomic<int> privacyCalls{0};

  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override {
    if (name != "stress" || parameters.size() != 2) return;
    std::lock_guard lock(mutex);
    received.at(static_cast<size_t>(parameters[0].IntValue())).push_back(parameters[1].IntValue());
  }
  void SetPrivacyStatus(bool) override { ++privacyCalls; }
};

// Actions of one queue, as they ran; touched on the main thread only (the sanitizer and the
// thread check below catch anything else).
struct ActionRecord {
  std::vector<std::vector<int>> ran = std::vector<std::vector<int>>(kThreads);
  int offMainThread = 0;
  void Ran(int thread, int seq) {
    if (!engine::IsMainThread()) ++offMainThread;
    ran[static_cast<size_t>(thread)].push_back(seq);
  }
};

class KitStressTest : public ::testing::Test {
 protected:
  KitStressTest()
      : file_(std::filesystem::temp_directory_path() /
              ("railsketch-stress-" + std::to_string(::getpid()) + ".json")) {
    std::filesystem::remove(file_);
    prefs_ = std::make_unique<engine::Preferences>(file_);
    engine_.context().setPreferences(prefs_.get());
    ResetKitForTests();
    ManagersBehaviour::AttachTo(engine_.context());
    CountingModule::received.assign(kThreads + 1, {});
    CountingModule::privacyCalls = 0;
  }
  ~KitStressTest() override {
    ResetKitForTests();
    engine_.context().setPreferences(nullptr);
    std::filesystem::remove(file_);
  }

  std::filesystem::path file_;
  std::unique_ptr<engine::Preferences> prefs_;
  engine::Engine engine_;
};

std::vector<int> Sequence(int count) {
  std::vector<int> s(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) s[static_cast<size_t>(i)] = i;
  return s;
}

TEST_F(KitStressTest, ReportsAndPostedActionsArriveOnceAndInOrderAcrossTheConsentDecision) {
  prefs_->SetString(AnalyticsManager::kInstallVersionKey, "stress");  // no install properties
  MAXAdsModuleBehaviour::Initialize();
  FirebaseRemoteConfigBehaviour::Initialize();
  AnalyticsManager& analytics =
      *MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<CountingModule>();

  ActionRecord maxQueue;
  ActionRecord remoteConfigQueue;
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      int reports = 0;
      int actions = 0;
      while (reports < kReportsPerThread || actions < kActionsPerThread) {
        if (reports < kReportsPerThread) {
          // Before the decision, stay clear of the waiting list's limit (a full list drops
          // the oldest report by design): four threads overshoot 90 by at most four.
          while (!analytics.IsContented() && analytics.WaitingActionCount() >= 90)
            std::this_thread::yield();
          analytics.LogEvent("stress", {AnalyticsParameter("thread", int32_t{t}),
                                        AnalyticsParameter("seq", int32_t{reports})});
          ++reports;
        }
        if (actions < kActionsPerThread) {
          const int seq = actions++;
          MAXAdsModuleBehaviour::RunOnMainThread([&maxQueue, t, seq] { maxQueue.Ran(t, seq); });
          FirebaseRemoteConfigBehaviour::RunOnMainThread(
              [&remoteConfigQueue, t, seq] { remoteConfigQueue.Ran(t, seq); });
        }
      }
      ++finished;
    });
  }

  // The main thread runs frames, reports too, and lets the decision arrive once a good part
  // of the reports wait for it.
  int mainReports = 0;
  bool decided = false;
  size_t waitingAtDecision = 0;
  int finishedAtDecision = 0;
  int frames = 0;
  while (finished.load() < kThreads || MAXAdsModuleBehaviour::PendingActionCount() > 0 ||
         FirebaseRemoteConfigBehaviour::PendingActionCount() > 0) {
    ASSERT_LT(++frames, 200000) << "the queues never drained";
    analytics.LogEvent("stress", {AnalyticsParameter("thread", int32_t{kMainThread}),
                                  AnalyticsParameter("seq", int32_t{mainReports++})});
    if (!decided && (analytics.WaitingActionCount() >= 60 || finished.load() == kThreads)) {
      waitingAtDecision = analytics.WaitingActionCount();
      finishedAtDecision = finished.load();
      GDPRConsentManager::Initialize();
      decided = true;
    }
    engine_.runFrame();
  }
  for (std::thread& thread : threads) thread.join();
  engine_.runFrame();  // anything posted after the last check

  ASSERT_TRUE(decided);
  // Shows in the test's XML output how much raced: reports waiting at the decision, threads
  // already done then, frames run.
  RecordProperty("waitingAtDecision", static_cast<int>(waitingAtDecision));
  RecordProperty("threadsDoneAtDecision", finishedAtDecision);
  RecordProperty("frames", frames);
  EXPECT_TRUE(analytics.IsContented());
  EXPECT_EQ(analytics.WaitingActionCount(), 0u);
  EXPECT_EQ(CountingModule::privacyCalls.load(), 1);
  {
    std::lock_guard lock(CountingModule::mutex);
    for (int t = 0; t < kThreads; ++t) {
      SCOPED_TRACE("reporting thread " + std::to_string(t));
      EXPECT_EQ(CountingModule::received[static_cast<size_t>(t)], Sequence(kReportsPerThread));
    }
    EXPECT_EQ(CountingModule::received[kMainThread], Sequence(mainReports));
  }
  for (const ActionRecord* queue : {&maxQueue, &remoteConfigQueue}) {
    EXPECT_EQ(queue->offMainThread, 0);
    for (int t = 0; t < kThreads; ++t) {
      SCOPED_TRACE("posting thread " + std::to_string(t));
      EXPECT_EQ(queue->ran[static_cast<size_t>(t)], Sequence(kActionsPerThread));
    }
  }
}

}  // namespace
