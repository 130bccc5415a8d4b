#include "tests/android/support/TestJvm.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "engine/android/Java.h"

// The JVM uses SIGSEGV itself (implicit null checks, safepoint polls), so AddressSanitizer
// must not claim that signal and must let the JVM install its handler; LeakSanitizer would
// report the VM's own never-freed allocations at exit. These defaults apply to this test
// binary only (an ASAN_OPTIONS variable still overrides them).
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace engine::android::testing {

bool EnsureJvm() {
  static std::once_flag once;
  static bool started = false;
  static std::string error;
  std::call_once(once, [] {
    started = Jvm::StartEmbedded(RAILSKETCH_ANDROID_CLASSPATH,
                                 {"-Xcheck:jni", "-Xmx256m", "-XX:+UseSerialGC"}, &error);
  });
  if (!started) {
    ADD_FAILURE() << "no JVM for the Android tests: " << error
                  << " (install openjdk-17-jdk-headless; scripts/install-deps.sh does)";
  }
  return started;
}

}  // namespace engine::android::testing
