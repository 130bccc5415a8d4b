#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/android/Java.h"
#include "tests/android/support/TestJvm.h"

namespace engine::android {
namespace {

class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::EnsureJvm());
    warningsBefore_ = testing::JniWarnings();
  }
  // -Xcheck:jni only prints its complaints (a missed exception check, an overflowing local
  // frame); each one is a bridge fault.
  void TearDown() override { EXPECT_EQ(testing::JniWarnings(), warningsBefore_); }

 private:
  int64_t warningsBefore_ = 0;
};

TEST_F(JavaBridgeTest, StartingAgainAdoptsTheRunningJvm) {
  std::string error;
  EXPECT_TRUE(Jvm::StartEmbedded("/nowhere", {}, &error));
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(Jvm::Running());
  EXPECT_NE(Jvm::Env(), nullptr);
}

TEST_F(JavaBridgeTest, ConstructorsAreChosenByArgumentTypes) {
  struct Case {
    JavaObject object;
    const char* described;
  };
  const Case cases[] = {
      {JavaObject("bridgetest.Sample"), "none:0"},
      {JavaObject("bridgetest.Sample", 5), "count:5"},
      {JavaObject("bridgetest.Sample", std::string("named")), "named:-1"},
      {JavaObject("bridgetest.Sample", 3, "both"), "both:3"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.object.IsNull()) << c.described;
    EXPECT_EQ(c.object.ClassName(), "bridgetest.Sample");
    EXPECT_EQ(c.object.Call<std::string>("describe"), c.described);
  }
  // No constructor takes a double, and no such class exists: both are null, not a crash.
  EXPECT_TRUE(JavaObject("bridgetest.Sample", 1.5).IsNull());
  EXPECT_TRUE(JavaObject("bridgetest.NoSuchClass").IsNull());
}

TEST_F(JavaBridgeTest, InstanceCallsMapEveryType) {
  const JavaObject sample("bridgetest.Sample", 4, "s");
  EXPECT_TRUE(sample.Call<bool>("flip", false));
  EXPECT_FALSE(sample.Call<bool>("flip", true));
  EXPECT_EQ(sample.Call<int32_t>("twice", -21), -42);
  EXPECT_EQ(sample.Call<int64_t>("add", int64_t{1} << 40, int64_t{3}), (int64_t{1} << 40) + 3);
  EXPECT_FLOAT_EQ(sample.Call<float>("half", 3.0f), 1.5f);
  EXPECT_DOUBLE_EQ(sample.Call<double>("times", 1.5, 4.0), 6.0);
  EXPECT_EQ(sample.Call<std::string>("echo", "plain"), "plain");
  EXPECT_EQ(sample.Call<int32_t>("small"), 12);          // a short widens to int32_t
  EXPECT_EQ(sample.Call<int64_t>("twice", 8), 16);       // an int widens to int64_t
  EXPECT_EQ(sample.Call<std::string>("text"), "built");  // a CharSequence's text

  sample.Call("bump");
  sample.Call<void>("bump");
  EXPECT_EQ(sample.Get<int32_t>("count"), 6);
  EXPECT_EQ(sample.Get<std::string>("label"), "s");

  const JavaObject copy = sample.Call<JavaObject>("copy");
  EXPECT_EQ(copy.Call<std::string>("describe"), "s:6");
  EXPECT_TRUE(sample.Call<JavaObject>("nothing").IsNull());
  // The result thrown away: the method returns an object, the call asks for nothing.
  sample.Call("copy");
}

TEST_F(JavaBridgeTest, StaticCallsAndFields) {
  const JavaClass sample("bridgetest.Sample");
  ASSERT_FALSE(sample.IsNull());
  EXPECT_EQ(sample.CallStatic<int32_t>("square", 9), 81);
  EXPECT_EQ(sample.CallStatic<std::string>("join", "a", std::string("b")), "ab");
  EXPECT_EQ(sample.CallStatic<JavaObject>("make", "made").Get<std::string>("label"), "made");

  EXPECT_EQ(sample.GetStatic<int32_t>("ANSWER"), 42);
  EXPECT_EQ(sample.GetStatic<int64_t>("big"), int64_t{1} << 40);
  EXPECT_TRUE(sample.GetStatic<bool>("flag"));
  EXPECT_FLOAT_EQ(sample.GetStatic<float>("ratio"), 0.25f);
  EXPECT_DOUBLE_EQ(sample.GetStatic<double>("precise"), 2.5);
  EXPECT_EQ(sample.GetStatic<std::string>("title"), "sample");
  EXPECT_EQ(sample.GetStatic<JavaObject>("shared").Call<std::string>("describe"), "shared:7");
}

