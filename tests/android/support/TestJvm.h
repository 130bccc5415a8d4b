#pragma once
// The Android tests' JVM: started once per test process (JNI allows one VM) with
// -Xcheck:jni and the class path of the bridge's Java half and the Java doubles. Every
// Android test calls EnsureJvm() first. The VM's own messages still reach the console, and
// its -Xcheck:jni complaints are also counted, so tests can assert there were none.
#include <cstdint>

namespace engine::android::testing {

// True when the JVM runs. When it cannot be started the calling test fails with a message
// naming the cause (a missing JDK, a wrong class path) and the result is false, so tests
// can stop early: ASSERT_TRUE(EnsureJvm()).
bool EnsureJvm();

// How many warnings and errors -Xcheck:jni has printed so far in this process (a missed
// exception check, a local frame overflow, a wrong reference kind).
int64_t JniWarnings();

}  // namespace engine::android::testing
