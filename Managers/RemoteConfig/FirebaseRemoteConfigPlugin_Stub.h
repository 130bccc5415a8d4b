#pragma once
// Desktop stand-in for Firebase Remote Config: no remote side. Initialize keeps the
// defaults and, kFetchDelaySeconds of real time later (the kit clock), raises
// OnFetchComplete once on the main thread. Getters read the defaults' text forms: an absent
// key gives 0, 0.0, false or ""; text of another kind throws std::invalid_argument (or
// std::out_of_range for a number that does not fit), naming the key.
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin.h"
#include "engine/task/Task.h"

namespace Velunor {

class FirebaseRemoteConfigPlugin_Stub : public FirebaseRemoteConfigPlugin {
 public:
  static constexpr double kFetchDelaySeconds = 5.0;

  void Initialize(const RemoteConfigDefaults& defaultValues) override;
  int64_t GetLong(const std::string& key) override;
  double GetDouble(const std::string& key) override;
  bool GetBool(const std::string& key) override;
  std::string GetString(const std::string& key) override;

 private:
  engine::task::Task<> raiseFetchCompleteLater();

  RemoteConfigDefaults defaultValues;
  engine::task::Task<> fetch;
};

}  // namespace Velunor