TEST_F(JavaBridgeTest, MissingMembersAndWrongTypesGiveZeroValues) {
  const JavaObject sample("bridgetest.Sample", 4);
  const JavaClass cls("bridgetest.Sample");
  EXPECT_EQ(sample.Call<int32_t>("noSuchMethod"), 0);
  EXPECT_EQ(sample.Call<int32_t>("twice", "not an int"), 0);
  EXPECT_EQ(sample.Call<int32_t>("twice", 1, 2), 0);    // wrong arity
  EXPECT_EQ(sample.Call<std::string>("twice", 3), "");  // an int read as text
  EXPECT_EQ(sample.Get<int32_t>("missing"), 0);
  EXPECT_EQ(sample.Get<int32_t>("ANSWER"), 0);        // static, read as an instance field
  EXPECT_EQ(cls.GetStatic<int32_t>("count"), 0);      // an instance field, read as static
  EXPECT_EQ(cls.CallStatic<int32_t>("twice", 2), 0);  // an instance method, called static

  const JavaObject none;
  EXPECT_EQ(none.Call<int32_t>("twice", 2), 0);
  EXPECT_EQ(none.Get<std::string>("label"), "");
  EXPECT_EQ(none.ClassName(), "");
  const JavaClass missing("bridgetest.Missing");
  EXPECT_TRUE(missing.IsNull());
  EXPECT_EQ(missing.CallStatic<int32_t>("square", 2), 0);
}

