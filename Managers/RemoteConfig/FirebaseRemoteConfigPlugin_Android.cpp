/*
 * Drives the Java Remote Config object: defaults go in first, then a fetch starts whose listener
 * begins activation, and delayed polls watch the activation until it is complete. Success raises
 * OnFetchComplete through the main-thread queue; failure of either step schedules a new fetch.
 * Each Java callback is a proxy owned by this plugin, which moves through the live, retired and
 * freeable lists so that it is not destroyed while its own call is still running. The callbacks
 * hold plain pointers to the plugin, so it must outlive them.
 */
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin_Android.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/Config/AppConfig.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigBehaviour.h"

namespace Velunor {

using engine::android::JavaClass;
using engine::android::JavaObject;
using engine::android::JavaProxy;
using engine::android::JavaRunnable;

// The string names the Java interface the proxy stands for. The plugin is held by reference
// because it owns this listener through its proxy lists.
FirebaseRemoteConfigPlugin_Android::OnCompleteListener::OnCompleteListener(
    FirebaseRemoteConfigPlugin_Android& plugin, JavaObject firebaseRemoteConfig,
    std::function<void(bool)> onCompleteAction)
    : JavaProxy("com.google.android.gms.tasks.OnCompleteListener"),
      plugin(plugin),
      firebaseRemoteConfig(std::move(firebaseRemoteConfig)),
      onCompleteAction(std::move(onCompleteAction)) {}

JavaObject FirebaseRemoteConfigPlugin_Android::OnCompleteListener::Invoke(
    const std::string& method, const std::vector<JavaObject>& args) {
  if (method != "onComplete") return {};
  const JavaObject task = args.empty() ? JavaObject() : args[0];
  // A failed fetch skips activation and reports false at once; otherwise the action is called
  // later, from a poll, with the activation's result.
  if (!task.Call<bool>("isSuccessful")) {
    onCompleteAction(false);
  } else {
    const JavaObject activateTask = firebaseRemoteConfig.Call<JavaObject>("activate");
    waitActivate(activateTask, onCompleteAction, kFirstActivationPollMs);
  }
  // Must stay the last use of the plugin's lists here: retiring only moves the proxy, so this
  // object is still valid for the return.
  plugin.retire(this);  // one task, one completion
  return {};
}

void FirebaseRemoteConfigPlugin_Android::OnCompleteListener::waitActivate(
    JavaObject activateTask, std::function<void(bool)> onCompleted, int64_t waitMilliSec) {
  // The polls belong to the plugin: this listener is retired once onComplete returns.
  plugin.pollActivation(std::move(activateTask), std::move(onCompleted), waitMilliSec);
}

// Looks at the task once per delayed step instead of blocking the looper. The first look comes
// after the caller's delay, later ones after kActivationPollMs. Task and action are copied into
// each step, since the listener that began the polling may be gone by then.
void FirebaseRemoteConfigPlugin_Android::pollActivation(JavaObject activateTask,
                                                        std::function<void(bool)> onCompleted,
                                                        int64_t delayMs) {
  postDelayed(delayMs, [this, activateTask, onCompleted] {
    if (activateTask.Call<bool>("isComplete"))
      onCompleted(activateTask.Call<bool>("isSuccessful"));
    else
      pollActivation(activateTask, onCompleted, kActivationPollMs);
  });
}

void FirebaseRemoteConfigPlugin_Android::Initialize(const RemoteConfigDefaults& defaultValues) {
  // Comes first so that the object which drains the main-thread queue exists before a fetch can
  // post its result.
  FirebaseRemoteConfigBehaviour::Initialize();
  // Without a configuration, cacheExpirationSec keeps the value it already has.
  if (const std::shared_ptr<AppConfig> config = AppConfig::Instance())
    cacheExpirationSec = config->FirebaseRemoteConfig.CacheExpirationSec;
  firebaseRemoteConfig = JavaClass(kSdkClass).CallStatic<JavaObject>("getInstance");
  if (firebaseRemoteConfig.IsNull()) {
    spdlog::error("FirebaseRemoteConfig (Android): {}.getInstance gave no object; no fetch",
                  kSdkClass);
    return;
  }
  // Defaults are handed over before the fetch starts, so keys the remote side lacks have a value
  // from the outset.
  setDefaultValues(defaultValues);
  fetch();
}

void FirebaseRemoteConfigPlugin_Android::setDefaultValues(
    const RemoteConfigDefaults& defaultValues) {
  const JavaObject map("java.util.HashMap");
  for (const auto& [key, value] : defaultValues) {
    JavaObject boxed;
    // The C++ type given to Box decides the Java type, so each kind is read through its matching
    // accessor. A Bool is stored as an integer and compared with 0 to become a real bool; kinds
    // with no counterpart here travel as text.
    switch (value.kind()) {
      case RemoteConfigValue::Kind::Int:
      case RemoteConfigValue::Kind::Long:
        boxed = JavaObject::Box(value.integer());
        break;
      case RemoteConfigValue::Kind::Double:
        boxed = JavaObject::Box(value.number());
        break;
      case RemoteConfigValue::Kind::Bool:
        boxed = JavaObject::Box(value.integer() != 0);
        break;
      case RemoteConfigValue::Kind::String:
      case RemoteConfigValue::Kind::Other:
        boxed = JavaObject::Box(value.TextForm());
        break;
    }
    // Java's put returns the previous value, hence the JavaObject result that is dropped.
    map.Call<JavaObject>("put", JavaObject::Box(key), boxed);
  }
  firebaseRemoteConfig.Call("setDefaults", map);
}

void FirebaseRemoteConfigPlugin_Android::fetch() {
  // Each attempt gets a new listener, because a listener is retired after its one completion. It
  // is kept before the task exists, so it is already owned when the SDK calls it.
  JavaProxy& listener = keep(std::make_unique<OnCompleteListener>(
      *this, firebaseRemoteConfig, [this](bool ok) { onFetchResult(ok); }));
  const JavaObject task = firebaseRemoteConfig.Call<JavaObject>("fetch", cacheExpirationSec);
  if (task.IsNull()) {
    spdlog::error("FirebaseRemoteConfig (Android): \"fetch\" gave no task; retrying in {} ms",
                  kFetchRetryMs);
    // No task means onComplete will not come, so the listener has to be retired here.
    retire(&listener);
    postDelayed(kFetchRetryMs, [this] { fetch(); });
    return;
  }
  task.Call<JavaObject>("addOnCompleteListener", listener.Object());
}

// True means that fetch and activation both succeeded. Only this outcome crosses to the engine's
// main thread; a retry is posted straight to Android's main looper.
void FirebaseRemoteConfigPlugin_Android::onFetchResult(bool ok) {
  if (ok) {
    FirebaseRemoteConfigBehaviour::RunOnMainThread([this] { OnFetchComplete.Raise(); });
    return;
  }
  spdlog::info("FirebaseRemoteConfig (Android): fetch or activation failed; again in {} ms",
               kFetchRetryMs);
  postDelayed(kFetchRetryMs, [this] { fetch(); });
}

void FirebaseRemoteConfigPlugin_Android::postDelayed(int64_t delayMs, std::function<void()> work) {
  // The runnable has to retire itself, but its address is known only once keep returns. This
  // shared slot is filled in before the runnable is posted, so the closure finds the address when
  // it runs.
  auto self = std::make_shared<const JavaProxy*>(nullptr);
  JavaProxy& runnable = keep(std::make_unique<JavaRunnable>([this, self, work = std::move(work)] {
    // Catching here keeps the exception out of the Java call and lets the runnable still reach
    // retire.
    try {
      work();
    } catch (const std::exception& e) {
      spdlog::error("FirebaseRemoteConfig (Android): a delayed step failed: {}", e.what());
    }
    retire(*self);
  }));
  *self = &runnable;
  const JavaObject looper = JavaClass("android.os.Looper").CallStatic<JavaObject>("getMainLooper");
  const JavaObject handler("android.os.Handler", looper);
  if (!handler.Call<bool>("postDelayed", runnable.Object(), delayMs))
    spdlog::error("FirebaseRemoteConfig (Android): the main looper refused a delayed step");
}

// Takes ownership and moves older proxies on by one stage. One retired before this call becomes
// freeable now and is destroyed by the next keep: retire A, keep B (A is freeable), keep C (A is
// freed). That gap lets A's last call return first.
JavaProxy& FirebaseRemoteConfigPlugin_Android::keep(std::unique_ptr<JavaProxy> proxy) {
  std::vector<std::unique_ptr<JavaProxy>> toFree;
  // Taken before the move; the object stays at its address while the owning pointer passes between
  // lists, so the reference holds until the proxy is freed.
  JavaProxy& kept = *proxy;
  {
    std::lock_guard lock(proxiesMutex);
    toFree.swap(freeableProxies);
    freeableProxies.swap(retiredProxies);
    liveProxies.push_back(std::move(proxy));
  }
  return kept;  // toFree goes here, outside the lock
}

// The lock is needed because SDK callbacks and looper steps may come from different threads. A
// proxy that is not live, such as one already retired, is ignored.
void FirebaseRemoteConfigPlugin_Android::retire(const JavaProxy* proxy) {
  std::lock_guard lock(proxiesMutex);
  const auto it = std::find_if(liveProxies.begin(), liveProxies.end(),
                               [proxy](const auto& p) { return p.get() == proxy; });
  if (it == liveProxies.end()) return;
  retiredProxies.push_back(std::move(*it));
  liveProxies.erase(it);
}

// The four getters ask the Java object on each call and cache nothing, so a value can change
// between two reads when an activation falls between them.
int64_t FirebaseRemoteConfigPlugin_Android::GetLong(const std::string& key) {
  return firebaseRemoteConfig.Call<int64_t>("getLong", key);
}

double FirebaseRemoteConfigPlugin_Android::GetDouble(const std::string& key) {
  return firebaseRemoteConfig.Call<double>("getDouble", key);
}

bool FirebaseRemoteConfigPlugin_Android::GetBool(const std::string& key) {
  return firebaseRemoteConfig.Call<bool>("getBoolean", key);
}

std::string FirebaseRemoteConfigPlugin_Android::GetString(const std::string& key) {
  return firebaseRemoteConfig.Call<std::string>("getString", key);
}

}  // namespace Velunor
