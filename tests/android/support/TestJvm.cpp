#include "tests/android/support/TestJvm.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/android/Java.h"

// The JVM uses SIGSEGV itself (implicit null checks, safepoint polls), so AddressSanitizer
// must not claim that signal and must let the JVM install its handler; LeakSanitizer would
// report the VM's own never-freed allocations at exit. These defaults apply to this test
// binary only (an ASAN_OPTIONS variable still overrides them).
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace engine::android::testing {
namespace {

std::atomic<int64_t> g_warnings{0};

// The VM's printf: passes every message on and counts -Xcheck:jni's complaints.
jint JNICALL CountingPrintf(FILE* stream, const char* format, va_list args) {
  char buffer[2048];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (std::strstr(buffer, "WARNING in native method") != nullptr ||
      std::strstr(buffer, "FATAL ERROR in native method") != nullptr) {
    ++g_warnings;
  }
  std::fputs(buffer, stream);
  return n;
}

bool Start(std::string* error) {
  if (!Jvm::StartEmbedded(RAILSKETCH_ANDROID_CLASSPATH,
                          {"-Xcheck:jni", "-Xmx256m", "-XX:+UseSerialGC"}, error,
                          &CountingPrintf))
    return false;
  if (!Jvm::Running()) {
    *error = "the bridge could not adopt the started JVM";
    return false;
  }
  return true;
}

}  // namespace

bool EnsureJvm() {
  static std::once_flag once;
  static bool started = false;
  static std::string error;
  std::call_once(once, [] { started = Start(&error); });
  if (!started) {
    ADD_FAILURE() << "no JVM for the Android tests: " << error
                  << " (install openjdk-17-jdk-headless; scripts/install-deps.sh does)";
  }
  return started;
}

int64_t JniWarnings() { return g_warnings.load(); }

}  // namespace engine::android::testing
