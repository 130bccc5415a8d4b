#pragma once
// Typed settings from Firebase Remote Config, for game code that starts it (this
// application does not).
//
// Initialize installs the caller's defaults plus the five A/B pattern keys ("ab_pattern1"
// to "ab_pattern5", each defaulting to "") and starts the fetch. After each completed fetch,
// on the main thread: OnFetchComplete is raised, every pattern key with a non-empty value
// becomes an analytics user property of that name (when the analytics manager runs; it
// waits for consent there like any report), and the preferences remember under prefKey
// that remote data has arrived (flushed at once). Failed fetches are the platform part's to
// retry; the caller hears nothing of them.
#include <cstdint>
#include <memory>
#include <string>

#include "Managers/Core/KitEvent.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin.h"
#include "Managers/RemoteConfig/RemoteConfigDefaults.h"

namespace Velunor {

class FirebaseRemoteConfig {
 public:
  static constexpr const char* prefKey = "Velunor_FirebaseRemoteConfig_IsFetchedRemoteData";
  static constexpr int kPatternKeyCount = 5;

  // "ab_pattern" followed by the digit i (1 to 5).
  static std::string PatternKey(int i);

  // The running instance, or nullptr before Initialize.
  static FirebaseRemoteConfig* Instance();

  // Starts with no defaults of the caller's.
  static void Initialize();
  // Adds the pattern keys to `defaultValues` in place and starts. A map that already holds
  // one of them is refused with std::invalid_argument, before anything changes. A second
  // Initialize is ignored (with a warning): the running instance stays.
  static void Initialize(RemoteConfigDefaults& defaultValues);
  // The same with a given platform part (other platforms, tests).
  static void Initialize(RemoteConfigDefaults& defaultValues,
                         std::unique_ptr<FirebaseRemoteConfigPlugin> plugin);

  // Raised on the main thread after each completed fetch, before the pattern properties.
  KitEvent<> OnFetchComplete;

  // Whether remote data has arrived at least once, in this or an earlier run.
  bool IsFetchedRemoteData() const;

  // The activated value of `key`, or its default. Errors of the platform part (a value that
  // is not of the asked kind) reach the caller.
  int64_t GetLong(const std::string& key);
  double GetDouble(const std::string& key);
  bool GetBool(const std::string& key);
  std::string GetString(const std::string& key);
  // GetLong's low 32 bits.
  int32_t GetInt(const std::string& key);
  // GetDouble in single precision.
  float GetFloat(const std::string& key);

 private:
  explicit FirebaseRemoteConfig(std::unique_ptr<FirebaseRemoteConfigPlugin> plugin);
  void onFetchComplete();

  std::unique_ptr<FirebaseRemoteConfigPlugin> plugin;
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
