#pragma once
// Fixture for the kit's Android parts: the test JVM with fresh Java doubles (a new current
// activity with its "UI" thread), a fresh kit in the Android-simulation mode, an engine for
// frames, and readers of the doubles' call log.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/Core/Platform.h"
#include "engine/android/Java.h"
#include "tests/Managers/KitTestEnvironment.h"
#include "tests/android/support/TestJvm.h"

class AndroidAdsTest : public ::testing::Test {
 protected:
  using JavaObject = engine::android::JavaObject;
  using JavaClass = engine::android::JavaClass;

  explicit AndroidAdsTest(KitTestEnvironment::ConfigEdit edit = nullptr) : edit_(std::move(edit)) {}

  void SetUp() override {
    ASSERT_TRUE(engine::android::testing::EnsureJvm());
    jniWarnings_ = engine::android::testing::JniWarnings();
    JavaClass("testsupport.Reset").CallStatic<void>("all");
    env_ = std::make_unique<KitTestEnvironment>(edit_);
    Velunor::Platform::Set(Velunor::Platform::Kind::AndroidSim);
    activity = JavaClass("android.app.Activity").GetStatic<JavaObject>("current");
    ASSERT_FALSE(activity.IsNull());
  }
  void TearDown() override {
    DrainUi();
    env_.reset();  // the kit goes before the doubles it still refers to
    EXPECT_EQ(engine::android::testing::JniWarnings(), jniWarnings_) << "-Xcheck:jni complained";
  }

  KitTestEnvironment& env() { return *env_; }
  void RunFrame() { env_->engine().runFrame(); }

  static void DrainUi() { JavaClass("android.app.Activity").CallStatic<void>("drainUiThread"); }
  // The recorded calls, oldest first; the log is cleared.
  static std::vector<std::string> TakeCalls() {
    const JavaObject list = JavaClass("testsupport.Calls").CallStatic<JavaObject>("take");
    std::vector<std::string> calls;
    const int32_t size = list.Call<int32_t>("size");
    for (int32_t i = 0; i < size; ++i) {
      calls.push_back(list.Call<JavaObject>("get", i).ToStdString());
    }
    return calls;
  }
  static void ClearCalls() { JavaClass("testsupport.Calls").CallStatic<void>("clear"); }
  static int32_t Count(const std::string& prefix) {
    return JavaClass("testsupport.Calls").CallStatic<int32_t>("count", prefix);
  }
  static std::string ThreadOf(const std::string& prefix) {
    return JavaClass("testsupport.Calls").CallStatic<std::string>("threadOf", prefix);
  }
  static std::string Dump() {
    return JavaClass("testsupport.Calls").CallStatic<std::string>("dump");
  }
  // Calls `target.method([arg])` on a new Java thread named `thread`, and waits for it.
  static void FireOn(const std::string& thread, const JavaObject& target,
                     const std::string& method) {
    JavaClass("testsupport.Threads").CallStatic<void>("invoke", thread, target, method);
  }
  static void FireOn(const std::string& thread, const JavaObject& target, const std::string& method,
                     const JavaObject& arg) {
    JavaClass("testsupport.Threads").CallStatic<void>("invoke", thread, target, method, arg);
  }

  JavaObject activity;

 private:
  KitTestEnvironment::ConfigEdit edit_;
  int64_t jniWarnings_ = 0;
  std::unique_ptr<KitTestEnvironment> env_;
};
