/*
 * Exercises Subject while its set of observers changes during a delivery: observers dispose
 * themselves or each other, subscribe more, send nested values, throw, or destroy the subject.
 * Observers run inside OnNext in the order they subscribed, so the recorded values show who was
 * called and when. Other tests cover what handles and streams do once the subject has completed or
 * gone, and that steady delivery does not allocate.
 */
#include "engine/rx/Subject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/AllocationCounter.h"

namespace engine::rx {
namespace {

// Observers `first`, `victim` and `after` on subject `a`, in that order; each case makes
// someone dispose `victim` while value 1 is being delivered, then 2 is sent.
struct DisposalFixture {
  Subject<int> a;
  // Lets the victim be disposed from inside a pass of another subject, nested within the pass of
  // `a`.
  Subject<int> b;
  Subscription victim;
  std::vector<int> victimGot;
  std::vector<int> afterGot;
};

// One way for the victim to end while 1 is being delivered, and the values it may have seen by
// then.
struct DisposalCase {
  const char* name;
  std::function<void(DisposalFixture&)> firstObserver;  // runs on every value of `a`
  bool victimDisposesItself;
  bool victimReentersAfterDisposing;
  // {1} when the victim was reached before it ended, empty when an earlier observer ended it
  // first.
  std::vector<int> victimExpected;
};

TEST(Subject, ObserverDisposedDuringNotificationReceivesNothingMore) {
  const DisposalCase cases[] = {
      {"disposes itself", nullptr, true, false, {1}},
      {"disposes itself, then re-enters OnNext", nullptr, true, true, {1}},
      {"disposed by an earlier observer of the same subject",
       [](DisposalFixture& f) { f.victim.Dispose(); },
       false,
       false,
       {}},
      {"disposed by an observer of another subject",
       [](DisposalFixture& f) { f.b.OnNext(0); },
       false,
       false,
       {}},
  };
  for (const DisposalCase& c : cases) {
    SCOPED_TRACE(c.name);
    DisposalFixture f;
    // Only the last case sends on `b`; in the others this observer stays idle.
    f.b.Subscribe([&f](int) { f.victim.Dispose(); });
    f.a.Subscribe([&](int) {
      if (c.firstObserver) c.firstObserver(f);
    });
    f.victim = f.a.Subscribe([&](int v) {
      f.victimGot.push_back(v);
      if (c.victimDisposesItself) f.victim.Dispose();
      // The v == 1 test stops endless recursion should a disposed victim still be called with 100.
      if (c.victimReentersAfterDisposing && v == 1) f.a.OnNext(100);
    });
    f.a.Subscribe([&](int v) { f.afterGot.push_back(v); });

    f.a.OnNext(1);
    f.a.OnNext(2);

    EXPECT_EQ(f.victimGot, c.victimExpected);
    EXPECT_TRUE(f.victim.IsDisposed());
    // Removing an observer mid-pass must not make the pass skip its neighbour.
    if (c.victimReentersAfterDisposing) {
      // The nested 100 is delivered in full before the outer pass resumes and brings 1 to the
      // observer after the victim.
      EXPECT_EQ(f.afterGot, (std::vector<int>{100, 1, 2}));
    } else {
      EXPECT_EQ(f.afterGot, (std::vector<int>{1, 2}));
    }
  }
}

TEST(Subject, ObserverSubscribedDuringNotificationGetsOnlyLaterOnes) {
  Subject<int> s;
  std::vector<int> late;
  Subscription lateSub;
  s.Subscribe([&](int v) {
    // The nested 10 comes back to this callback too, and must not subscribe a second observer.
    if (v != 1) return;
    lateSub = s.Subscribe([&](int w) { late.push_back(w); });
    s.OnNext(10);  // a nested notification is a later one
  });
  s.OnNext(1);
  s.OnNext(2);
  EXPECT_EQ(late, (std::vector<int>{10, 2}));
}

TEST(Subject, NestedOnNextRunsAtOnceInsideTheOuterPass) {
  Subject<int> s;
  std::string log;
  s.Subscribe([&](int v) {
    log += "A" + std::to_string(v) + " ";
    if (v == 1) s.OnNext(2);
  });
  s.Subscribe([&](int v) { log += "B" + std::to_string(v) + " "; });
  s.OnNext(1);
  // A handles 2 inside its own call for 1, so B sees 2 before 1: a later observer can get values
  // out of sending order.
  EXPECT_EQ(log, "A1 A2 B2 B1 ");
}

TEST(Subject, DestroyedSubjectLeavesHandlesSafe) {
  auto subject = std::make_unique<Subject<int>>();
  const Observable<int> stream = subject->AsObservable();
  int got = 0;
  const Subscription held = subject->Subscribe([&](int) { ++got; });
  const Subscription copy = held;
  // A handle, its copy and a stream all outlive the subject. Each must still answer afterwards:
  // the handles as ended, the stream by returning an ended subscription.
  subject.reset();
  EXPECT_TRUE(held.IsDisposed());
  held.Dispose();
  copy.Dispose();
  EXPECT_TRUE(stream.Subscribe([&](int) { ++got; }).IsDisposed());
  EXPECT_EQ(got, 0);
}

TEST(Subject, DestroyedByItsOwnObserverMidPass) {
  auto subject = std::make_unique<Subject<int>>();
  int laterGot = 0;
  // OnNext of this very object is still running when it is destroyed, so the delivery loop cannot
  // touch the subject's members after a callback without knowing that they still exist.
  subject->Subscribe([&](int) { subject.reset(); });
  const Subscription later = subject->Subscribe([&](int) { ++laterGot; });
  subject->OnNext(1);
  EXPECT_EQ(subject, nullptr);
  EXPECT_EQ(laterGot, 0) << "the subject's end ends the rest of the pass too";
  EXPECT_TRUE(later.IsDisposed());
  later.Dispose();
}

TEST(Subject, CompletionNotifiesOnceThenDropsObservers) {
  Subject<int> s;
  std::vector<std::string> log;
  // Declared ahead of `first`, whose completion callback captures it, and assigned once that
  // observer is in place.
  Subscription second;
  const Subscription first = s.Subscribe([&](int v) { log.push_back(std::to_string(v)); },
                                         [&] {
                                           log.push_back("first done");
                                           // Ends the second observer just before its turn in the
                                           // completion pass, so "second done" must not appear in
                                           // the log.
                                           second.Dispose();
                                         });
  second = s.Subscribe(nullptr, [&] { log.push_back("second done"); });
  s.OnNext(1);
  s.OnCompleted();
  // Neither a second completion nor the 2 sent after it may add to the log.
  s.OnCompleted();
  s.OnNext(2);
  EXPECT_EQ(log, (std::vector<std::string>{"1", "first done"}));
  EXPECT_TRUE(first.IsDisposed());
  EXPECT_FALSE(s.HasObservers());

  bool lateDone = false;
  EXPECT_TRUE(s.Subscribe(nullptr, [&] { lateDone = true; }).IsDisposed());
  EXPECT_TRUE(lateDone) << "subscribing to a completed subject completes at once";
}

TEST(Subject, AnObserverThatThrowsIsLoggedAndDroppedWhileTheOthersGetTheValue) {
  LogCapture log;
  Subject<int> s;
  std::vector<int> got;
  const Subscription thrower = s.Subscribe([](int v) {
    if (v == 1) throw std::runtime_error("observer failed");
  });
  const Subscription other = s.Subscribe([&](int v) { got.push_back(v); });
  // The exception must stop inside the subject: the sender sees none, and `other`, which comes
  // later in the order, still gets 1.
  EXPECT_NO_THROW(s.OnNext(1));
  EXPECT_TRUE(thrower.IsDisposed());
  s.OnNext(2);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_TRUE(log.contains("an observer's value callback")) << "names what threw";
  EXPECT_TRUE(log.contains("threw: observer failed; it is dropped"));
  // With `other` gone, only a leftover entry of the thrower could keep HasObservers true.
  other.Dispose();
  EXPECT_FALSE(s.HasObservers()) << "the dropped observer was swept out with its pass";

  // A completion callback that throws: the later ones still complete.
  bool laterDone = false;
  s.Subscribe(nullptr, [] { throw std::runtime_error("completion failed"); });
  s.Subscribe(nullptr, [&] { laterDone = true; });
  EXPECT_NO_THROW(s.OnCompleted());
  EXPECT_TRUE(laterDone);
  EXPECT_TRUE(log.contains("an observer's completion callback"));
  EXPECT_TRUE(log.contains("threw: completion failed"));
}

TEST(Subject, OnNextAllocatesNothingInSteadyState) {
  Subject<int> s;
  int sum = 0;
  std::vector<Subscription> subs;
  for (int i = 0; i < 3; ++i) subs.push_back(s.Subscribe([&sum](int v) { sum += v; }));
  // Adds an operator chain, so the zero has to hold for Where and AsUnitObservable as well as for
  // plain observers.
  subs.push_back(s.AsObservable()
                     .Where([](const int& v) { return v % 2 == 0; })
                     .AsUnitObservable()
                     .Subscribe([&sum](const Unit&) { sum += 10; }));
  s.OnNext(0);  // warm-up
  size_t allocations = 0;
  {
    // The inner scope limits the counter to the thousand sends; the count is copied out before the
    // counter is destroyed.
    test::AllocationCounter counter;
    for (int i = 1; i <= 1000; ++i) s.OnNext(i);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(sum, 0);
}

}  // namespace
}  // namespace engine::rx
