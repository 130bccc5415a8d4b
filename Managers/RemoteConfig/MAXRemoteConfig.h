#pragma once
// Settings from the AppLovin SDK's variable service, for game code that starts it (this
// application does not).
//
// LoadVariables waits until the SDK is ready (MAXAdsInitializer), then asks it to load.
// Each update the SDK reports raises OnVariableUpdate with its keys and makes the
// preferences remember under prefKey that variables have arrived (flushed at once); both
// happen on the thread the SDK reports on, so subscribers must not assume the main thread.
// Getters answer the caller's default while the SDK is not ready, without asking it. The
// numeric getters read the variable's text: text that is no number gives the default, a
// number that does not fit the type throws std::out_of_range naming the key.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Managers/Core/KitEvent.h"
#include "Managers/RemoteConfig/MAXRemoteConfigPlugin.h"

namespace Velunor {

class MAXRemoteConfig {
 public:
  static constexpr const char* prefKey = "Velunor_MAXRemoteConfig_IsFetchedRemoteData";

  // The running instance, or nullptr before Initialize.
  static MAXRemoteConfig* Instance();
  // A second Initialize is ignored (with a warning): the running instance stays.
  static void Initialize();
  // With a given platform part (other platforms, tests).
  static void Initialize(std::unique_ptr<MAXRemoteConfigPlugin> plugin);

  KitEvent<const std::vector<std::string>&> OnVariableUpdate;

  bool IsFetchedRemoteData() const;
  void LoadVariables();

  bool GetBoolVariable(const std::string& key, bool defaultValue);
  std::string GetStringVariable(const std::string& key, const std::string& defaultValue);
  int32_t GetIntVariable(const std::string& key, int32_t defaultValue);
  int64_t GetLongVariable(const std::string& key, int64_t defaultValue);
  float GetFloatVariable(const std::string& key, float defaultValue);
  double GetDoubleVariable(const std::string& key, double defaultValue);

 private:
  explicit MAXRemoteConfig(std::unique_ptr<MAXRemoteConfigPlugin> plugin);
  void onVariableUpdate(const std::vector<std::string>& keys);

  std::unique_ptr<MAXRemoteConfigPlugin> plugin;
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
