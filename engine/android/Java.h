#pragma once
// The Java bridge: Java objects and classes seen from C++, calls with JNI signatures derived
// from the C++ argument and result types, static fields, Java interfaces implemented by C++
// objects, and runnables.
//
// Type mapping (argument and result):
//   bool -> boolean (Z)   int32_t -> int (I)   int64_t -> long (J)   float -> float (F)
//   double -> double (D)  std::string / const char* -> java.lang.String
//   JavaObject -> any reference type; the method is found by name, argument count and the
//                 arguments' run-time classes (assignable to the declared parameter types),
//                 then cached, so a parameter declared as android.content.Context accepts an
//                 activity. A null JavaObject matches any reference parameter.
//   void (result only).
// Guarantees:
//   - a JavaObject holds a global reference, released when the last copy goes; local
//     references made by a call are deleted before the call returns, so loops of calls do
//     not grow the local frame;
//   - a thread that calls in is attached to the JVM (as a daemon) on first use and detached
//     when it ends;
//   - a Java exception thrown by a call is cleared and logged with spdlog::error naming the
//     class and method; the call then returns the result type's zero (false, 0, "", null);
//     nothing throws into the game;
//   - callbacks from Java (JavaProxy::Invoke) run on the Java thread that made the call.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jni.h>

namespace engine::android {

// The process's JVM. On Android the platform glue adopts the application's VM; on the
// desktop (tests, tools) an embedded JVM is started once per process (JNI allows one).
class Jvm {
 public:
  static void Adopt(JavaVM* vm);
  // Where the JVM prints its own messages (its "vfprintf" option), for callers that watch
  // them (the tests count -Xcheck:jni warnings).
  using MessagePrinter = jint(JNICALL*)(FILE* stream, const char* format, va_list args);
  // Starts an embedded JVM with this class path and extra options ("-Xcheck:jni"), printing
  // its messages through `printer` when one is given. False, with `error` set, when no JVM
  // can be started; true at once when one runs already.
  static bool StartEmbedded(const std::string& classPath, const std::vector<std::string>& options,
                            std::string* error = nullptr, MessagePrinter printer = nullptr);
  static bool Running();
  // The calling thread's environment, attaching the thread when it is not yet.
  static JNIEnv* Env();
};

// Global references currently held by JavaObject handles (proxies included); the bridge's
// own per-process caches of classes and methods are not counted. For leak checks.
int64_t LiveGlobalRefs();

class JavaObject {
 public:
  JavaObject() = default;  // null
  // A new object: the constructor whose parameters match `args`. Null (and logged) when
  // the class or constructor is missing or the constructor throws.
  template <class... A>
  explicit JavaObject(const std::string& className, const A&... args);
  // Takes a local reference over (it is deleted); null stays null.
  static JavaObject FromLocal(jobject local);
  // A global reference of its own to `object`.
  static JavaObject FromGlobal(jobject object);

  JavaObject(const JavaObject& other);
  JavaObject& operator=(const JavaObject& other);
  JavaObject(JavaObject&& other) noexcept;
  JavaObject& operator=(JavaObject&& other) noexcept;
  ~JavaObject();

  bool IsNull() const { return ref_ == nullptr; }
  explicit operator bool() const { return ref_ != nullptr; }
  jobject Raw() const { return ref_; }
  // "java.lang.String", "android.widget.FrameLayout$LayoutParams"; "" for null.
  std::string ClassName() const;

  template <class R = void, class... A>
  R Call(const std::string& method, const A&... args) const;
  template <class R>
  R Get(const std::string& field) const;

  // Boxed values ("java.lang.Integer" etc.) and strings, for proxies and collections.
  static JavaObject Box(bool v);
  static JavaObject Box(int32_t v);
  static JavaObject Box(int64_t v);
  static JavaObject Box(float v);
  static JavaObject Box(double v);
  static JavaObject Box(const std::string& v);
  bool UnboxBool() const;
  int32_t UnboxInt() const;
  int64_t UnboxLong() const;
  float UnboxFloat() const;
  double UnboxDouble() const;
  // A java.lang.String's text (another object's toString()); "" for null.
  std::string ToStdString() const;

 private:
  jobject ref_ = nullptr;
};

class JavaClass {
 public:
  // "a.b.C" or "a.b.C$Inner". A missing class is logged; its calls return zero values.
  explicit JavaClass(const std::string& className);
  bool IsNull() const { return cls_.IsNull(); }
  template <class R = void, class... A>
  R CallStatic(const std::string& method, const A&... args) const;
  template <class R>
  R GetStatic(const std::string& field) const;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  JavaObject cls_;  // the java.lang.Class
};

// A C++ object behind a Java interface (a java.lang.reflect.Proxy whose handler reaches
// Invoke through a registered native method). Invoke runs on the calling Java thread;
// toString, hashCode and equals are answered by the bridge. The Java side may outlive
// the C++ object: calls after its destruction return null and are logged at debug.
class JavaProxy {
 public:
  explicit JavaProxy(std::string interfaceName);
  virtual ~JavaProxy();
  JavaProxy(const JavaProxy&) = delete;
  JavaProxy& operator=(const JavaProxy&) = delete;

  // The proxy as a Java object, to pass as an argument.
  const JavaObject& Object() const;
  const std::string& InterfaceName() const { return interface_; }

  // One call of an interface method; arguments boxed (primitives as java.lang.Integer...).
  // The result is returned to Java: a boxed value for primitive results, null for void.
  virtual JavaObject Invoke(const std::string& method, const std::vector<JavaObject>& args) = 0;

  // From now on Java calls answer null; returns once no other thread is inside Invoke (the
  // calling thread may be: an object can drop itself from its own Invoke). The destructor
  // does this too, but by then a subclass's members are gone: a subclass whose Invoke can
  // run on another thread calls Disconnect() first in its own destructor.
  void Disconnect();

 private:
  std::string interface_;
  int64_t handle_ = 0;  // the key Java calls come back with
  mutable JavaObject object_;
};

// A java.lang.Runnable that runs `run` when Java calls run().
class JavaRunnable final : public JavaProxy {
 public:
  explicit JavaRunnable(std::function<void()> run);
  ~JavaRunnable() override;
  JavaObject Invoke(const std::string& method, const std::vector<JavaObject>& args) override;

 private:
  std::function<void()> run_;
};

// Posts `work` to an activity's UI thread ("runOnUiThread" with a runnable that lives until
// it has run, then frees itself). Returns at once.
void RunOnUiThread(const JavaObject& activity, std::function<void()> work);

}  // namespace engine::android

// Template definitions (signature derivation, argument conversion).
#include "engine/android/JavaCall.inl"
