/*
 * Holds one process-wide instance that puts readiness checks and number parsing in front of a
 * platform plugin. Reads go down: the bool and string getters ask the plugin once the SDK is
 * initialised, and the numeric getters parse what the string getter returns. Updates come up: the
 * constructor subscribes to the plugin's event, and the handler passes the keys on and then stores
 * the fetched flag. Initialize has to run before Instance() gives anything but nullptr.
 */
#include "Managers/RemoteConfig/MAXRemoteConfig.h"

#include <stdexcept>
#include <utility>

#include <spdlog/spdlog.h>

#include "Managers/Core/KitPreferences.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "Managers/RemoteConfig/RemoteConfigPlatformParts.h"
#include "Managers/RemoteConfig/RemoteConfigText.h"
#include "engine/core/Preferences.h"

namespace Velunor {
namespace {

// The holder itself lives on the heap, so no static destructor destroys the instance at process
// exit.
std::unique_ptr<MAXRemoteConfig>& instance() {
  static auto* const created =
      new std::unique_ptr<MAXRemoteConfig>();  // never freed: SDK threads may reach it
  return *created;
}

engine::Preferences* preferences() { return KitPreferences("MAXRemoteConfig"); }

// The parsed number; the default for text that is no number; an error when it does not fit.
template <class T>
T NumberOrDefault(const TextParse<T>& parsed, T defaultValue, const std::string& key,
                  const std::string& text, const char* kind) {
  // OutOfRange leaves the switch for the throw below, so a number too large for the type is
  // reported and never replaced by the default.
  switch (parsed.status) {
    case TextParseStatus::Ok:
      return parsed.value;
    case TextParseStatus::NotANumber:
      return defaultValue;
    case TextParseStatus::OutOfRange:
      break;
  }
  throw std::out_of_range("MAXRemoteConfig: the variable \"" + key + "\" = \"" + text +
                          "\" does not fit " + kind);
}

}  // namespace

MAXRemoteConfig* MAXRemoteConfig::Instance() { return instance().get(); }

void MAXRemoteConfig::Initialize() { Initialize(nullptr); }

void MAXRemoteConfig::Initialize(std::unique_ptr<MAXRemoteConfigPlugin> plugin) {
  if (instance()) {
    spdlog::warn("MAXRemoteConfig is already initialised; the second Initialize is ignored");
    return;
  }
  // A null plugin, as the overload without arguments passes, selects the platform's own part.
  instance().reset(new MAXRemoteConfig(plugin ? std::move(plugin) : CreateMAXRemoteConfigPlugin()));
}

MAXRemoteConfig::MAXRemoteConfig(std::unique_ptr<MAXRemoteConfigPlugin> plugin)
    : plugin(std::move(plugin)) {
  // The parameter has the member's name and has already been moved from, so this-> is needed to
  // reach the stored plugin.
  this->plugin->OnVariableUpdate.Subscribe(
      [this](const std::vector<std::string>& keys) { onVariableUpdate(keys); });
}

void MAXRemoteConfig::onVariableUpdate(const std::vector<std::string>& keys) {
  // Subscribers run before the flag is written: during the first update IsFetchedRemoteData can
  // still answer false, and an exception leaving Raise skips the write.
  OnVariableUpdate.Raise(keys);
  // The store takes writes from any thread.
  if (engine::Preferences* prefs = preferences()) {
    prefs->SetInt(prefKey, 1);
    prefs->Save();
  }
}

// The flag is read from the preferences, so true may stem from an earlier run. Without preferences
// the answer is false.
bool MAXRemoteConfig::IsFetchedRemoteData() const {
  const engine::Preferences* prefs = preferences();
  return prefs && prefs->GetInt(prefKey, 0) == 1;
}

void MAXRemoteConfig::LoadVariables() {
  // Looked up when the SDK is ready, not captured: the instance may be gone by then in tests.
  MAXAdsInitializer::InvokeAfterInitialize([] {
    if (MAXRemoteConfig* current = Instance()) current->plugin->LoadVariables();
  });
}

bool MAXRemoteConfig::GetBoolVariable(const std::string& key, bool defaultValue) {
  if (!MAXAdsInitializer::IsInitialized()) return defaultValue;
  return plugin->GetBoolVariable(key, defaultValue);
}

std::string MAXRemoteConfig::GetStringVariable(const std::string& key,
                                               const std::string& defaultValue) {
  if (!MAXAdsInitializer::IsInitialized()) return defaultValue;
  return plugin->GetStringVariable(key, defaultValue);
}

// The default travels as text and is parsed back when no value is found: 7 goes out as "7" and
// returns as 7. With that default, a variable "abc" also gives 7, while "3000000000" exceeds int32
// and throws.
int32_t MAXRemoteConfig::GetIntVariable(const std::string& key, int32_t defaultValue) {
  const std::string text = GetStringVariable(key, ToText(defaultValue));
  return NumberOrDefault(ParseInt32(text), defaultValue, key, text, "a 32-bit integer");
}

int64_t MAXRemoteConfig::GetLongVariable(const std::string& key, int64_t defaultValue) {
  const std::string text = GetStringVariable(key, ToText(defaultValue));
  return NumberOrDefault(ParseInt64(text), defaultValue, key, text, "a 64-bit integer");
}

// ToText writes a form that parses back to the same float, so the default survives the trip. A
// variable "1e39" is beyond the float range and throws, while "1e-50" gives 0.
float MAXRemoteConfig::GetFloatVariable(const std::string& key, float defaultValue) {
  const std::string text = GetStringVariable(key, ToText(defaultValue));
  return NumberOrDefault(ParseFloat(text), defaultValue, key, text, "a float");
}

double MAXRemoteConfig::GetDoubleVariable(const std::string& key, double defaultValue) {
  const std::string text = GetStringVariable(key, ToText(defaultValue));
  return NumberOrDefault(ParseDouble(text), defaultValue, key, text, "a double");
}

// Destroys the instance, so Instance() is nullptr again and the next Initialize builds a new one.
void MAXRemoteConfig::restoreInitialState() {
  auto& s = instance();
  s.reset();
}

}  // namespace Velunor
