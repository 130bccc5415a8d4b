#pragma once
// Test support for the kit's Android parts: the kit's test environment (engine, preferences,
// shipped configuration) in the Android-simulation mode, on the test JVM with fresh doubles
// (and their fresh current activity); and the doubles' call log read from C++.
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/Core/Platform.h"
#include "engine/android/Java.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"
#include "tests/android/support/TestJvm.h"

namespace androidkit {

using engine::android::JavaClass;
using engine::android::JavaObject;
using Lines = std::vector<std::string>;

// The doubles' log since the last take, oldest first, keeping only the lines that start with
// one of `prefixes` (all lines when none is given); the log is cleared.
inline Lines TakeCalls(std::initializer_list<std::string_view> prefixes = {}) {
  const JavaClass calls("testsupport.Calls");
  const std::string dump = calls.CallStatic<std::string>("dump");
  calls.CallStatic("clear");
  Lines out;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    bool keep = prefixes.size() == 0;
    for (std::string_view p : prefixes) keep = keep || std::string_view(line).starts_with(p);
    if (keep) out.push_back(line);
  }
  return out;
}

// The thread of the first logged call starting with `prefix` ("" when none), log kept.
inline std::string ThreadOf(const std::string& prefix) {
  return JavaClass("testsupport.Calls").CallStatic<std::string>("threadOf", prefix);
}

// Runs the doubles' delayed posts that fall due within `ms` (on their UI thread).
inline void AdvanceAndroidClock(int64_t ms) {
  JavaClass("testsupport.Clock").CallStatic("advance", ms);
}

class AndroidKitTest : public kittest::KitTest {
 protected:
  // Derived fixtures call this first and stop on a fatal failure.
  void SetUp() override {
    ASSERT_TRUE(engine::android::testing::EnsureJvm());
    JavaClass("testsupport.Reset").CallStatic("all");  // with a fresh current activity
    Velunor::Platform::Set(Velunor::Platform::Kind::AndroidSim);
  }
  void TearDown() override {
    // The kit first (it may still post to the doubles), then the doubles.
    Velunor::ResetKitForTests();
    JavaClass("testsupport.Reset").CallStatic("all");
  }
};

}  // namespace androidkit
