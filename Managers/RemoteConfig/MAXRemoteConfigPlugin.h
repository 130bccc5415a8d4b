#pragma once
// The platform part behind MAXRemoteConfig: the AppLovin SDK's variable service. Only
// called once the SDK is ready. OnVariableUpdate is raised with the keys of each update, on
// a thread of the SDK's choosing.
#include <string>
#include <vector>

#include "Managers/Core/KitEvent.h"

namespace Velunor {

class MAXRemoteConfigPlugin {
 public:
  virtual ~MAXRemoteConfigPlugin() = default;

  KitEvent<const std::vector<std::string>&> OnVariableUpdate;

  virtual void LoadVariables() = 0;
  virtual bool GetBoolVariable(const std::string& key, bool defaultValue) = 0;
  virtual std::string GetStringVariable(const std::string& key,
                                        const std::string& defaultValue) = 0;
};

}  // namespace Velunor