TEST_F(JavaBridgeTest, OverloadsFollowTheRunTimeClass) {
  const JavaClass overloads("bridgetest.Overloads");
  const JavaObject derived("bridgetest.Overloads$Derived");
  const JavaObject base("bridgetest.Overloads$Base");
  const JavaObject unrelated("bridgetest.Overloads$Unrelated");
  struct Case {
    std::string result;
    const char* expected;
  };
  const Case cases[] = {
      {overloads.CallStatic<std::string>("which", derived), "base(derived)"},
      {overloads.CallStatic<std::string>("which", base), "base(base)"},
      {overloads.CallStatic<std::string>("which", unrelated), "object"},
      {overloads.CallStatic<std::string>("which", "text"), "string"},
      {overloads.CallStatic<std::string>("which", JavaObject::Box(std::string("boxed"))), "string"},
      {overloads.CallStatic<std::string>("which", JavaObject::Box(3)), "object"},
      {overloads.CallStatic<std::string>("which", 3), "int"},
      {overloads.CallStatic<std::string>("which", int64_t{3}), "long"},
      {overloads.CallStatic<std::string>("which", 3.0), "double"},
      // A parameter declared with the base class takes the subclass (an activity passed
      // where a Context is declared).
      {overloads.CallStatic<std::string>("attach", derived), "attached derived"},
      {overloads.CallStatic<std::string>("attach", unrelated), ""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
  }
}

TEST_F(JavaBridgeTest, TextSurvivesTheRoundTrip) {
  const JavaObject sample("bridgetest.Sample");
  // German, Japanese, a character beyond the BMP (a surrogate pair in Java) and an embedded
  // NUL, which modified UTF-8 would encode differently.
  const std::string texts[] = {"", "Zug fährt über Brücke", "列車", "rail 🚂 track",
                               std::string("a\0b", 3)};
  for (const std::string& text : texts) {
    EXPECT_EQ(sample.Call<std::string>("echo", text), text);
    EXPECT_EQ(JavaObject::Box(text).ToStdString(), text);
  }
  EXPECT_EQ(sample.Call<int32_t>("length", "🚂"), 2);  // two UTF-16 units
  EXPECT_EQ(sample.Call<int32_t>("length", "ü"), 1);
}

TEST_F(JavaBridgeTest, BoxesRoundTrip) {
  EXPECT_EQ(JavaObject::Box(true).ClassName(), "java.lang.Boolean");
  EXPECT_TRUE(JavaObject::Box(true).UnboxBool());
  EXPECT_EQ(JavaObject::Box(-7).UnboxInt(), -7);
  EXPECT_EQ(JavaObject::Box(int64_t{1} << 50).UnboxLong(), int64_t{1} << 50);
  EXPECT_FLOAT_EQ(JavaObject::Box(0.5f).UnboxFloat(), 0.5f);
  EXPECT_DOUBLE_EQ(JavaObject::Box(0.125).UnboxDouble(), 0.125);
  EXPECT_EQ(JavaObject::Box(9).UnboxLong(), 9);  // any number unboxes as any number
  EXPECT_EQ(JavaObject::Box(int64_t{5}).ClassName(), "java.lang.Long");
  const JavaObject none;
  EXPECT_EQ(none.UnboxInt(), 0);
  EXPECT_EQ(none.ToStdString(), "");
}

TEST_F(JavaBridgeTest, JavaExceptionsBecomeZeroResults) {
  const JavaObject thrower("bridgetest.Thrower");
  ASSERT_FALSE(thrower.IsNull());
  EXPECT_EQ(thrower.Call<int32_t>("fail", "boom"), 0);
  EXPECT_EQ(JavaClass("bridgetest.Thrower").CallStatic<std::string>("failStatic"), "");
  EXPECT_TRUE(JavaClass("bridgetest.Thrower").CallStatic<JavaObject>("failObject").IsNull());
  EXPECT_TRUE(JavaObject("bridgetest.Thrower", "in constructor").IsNull());
  // The exception was cleared: the next call works.
  EXPECT_EQ(JavaObject("bridgetest.Sample").Call<int32_t>("twice", 2), 4);
}

// A listener in C++: records what Java called and on which thread.
class RecordingListener : public JavaProxy {
 public:
  RecordingListener() : JavaProxy("bridgetest.Listener") {}

  JavaObject Invoke(const std::string& method, const std::vector<JavaObject>& args) override {
    threads.push_back(std::this_thread::get_id());
    calls.push_back(method);
    if (method == "compute") return JavaObject::Box(args[0].UnboxInt() + args[1].UnboxInt());
    if (method == "label") return JavaObject::Box(std::string("näive"));
    if (method == "ready") return JavaObject::Box(true);
    if (method == "scale") return JavaObject::Box(args[0].UnboxDouble() * 2);
    if (method == "pass") return args[0];
    if (method == "onEvent") {
      events.push_back(args[0].ToStdString() + "=" + std::to_string(args[1].UnboxInt()));
    }
    return {};
  }

  std::vector<std::string> calls;
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;
};

TEST_F(JavaBridgeTest, ProxyAnswersJavaOnTheCallingThread) {
  RecordingListener listener;
  ASSERT_FALSE(listener.Object().IsNull());
  const JavaClass caller("bridgetest.Caller");
  EXPECT_EQ(caller.CallStatic<int32_t>("compute", listener.Object(), 2, 3), 5);
  caller.CallStatic("event", listener.Object(), "tap", 7);
  EXPECT_EQ(caller.CallStatic<std::string>("label", listener.Object()), "näive");
  EXPECT_TRUE(caller.CallStatic<bool>("ready", listener.Object()));
  EXPECT_DOUBLE_EQ(caller.CallStatic<double>("scale", listener.Object(), 1.25), 2.5);
  const JavaObject sample("bridgetest.Sample", 1, "passed");
  EXPECT_EQ(caller.CallStatic<JavaObject>("pass", listener.Object(), sample)
                .Call<std::string>("describe"),
            "passed:1");

  EXPECT_EQ(listener.events, std::vector<std::string>{"tap=7"});
  for (const std::thread::id& id : listener.threads) EXPECT_EQ(id, std::this_thread::get_id());
  // Object's methods are answered by the bridge, not forwarded.
  EXPECT_NE(
      caller.CallStatic<std::string>("describe", listener.Object()).find("bridgetest.Listener"),
      std::string::npos);
  EXPECT_TRUE(caller.CallStatic<bool>("selfEqual", listener.Object()));
  EXPECT_EQ(listener.calls.size(), 6u);
}

TEST_F(JavaBridgeTest, ProxyCalledFromAJavaThreadRunsOnIt) {
  RecordingListener listener;
  const JavaClass caller("bridgetest.Caller");
  EXPECT_EQ(caller.CallStatic<int32_t>("computeOnThread", listener.Object(), 20, 22), 42);
  ASSERT_EQ(listener.threads.size(), 1u);
  EXPECT_NE(listener.threads[0], std::this_thread::get_id());
  EXPECT_EQ(caller.CallStatic<std::string>("lastThread"), "bridge-worker");
}

TEST_F(JavaBridgeTest, ProxyCalledAfterItsObjectDiedAnswersNull) {
  const JavaClass caller("bridgetest.Caller");
  auto listener = std::make_unique<RecordingListener>();
  caller.CallStatic("keep", listener->Object());
  EXPECT_EQ(caller.CallStatic<int32_t>("keptCompute"), 3);
  listener.reset();
  // The Java proxy lives on; its calls reach nothing and answer null (zero for primitives).
  EXPECT_TRUE(caller.CallStatic<std::string>("keptLabel").empty());
  EXPECT_EQ(caller.CallStatic<int32_t>("keptCompute"), 0);
  caller.CallStatic("dropKept");
}

// About real threads: a Java thread is inside Invoke while another thread destroys the
// proxy. Disconnect must wait, or the call would go on in a destroyed object (which the
// sanitizers report) and see `destroyed` set.
TEST_F(JavaBridgeTest, DestroyingAProxyWaitsForCallsInsideIt) {
  std::promise<void> entered;
  std::promise<void> release;
  std::atomic<bool> destroyed{false};
  class Blocking : public JavaProxy {
   public:
    Blocking(std::promise<void>& entered, std::shared_future<void> release,
             std::atomic<bool>& destroyed)
        : JavaProxy("bridgetest.Listener"),
          entered_(entered),
          release_(std::move(release)),
          destroyed_(destroyed) {}
    ~Blocking() override { Disconnect(); }
    JavaObject Invoke(const std::string&, const std::vector<JavaObject>&) override {
      entered_.set_value();
      release_.wait();
      return JavaObject::Box(destroyed_.load() ? -1 : answer_);
    }

   private:
    std::promise<void>& entered_;
    std::shared_future<void> release_;
    std::atomic<bool>& destroyed_;
    int32_t answer_ = 7;
  };
  auto proxy = std::make_unique<Blocking>(entered, release.get_future().share(), destroyed);
  const JavaClass caller("bridgetest.Caller");
  const JavaObject thread = caller.CallStatic<JavaObject>("computeAsync", proxy->Object(), 1, 2);
  ASSERT_FALSE(thread.IsNull());
  entered.get_future().wait();
  std::thread destroyer([&] {
    proxy.reset();
    destroyed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it reach the wait
  release.set_value();
  destroyer.join();
  thread.Call("join");
  EXPECT_EQ(caller.CallStatic<int32_t>("lastResult"), 7);
  EXPECT_TRUE(destroyed.load());
}

TEST_F(JavaBridgeTest, ExceptionInAProxyIsContained) {
  class Throwing : public JavaProxy {
   public:
    Throwing() : JavaProxy("bridgetest.Listener") {}
    JavaObject Invoke(const std::string&, const std::vector<JavaObject>&) override {
      throw std::runtime_error("native failure");
    }
  } throwing;
  EXPECT_EQ(JavaClass("bridgetest.Caller").CallStatic<int32_t>("compute", throwing.Object(), 1, 2),
            0);
}

TEST_F(JavaBridgeTest, RunnableAndRunOnUiThread) {
  int runs = 0;
  JavaRunnable runnable([&] { ++runs; });
  runnable.Object().Call("run");
  runnable.Object().Call("run");
  EXPECT_EQ(runs, 2);

  const JavaObject ui("bridgetest.UiLoop");
  ASSERT_FALSE(ui.IsNull());
  const int64_t refsBefore = LiveGlobalRefs();
  std::atomic<int> posted{0};
  std::thread::id ranOn;
  for (int i = 0; i < 3; ++i) {
    RunOnUiThread(ui, [&] {
      ranOn = std::this_thread::get_id();
      ++posted;
    });
  }
  ui.Call("drain");
  EXPECT_EQ(posted.load(), 3);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_EQ(ui.Call<std::string>("lastThread"), "bridge-ui");
  // Posted runnables free themselves once run; none is left holding a reference.
  EXPECT_EQ(LiveGlobalRefs(), refsBefore);
}

// The same through the activity double the kit's parts run against: its runOnUiThread is
// final and declared with a Runnable parameter, and its UI thread is a real Java thread.
TEST_F(JavaBridgeTest, RunOnUiThreadOfTheActivityDouble) {
  JavaClass("testsupport.Reset").CallStatic("all");
  const JavaClass activityClass("android.app.Activity");
  const JavaObject activity = activityClass.GetStatic<JavaObject>("current");
  ASSERT_FALSE(activity.IsNull());
  std::atomic<bool> onUiThread{false};
  RunOnUiThread(activity, [&] { onUiThread = activityClass.CallStatic<bool>("isUiThread"); });
  EXPECT_EQ(activityClass.CallStatic<std::string>("drainUiThreadReport"), "");
  EXPECT_TRUE(onUiThread.load());
  JavaClass("testsupport.Reset").CallStatic("all");
}

TEST_F(JavaBridgeTest, NativeThreadsAreAttachedAsDaemonsAndDetachedAtExit) {
  const JavaClass caller("bridgetest.Caller");
  bool daemon = false;
  std::string name;
  std::thread worker([&] {
    daemon = caller.CallStatic<bool>("currentThreadIsDaemon");
    name = caller.CallStatic<std::string>("currentThreadName");
  });
  worker.join();
  EXPECT_TRUE(daemon);
  EXPECT_EQ(name, "railsketch-native");
  EXPECT_EQ(caller.CallStatic<int32_t>("threadsNamed", "railsketch-native"), 0);
}

TEST_F(JavaBridgeTest, TenThousandCallsLeaveNoLocalReferences) {
  const JavaClass tracked("bridgetest.Tracked");
  const JavaObject sample("bridgetest.Sample");
  tracked.CallStatic("reset");
  RecordingListener listener;
  for (int i = 0; i < 10000; ++i) {
    tracked.CallStatic<JavaObject>("make");                // object results
    tracked.CallStatic<std::string>("makeText", i);        // string results
    tracked.CallStatic<int32_t>("keep", "argument text");  // string arguments
    tracked.CallStatic<int32_t>("keepObject", JavaObject("bridgetest.Sample", i));
    sample.Call<JavaObject>("copy");  // instance calls
  }
  // The proxy path: Java calls into C++ many times from one Java frame.
  EXPECT_EQ(
      JavaClass("bridgetest.Caller").CallStatic<int64_t>("computeMany", listener.Object(), 10000),
      int64_t{10000} * 9999 / 2 + 10000);
  EXPECT_EQ(tracked.CallStatic<int32_t>("watchedCount"), 40000);
  // A leaked local reference keeps its object reachable on this thread for ever.
  EXPECT_EQ(tracked.CallStatic<int32_t>("alive"), 0);
  tracked.CallStatic("reset");
}

TEST_F(JavaBridgeTest, NoGlobalReferenceOutlivesItsHandles) {
  const JavaClass tracked("bridgetest.Tracked");
  tracked.CallStatic("reset");
  const int64_t before = LiveGlobalRefs();
  {
    JavaObject made = tracked.CallStatic<JavaObject>("make");
    JavaObject copy = made;
    JavaObject assigned;
    assigned = copy;
    JavaObject moved = std::move(copy);
    assigned = std::move(moved);
    RecordingListener listener;
    JavaRunnable runnable([] {});
    tracked.CallStatic<int32_t>("keepObject", listener.Object());
    std::vector<JavaObject> many(100, made);
    EXPECT_GT(LiveGlobalRefs(), before + 100);
  }
  EXPECT_EQ(LiveGlobalRefs(), before);
  // And the Java side agrees: nothing the handles held is still reachable.
  EXPECT_EQ(tracked.CallStatic<int32_t>("alive"), 0);
  tracked.CallStatic("reset");
}

}  // namespace
}  // namespace engine::android
