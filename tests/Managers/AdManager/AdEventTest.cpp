// Raising an ad event: every handler subscribed when it starts runs once, in order, also
// past the few an event keeps its snapshot of on the stack; a handler disposed during the
// pass is skipped; with few handlers, raising allocates nothing (ad loads fail and retry
// every few seconds for as long as the game runs).
#include "Managers/AdManager/AdEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/AllocationCounter.h"

namespace ad_event_test {

class AdEventHandlers : public ::testing::TestWithParam<int> {};

TEST_P(AdEventHandlers, RunInOrderOnceEachAndSkipOnesDisposedDuringThePass) {
  const int count = GetParam();
  Velunor::AdEvent<int, const std::string&> event;
  std::vector<int> calls;
  std::vector<engine::rx::Subscription> subscriptions;
  for (int i = 0; i < count; ++i)
    subscriptions.push_back(event.Subscribe([&, i](int value, const std::string& message) {
      calls.push_back(i * 100 + value);
      EXPECT_EQ(message, "failed");
      // The first handler disposes the last one, which then does not run.
      if (i == 0 && count > 1) subscriptions.back().Dispose();
    }));
  event.Invoke(7, "failed");
  std::vector<int> expected;
  for (int i = 0; i < count - (count > 1 ? 1 : 0); ++i) expected.push_back(i * 100 + 7);
  EXPECT_EQ(calls, expected);

  // Raised again: the same handlers run, the disposed one stays out.
  calls.clear();
  event.Invoke(7, "failed");
  EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, AdEventHandlers, ::testing::Values(1, 2, 4, 5, 9));

TEST(AdEventRaising, WithFewHandlersAllocatesNothing) {
  Velunor::AdEvent<int, const std::string&> event;
  const std::string message = "Failed to load interstitial ad.";
  int sum = 0;
  std::vector<engine::rx::Subscription> subscriptions;
  for (int i = 0; i < 3; ++i)
    subscriptions.push_back(event.Subscribe([&sum](int v, const std::string&) { sum += v; }));
  engine::test::AllocationCounter counter;
  for (int i = 0; i < 10; ++i) event.Invoke(1, message);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_EQ(sum, 30);
}

}  // namespace ad_event_test
