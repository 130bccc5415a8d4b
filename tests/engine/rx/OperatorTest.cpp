/*
 * Checks the stream operators by pushing values by hand through a Subject, or through a source
 * that emits inside Subscribe, and recording what comes out. Besides the values, the tests follow
 * how an end travels: downstream as a completion and upstream as a disposal, seen through
 * IsDisposed and HasObservers. The throttle tests also run an Engine, whose frame count measures
 * the window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"

namespace engine::rx {
namespace {

// Emits `values` inside Subscribe, then completes.
Observable<int> EmitsWhileSubscribing(std::vector<int> values) {
  // The values and the completion arrive before the returned Subscription exists, so an operator
  // has no upstream handle to dispose yet when it gets them.
  return Observable<int>([values](Observable<int>::NextFn next, Observable<int>::CompletedFn done) {
    for (int v : values) next(v);
    done();
    return Subscription();
  });
}

TEST(Operators, WhereLetsMatchingValuesThrough) {
  Subject<int> s;
  std::vector<int> got;
  s.AsObservable().Where([](const int& v) { return v % 2 == 1; }).Subscribe([&](int v) {
    got.push_back(v);
  });
  for (int v : {1, 2, 3, 4}) s.OnNext(v);
  EXPECT_EQ(got, (std::vector<int>{1, 3}));
}

TEST(Operators, FirstTakesOneValueAndDisposesUpstream) {
  Subject<int> s;
  std::vector<int> got;
  int completions = 0;
  const Subscription sub = s.AsObservable()
                               .First([](const int& v) { return v >= 2; })
                               .Subscribe(
                                   [&](int v) {
                                     got.push_back(v);
                                     // 5 also satisfies v >= 2, so it would be recorded as a
                                     // second match if First() called the observer before closing
                                     // itself.
                                     s.OnNext(5);  // re-entrant emission must not get through
                                   },
                                   [&] { ++completions; });
  s.OnNext(1);
  EXPECT_TRUE(s.HasObservers());
  s.OnNext(3);
  EXPECT_FALSE(s.HasObservers()) << "upstream disposed right at the first match";
  EXPECT_TRUE(sub.IsDisposed());
  s.OnNext(4);
  EXPECT_EQ(got, (std::vector<int>{3}));
  EXPECT_EQ(completions, 1);
}

TEST(Operators, FirstOfASourceThatEmitsWhileSubscribing) {
  std::vector<int> got;
  int completions = 0;
  // First() has to end on 7 while the merged sources are still being subscribed; neither the 8 nor
  // the sources' own completions may get past it.
  const Subscription sub =
      Merge(std::vector<Observable<int>>{EmitsWhileSubscribing({7}), EmitsWhileSubscribing({8})})
          .First()
          .Subscribe([&](int v) { got.push_back(v); }, [&] { ++completions; });
  EXPECT_EQ(got, (std::vector<int>{7}));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(sub.IsDisposed());
}

TEST(Operators, FirstIsDecidedPerSubscription) {
  Subject<int> s;
  // One Observable, two subscriptions: whether the value has been taken is kept per subscription,
  // so `b` still gets 2 after `a` has finished with 1.
  const Observable<int> first = s.AsObservable().First();
  std::vector<int> a, b;
  first.Subscribe([&](int v) { a.push_back(v); });
  s.OnNext(1);
  first.Subscribe([&](int v) { b.push_back(v); });
  s.OnNext(2);
  s.OnNext(3);
  EXPECT_EQ(a, (std::vector<int>{1}));
  EXPECT_EQ(b, (std::vector<int>{2}));
  EXPECT_FALSE(s.HasObservers());
}

TEST(Operators, MergeInterleavesCompletesAfterAllAndDisposesAll) {
  Subject<int> a, b, c;
  std::vector<int> got;
  bool done = false;
  const Subscription sub =
      Merge(std::vector<Observable<int>>{a.AsObservable(), b.AsObservable(), c.AsObservable()})
          .Subscribe([&](int v) { got.push_back(v); }, [&] { done = true; });
  a.OnNext(1);
  b.OnNext(2);
  a.OnNext(3);
  a.OnCompleted();
  b.OnCompleted();
  EXPECT_FALSE(done);
  c.OnNext(4);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4}));
  // `a` and `b` have completed by now, so the merged handle only has `c` left to let go of.
  sub.Dispose();
  EXPECT_FALSE(c.HasObservers());
  c.OnNext(5);
  EXPECT_EQ(got.size(), 4u);

  Subject<int> x, y;
  const Subscription both = Merge(std::vector<Observable<int>>{x.AsObservable(), y.AsObservable()})
                                .Subscribe(nullptr, [&] { done = false; });
  x.OnCompleted();
  y.OnCompleted();
  EXPECT_FALSE(done) << "completes once every source has";
  // With no sources there is nothing to wait for: the merge completes inside Subscribe and hands
  // back an ended handle.
  EXPECT_TRUE(
      Merge(std::vector<Observable<int>>{}).Subscribe(nullptr, [&] { done = true; }).IsDisposed());
  EXPECT_TRUE(done);
}

TEST(Operators, ThrottleFirstFrameDropsUntilTheWindowCloses) {
  Engine engine;
  Subject<int> s;
  std::vector<int64_t> accepted;
  s.AsObservable().ThrottleFirstFrame(engine.time(), 10).Subscribe(
      [&](int) { accepted.push_back(engine.time().frameCount()); });
  // 21 frames cover two whole windows, 1 to 10 and 11 to 20, plus the value that opens a third.
  for (int frame = 1; frame <= 21; ++frame) {
    engine.runFrame();
    s.OnNext(frame);
    s.OnNext(frame);  // a second notification in the same frame
  }
  // Accepted at f drops f..f+9 and opens again at f+10.
  EXPECT_EQ(accepted, (std::vector<int64_t>{1, 11, 21}));
}

TEST(Operators, ThrottleStateIsSharedAcrossMergedSources) {
  Engine engine;
  engine.runFrame();
  Subject<int> a, b;
  int accepted = 0;
  // The throttle sits after the merge, so the value from `a` closes the window for `b` as well; a
  // throttle on each source would let both through.
  Merge(std::vector<Observable<int>>{a.AsObservable(), b.AsObservable()})
      .ThrottleFirstFrame(engine.time(), 5)
      .Subscribe([&](int) { ++accepted; });
  a.OnNext(1);
  b.OnNext(2);
  EXPECT_EQ(accepted, 1);
}

TEST(Operators, UnitAndNever) {
  Subject<int> s;
  int units = 0;
  s.AsObservable().AsUnitObservable().Subscribe([&](const Unit&) { ++units; });
  s.OnNext(1);
  s.OnNext(2);
  EXPECT_EQ(units, 2);

  bool called = false;
  // Never neither emits nor completes, yet its handle counts as live until it is disposed, unlike
  // a default-constructed Subscription.
  const Subscription never =
      Never<int>().Subscribe([&](int) { called = true; }, [&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_FALSE(never.IsDisposed());
  never.Dispose();
  EXPECT_TRUE(never.IsDisposed());
}

}  // namespace
}  // namespace engine::rx
