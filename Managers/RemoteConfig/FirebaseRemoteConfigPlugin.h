#pragma once
// The platform part behind FirebaseRemoteConfig: installs the local defaults, fetches and
// activates the remote values, and raises OnFetchComplete on the engine's main thread after
// each fetch that completed. Getters read the activated value, or the installed default for
// a key the remote side lacks; a value that cannot be read as the asked kind is an error
// thrown to the caller.
#include <cstdint>
#include <string>

#include "Managers/Core/KitEvent.h"
#include "Managers/RemoteConfig/RemoteConfigDefaults.h"

namespace Velunor {

class FirebaseRemoteConfigPlugin {
 public:
  virtual ~FirebaseRemoteConfigPlugin() = default;

  KitEvent<> OnFetchComplete;

  virtual void Initialize(const RemoteConfigDefaults& defaultValues) = 0;
  virtual int64_t GetLong(const std::string& key) = 0;
  virtual double GetDouble(const std::string& key) = 0;
  virtual bool GetBool(const std::string& key) = 0;
  virtual std::string GetString(const std::string& key) = 0;
};

}  // namespace Velunor
