// Java interfaces implemented by C++ objects: a registry from handle to object that forgets
// an object when it is destroyed, the native method the Java handler calls, runnables and
// posting to the UI thread.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/android/Java.h"
#include "engine/android/JniSupport.h"

namespace engine::android {
namespace {

// Handles are never reused, so a Java proxy that outlives its C++ object can only miss.
// Each entry also lists the threads inside its Invoke: the destructor waits for the other
// threads to leave (an SDK thread calling back while the game drops the listener), but
// not for its own (an object that frees itself from Invoke).
struct Entry {
  JavaProxy* proxy = nullptr;
  std::vector<std::thread::id> inside;
};
std::mutex g_registryMutex;
std::condition_variable g_left;
std::unordered_map<int64_t, std::shared_ptr<Entry>> g_registry;
std::atomic<int64_t> g_nextHandle{1};

// Marks the calling thread inside the entry's Invoke for the scope's life.
class Inside {
 public:
  explicit Inside(int64_t handle) {
    std::lock_guard lock(g_registryMutex);
    const auto it = g_registry.find(handle);
    if (it == g_registry.end()) return;
    entry_ = it->second;
    entry_->inside.push_back(std::this_thread::get_id());
  }
  ~Inside() {
    if (!entry_) return;
    std::lock_guard lock(g_registryMutex);
    auto& inside = entry_->inside;
    inside.erase(std::find(inside.begin(), inside.end(), std::this_thread::get_id()));
    g_left.notify_all();
  }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
  JavaProxy* proxy() const { return entry_ ? entry_->proxy : nullptr; }

 private:
  std::shared_ptr<Entry> entry_;
};

jobject JNICALL InvokeNative(JNIEnv* env, jclass, jlong handle, jstring method, jobjectArray args) {
  const std::string name = internal::ToUtf8(env, method);
  const Inside inside(handle);
  JavaProxy* const proxy = inside.proxy();
  if (proxy == nullptr) {
    spdlog::debug("Java: {} called on a native proxy (#{}) that is gone", name, handle);
    return nullptr;
  }
  std::vector<JavaObject> values;
  const jsize count = args == nullptr ? 0 : env->GetArrayLength(args);
  values.reserve(static_cast<size_t>(count));
  for (jsize i = 0; i < count; ++i) {
    values.push_back(JavaObject::FromLocal(env->GetObjectArrayElement(args, i)));
  }
  // Copied first: an object may free itself inside Invoke.
  const std::string owner = proxy->InterfaceName();
  try {
    const JavaObject result = proxy->Invoke(name, values);
    return result.IsNull() ? nullptr : env->NewLocalRef(result.Raw());
  } catch (const std::exception& e) {
    spdlog::error("Java: the native {} of {} threw: {}", name, owner, e.what());
  } catch (...) {
    spdlog::error("Java: the native {} of {} threw", name, owner);
  }
  return nullptr;
}

// Runs its work once, then frees itself: it is owned by the pending Java call.
class OneShotRunnable final : public JavaProxy {
 public:
  explicit OneShotRunnable(std::function<void()> work)
      : JavaProxy("java.lang.Runnable"), work_(std::move(work)) {}

  JavaObject Invoke(const std::string& method, const std::vector<JavaObject>&) override {
    if (method != "run") return {};
    std::function<void()> work = std::move(work_);
    std::unique_ptr<OneShotRunnable> self(this);  // gone before the work, even if it throws
    self.reset();
    if (work) work();
    return {};
  }

 private:
  std::function<void()> work_;
};

}  // namespace

namespace internal {

void RegisterProxyNatives(JNIEnv* env, jclass handlerClass) {
  JNINativeMethod method{};
  method.name = const_cast<char*>("invokeNative");
  method.signature =
      const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;");
  method.fnPtr = reinterpret_cast<void*>(&InvokeNative);
  if (env->RegisterNatives(handlerClass, &method, 1) != JNI_OK) {
    TakeException(env, "registering railsketch.bridge.NativeInvocationHandler.invokeNative");
  }
}

}  // namespace internal

JavaProxy::JavaProxy(std::string interfaceName)
    : interface_(std::move(interfaceName)), handle_(g_nextHandle.fetch_add(1)) {
  {
    auto entry = std::make_shared<Entry>();
    entry->proxy = this;
    std::lock_guard lock(g_registryMutex);
    g_registry.emplace(handle_, std::move(entry));
  }
  const internal::JniCache* c = Jvm::Running() ? internal::Cache() : nullptr;
  if (c == nullptr || c->handlerClass == nullptr) {
    spdlog::error("Java: no bridge handler class; {} cannot be implemented in C++", interface_);
    return;
  }
  object_ = detail::Take<JavaObject>(detail::CallMethod(
      nullptr, c->handlerClass, "railsketch.bridge.NativeInvocationHandler", "create",
      {detail::MakeArg(handle_), detail::MakeArg(interface_)}, detail::Kind::kObject));
}

JavaProxy::~JavaProxy() { Disconnect(); }

void JavaProxy::Disconnect() {
  std::unique_lock lock(g_registryMutex);
  const auto it = g_registry.find(handle_);
  if (it == g_registry.end()) return;
  const std::shared_ptr<Entry> entry = it->second;
  g_registry.erase(it);  // no new call gets in
  const std::thread::id self = std::this_thread::get_id();
  g_left.wait(lock, [&] {
    return std::all_of(entry->inside.begin(), entry->inside.end(),
                       [&](const std::thread::id& id) { return id == self; });
  });
}

const JavaObject& JavaProxy::Object() const { return object_; }

JavaRunnable::JavaRunnable(std::function<void()> run)
    : JavaProxy("java.lang.Runnable"), run_(std::move(run)) {}

JavaRunnable::~JavaRunnable() { Disconnect(); }

JavaObject JavaRunnable::Invoke(const std::string& method, const std::vector<JavaObject>&) {
  if (method == "run" && run_) run_();
  return {};
}

void RunOnUiThread(const JavaObject& activity, std::function<void()> work) {
  if (activity.IsNull()) {
    spdlog::error("Java: runOnUiThread on a null activity; the work is dropped");
    return;
  }
  auto runnable = std::make_unique<OneShotRunnable>(std::move(work));
  const JavaObject target = runnable->Object();
  if (target.IsNull()) return;  // logged by the proxy
  // Ownership passes to the Java side before the call: the UI thread may run (and free) the
  // runnable before runOnUiThread returns here.
  OneShotRunnable* posted = runnable.release();
  const detail::Result r =
      detail::CallMethod(activity.Raw(), nullptr, std::string(), "runOnUiThread",
                         {detail::MakeArg(target)}, detail::Kind::kVoid);
  if (!r.ok) {
    spdlog::error("Java: runOnUiThread failed; the work is dropped");
    std::unique_ptr<OneShotRunnable> reclaimed(posted);
  }
}

}  // namespace engine::android
