#pragma once
// The Android tests' JVM: started once per test process (JNI allows one VM) with
// -Xcheck:jni and the class path of the bridge's Java half and the Java doubles. Every
// Android test calls EnsureJvm() first.
namespace engine::android::testing {

// True when the JVM runs. When it cannot be started the calling test fails with a message
// naming the cause (a missing JDK, a wrong class path) and the result is false, so tests
// can stop early: ASSERT_TRUE(EnsureJvm()).
bool EnsureJvm();

}  // namespace engine::android::testing
