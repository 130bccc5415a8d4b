#pragma once
// Firebase Remote Config on Android, through the Java bridge.
//
// Initialize installs the defaults in a "java.util.HashMap" (32-bit and 64-bit integers as
// java.lang.Long, doubles as java.lang.Double, bools as java.lang.Boolean, strings and any
// other value by its text as java.lang.String), hands it to "setDefaults" and fetches with
// the configured cache expiration. A fetch that completes is activated; the activation
// task is polled on the Android main looper 200 ms later and then every 1000 ms until it
// completes. A completed fetch and activation raises OnFetchComplete on the engine's main
// thread (through FirebaseRemoteConfigBehaviour); a failed fetch or activation fetches again
// 2000 ms later, without limit. Getters read "getLong", "getDouble", "getBoolean" and
// "getString" of the SDK object; a key the activated values lack gives its installed
// default. Getters may be called from any thread after Initialize.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin.h"
#include "engine/android/Java.h"

namespace Velunor {

class FirebaseRemoteConfigPlugin_Android : public FirebaseRemoteConfigPlugin {
 public:
  static constexpr const char* kSdkClass = "com.google.firebase.remoteconfig.FirebaseRemoteConfig";
  static constexpr int64_t kFirstActivationPollMs = 200;
  static constexpr int64_t kActivationPollMs = 1000;
  static constexpr int64_t kFetchRetryMs = 2000;

  // The fetch task's "com.google.android.gms.tasks.OnCompleteListener". onComplete(task)
  // runs on a thread of the SDK's choosing: a failed task gives onCompleteAction(false);
  // a successful one activates and waits for the activation.
  class OnCompleteListener final : public engine::android::JavaProxy {
   public:
    OnCompleteListener(FirebaseRemoteConfigPlugin_Android& plugin,
                       engine::android::JavaObject firebaseRemoteConfig,
                       std::function<void(bool)> onCompleteAction);
    engine::android::JavaObject Invoke(
        const std::string& method, const std::vector<engine::android::JavaObject>& args) override;

   private:
    // Polls `activateTask` after `waitMilliSec` on the Android main looper, then every
    // kActivationPollMs until it completes; then onCompleted(its "isSuccessful").
    void waitActivate(engine::android::JavaObject activateTask,
                      std::function<void(bool)> onCompleted, int64_t waitMilliSec);

    FirebaseRemoteConfigPlugin_Android& plugin;
    const engine::android::JavaObject firebaseRemoteConfig;
    const std::function<void(bool)> onCompleteAction;
  };

  void Initialize(const RemoteConfigDefaults& defaultValues) override;
  int64_t GetLong(const std::string& key) override;
  double GetDouble(const std::string& key) override;
  bool GetBool(const std::string& key) override;
  std::string GetString(const std::string& key) override;

 private:
  void setDefaultValues(const RemoteConfigDefaults& defaultValues);
  void fetch();
  void onFetchResult(bool ok);
  void pollActivation(engine::android::JavaObject activateTask,
                      std::function<void(bool)> onCompleted, int64_t delayMs);
  // Runs `work` on the Android main looper after `delayMs` ("postDelayed" of a Handler).
  void postDelayed(int64_t delayMs, std::function<void()> work);
  // Keeps a bridge object alive while Java may call it; retire() marks it done. Retired
  // objects are freed two hand-offs later, never while they run.
  engine::android::JavaProxy& keep(std::unique_ptr<engine::android::JavaProxy> proxy);
  void retire(const engine::android::JavaProxy* proxy);

  // Written once by Initialize on the main thread, before any fetch starts.
  engine::android::JavaObject firebaseRemoteConfig;
  // AppConfig's cache expiration, read on the main thread: retries fetch from the looper.
  int64_t cacheExpirationSec = 86400;

  std::mutex proxiesMutex;  // guards the three lists below
  std::vector<std::unique_ptr<engine::android::JavaProxy>> liveProxies;
  std::vector<std::unique_ptr<engine::android::JavaProxy>> retiredProxies;
  std::vector<std::unique_ptr<engine::android::JavaProxy>> freeableProxies;
};

}  // namespace Velunor
