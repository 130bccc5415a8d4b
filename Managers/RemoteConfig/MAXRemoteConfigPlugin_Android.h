#pragma once
// The AppLovin SDK's variable service on Android, through the Java bridge. LoadVariables
// sets the plugin's listener on the service and asks it to load; each "onVariablesUpdate"
// the SDK sends raises OnVariableUpdate with the bundle's keys, on the SDK's thread. The
// getters ask the service ("getBoolean", "getString") with the caller's default. Only
// called once the SDK is ready.
#include <memory>
#include <string>
#include <vector>

#include "Managers/RemoteConfig/MAXRemoteConfigPlugin.h"
#include "engine/android/Java.h"

namespace Velunor {

class MAXRemoteConfigPlugin_Android : public MAXRemoteConfigPlugin {
 public:
  // The bridge object behind "com.applovin.sdk.AppLovinVariableService$OnVariablesUpdateListener".
  class MAXAdsVariableServiceListener final : public engine::android::JavaProxy {
   public:
    MAXAdsVariableServiceListener();
    KitEvent<const std::vector<std::string>&> OnVariableUpdate;
    // "onVariablesUpdate"(bundle): OnVariableUpdate with the bundle's keys.
    engine::android::JavaObject Invoke(
        const std::string& method, const std::vector<engine::android::JavaObject>& args) override;
  };

  MAXRemoteConfigPlugin_Android();

  void LoadVariables() override;
  bool GetBoolVariable(const std::string& key, bool defaultValue) override;
  std::string GetStringVariable(const std::string& key, const std::string& defaultValue) override;

 private:
  std::unique_ptr<MAXAdsVariableServiceListener> variableServiceListener;
};

}  // namespace Velunor
