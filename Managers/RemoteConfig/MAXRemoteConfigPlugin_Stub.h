#pragma once
// Desktop stand-in for the AppLovin variable service: no variables. Each LoadVariables
// raises OnVariableUpdate once, with no keys, kLoadDelaySeconds of real time later (the kit
// clock), on the main thread; the getters return the caller's default.
#include <vector>

#include "Managers/RemoteConfig/MAXRemoteConfigPlugin.h"
#include "engine/task/Task.h"

namespace Velunor {

class MAXRemoteConfigPlugin_Stub : public MAXRemoteConfigPlugin {
 public:
  static constexpr double kLoadDelaySeconds = 5.0;

  void LoadVariables() override;
  bool GetBoolVariable(const std::string&, bool defaultValue) override { return defaultValue; }
  std::string GetStringVariable(const std::string&, const std::string& defaultValue) override {
    return defaultValue;
  }

 private:
  engine::task::Task<> raiseUpdateLater();

  std::vector<engine::task::Task<>> loads;
};

}  // namespace Velunor
