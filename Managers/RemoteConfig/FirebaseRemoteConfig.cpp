/*
 * Holds the one running instance and passes typed reads on to its platform plugin. Initialize
 * checks and extends the defaults, creates the instance, subscribes to the plugin and only then
 * starts it. A completed fetch comes back through that subscription to onFetchComplete, which
 * tells the game, then analytics, then the preferences.
 */
#include "Managers/RemoteConfig/FirebaseRemoteConfig.h"

#include <stdexcept>
#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/Core/KitPreferences.h"
#include "Managers/FirebaseAnalytics/Firebase.h"
#include "Managers/RemoteConfig/RemoteConfigPlatformParts.h"
#include "engine/core/Preferences.h"

namespace Velunor {
namespace {

std::unique_ptr<FirebaseRemoteConfig>& instance() {
  static auto* const created =
      new std::unique_ptr<FirebaseRemoteConfig>();  // never freed: SDK threads may reach it
  return *created;
}

// May be null, so both users test the pointer before they touch it.
engine::Preferences* preferences() { return KitPreferences("FirebaseRemoteConfig"); }

}  // namespace

std::string FirebaseRemoteConfig::PatternKey(int i) { return "ab_pattern" + std::to_string(i); }

FirebaseRemoteConfig* FirebaseRemoteConfig::Instance() { return instance().get(); }

void FirebaseRemoteConfig::Initialize() {
  RemoteConfigDefaults defaults;
  Initialize(defaults);
}

void FirebaseRemoteConfig::Initialize(RemoteConfigDefaults& defaultValues) {
  Initialize(defaultValues, nullptr);
}

void FirebaseRemoteConfig::Initialize(RemoteConfigDefaults& defaultValues,
                                      std::unique_ptr<FirebaseRemoteConfigPlugin> plugin) {
  if (instance()) {
    spdlog::warn("FirebaseRemoteConfig is already initialised; the second Initialize is ignored");
    return;
  }
  // All keys are checked before the next loop adds any. In a single loop, a map holding
  // "ab_pattern3" would be refused with "ab_pattern1" and "ab_pattern2" already added.
  for (int i = 1; i <= kPatternKeyCount; ++i) {
    if (defaultValues.Contains(PatternKey(i)))
      throw std::invalid_argument("FirebaseRemoteConfig: the defaults may not hold the key \"" +
                                  PatternKey(i) + "\"; the kit installs it itself");
  }
  for (int i = 1; i <= kPatternKeyCount; ++i) defaultValues.Add(PatternKey(i), "");

  // The constructor takes ownership of the plugin and initialises Firebase, so Firebase is set up
  // before the plugin's Initialize below touches the SDK.
  instance().reset(
      new FirebaseRemoteConfig(plugin ? std::move(plugin) : CreateFirebaseRemoteConfigPlugin()));
  FirebaseRemoteConfig& self = *instance();
  // Subscribed before the plugin starts, so that even an immediate completion is heard. The
  // handler looks the instance up again instead of capturing it, and does nothing once the
  // instance is gone.
  self.plugin->OnFetchComplete.Subscribe([] {
    if (FirebaseRemoteConfig* current = Instance()) current->onFetchComplete();
  });
  self.plugin->Initialize(defaultValues);
}

FirebaseRemoteConfig::FirebaseRemoteConfig(std::unique_ptr<FirebaseRemoteConfigPlugin> plugin)
    : plugin(std::move(plugin)) {
  Firebase::Initialize();
}

void FirebaseRemoteConfig::onFetchComplete() {
  // Listeners run first and can already read the new values; IsFetchedRemoteData still gives the
  // earlier answer while the first fetch is being reported.
  OnFetchComplete.Raise();
  for (int i = 1; i <= kPatternKeyCount; ++i) {
    const std::string key = PatternKey(i);
    const std::string value = GetString(key);
    // Empty is the installed default, so a pattern without a remote value sets no user property.
    if (value.empty()) continue;
    if (AnalyticsManager* analytics = AnalyticsManager::Instance())
      analytics->SetUserProperty(key, value);
  }
  if (engine::Preferences* prefs = preferences()) {
    prefs->SetInt(prefKey, 1);
    prefs->Save();
  }
}

// Without preferences the answer is false, even after a fetch in this run.
bool FirebaseRemoteConfig::IsFetchedRemoteData() const {
  const engine::Preferences* prefs = preferences();
  return prefs && prefs->GetInt(prefKey, 0) == 1;
}

int64_t FirebaseRemoteConfig::GetLong(const std::string& key) { return plugin->GetLong(key); }
double FirebaseRemoteConfig::GetDouble(const std::string& key) { return plugin->GetDouble(key); }
bool FirebaseRemoteConfig::GetBool(const std::string& key) { return plugin->GetBool(key); }
std::string FirebaseRemoteConfig::GetString(const std::string& key) {
  return plugin->GetString(key);
}

// Going through uint32_t drops the high half without a range check: 4294967301 (2^32 + 5) gives 5,
// and 3000000000 gives -1294967296.
int32_t FirebaseRemoteConfig::GetInt(const std::string& key) {
  return static_cast<int32_t>(static_cast<uint32_t>(GetLong(key)));
}

float FirebaseRemoteConfig::GetFloat(const std::string& key) {
  return static_cast<float>(GetDouble(key));
}

void FirebaseRemoteConfig::restoreInitialState() {
  auto& s = instance();
  s.reset();
}

}  // namespace Velunor
