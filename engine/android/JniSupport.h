#pragma once
// Internals shared by the bridge's sources: the classes and method ids resolved once when a
// JVM is adopted, exception logging, UTF-8 <-> Java string conversion and a scoped local
// frame. Not for use outside engine/android.
#include <string>

#include <jni.h>

namespace engine::android::internal {

// Global references and ids that live as long as the process; filled by Jvm::Adopt.
struct JniCache {
  jclass classClass = nullptr;
  jclass stringClass = nullptr;
  jclass objectClass = nullptr;
  jclass executableClass = nullptr;
  jclass methodClass = nullptr;
  jclass fieldClass = nullptr;
  jclass handlerClass = nullptr;  // railsketch.bridge.NativeInvocationHandler, may be null
  jobject loader = nullptr;       // the handler's class loader: finds the app's classes
  jmethodID forName = nullptr;    // Class.forName(String, boolean, ClassLoader)
  jmethodID classGetName = nullptr;
  jmethodID classGetMethods = nullptr;
  jmethodID classGetConstructors = nullptr;
  jmethodID classGetField = nullptr;
  jmethodID classIsAssignableFrom = nullptr;
  jmethodID executableGetName = nullptr;
  jmethodID executableGetParameterTypes = nullptr;
  jmethodID executableGetModifiers = nullptr;
  jmethodID methodGetReturnType = nullptr;
  jmethodID methodIsBridge = nullptr;
  jmethodID fieldGetType = nullptr;
  jmethodID fieldGetModifiers = nullptr;
  jmethodID objectToString = nullptr;
};

// Null until a JVM has been adopted.
const JniCache* Cache();

// Clears a pending Java exception and logs it with `where` ("a.b.C.method"); true when
// there was one.
bool TakeException(JNIEnv* env, const std::string& where);

std::string ToUtf8(JNIEnv* env, jstring text);
jstring NewJavaString(JNIEnv* env, const std::string& utf8);

// The run-time class name of `object` ("" for null or on failure).
std::string ClassNameOf(JNIEnv* env, jobject object);
// The name of a java.lang.Class ("int", "a.b.C$D", "[I").
std::string NameOfClass(JNIEnv* env, jobject cls);

// Registers the handler's native method; called once by Jvm::Adopt.
void RegisterProxyNatives(JNIEnv* env, jclass handlerClass);

// PushLocalFrame / PopLocalFrame for a scope: every local reference made inside is gone
// when it ends.
class LocalFrame {
 public:
  LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
    ok_ = env_->PushLocalFrame(capacity) == 0;
    if (!ok_) env_->ExceptionClear();  // OutOfMemoryError: nothing was pushed
  }
  ~LocalFrame() {
    if (ok_) env_->PopLocalFrame(nullptr);
  }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;
  bool ok() const { return ok_; }

 private:
  JNIEnv* env_;
  bool ok_ = false;
};

}  // namespace engine::android::internal
