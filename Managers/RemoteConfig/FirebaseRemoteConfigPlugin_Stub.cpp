/*
 * Answers every read from the installed defaults by turning the stored value into text and parsing
 * that text as the type asked for, so a value stored as one kind can be read as another.
 * Initialize copies the defaults first and only then starts the delayed task that raises
 * OnFetchComplete, so the getters already answer while the event is pending. Without an engine
 * scheduler the getters work the same, but the event never comes.
 */
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin_Stub.h"

#include <stdexcept>

#include <spdlog/spdlog.h>

#include "Managers/Core/Clock.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "Managers/RemoteConfig/RemoteConfigText.h"
#include "engine/core/EngineContext.h"
#include "engine/task/Scheduler.h"

namespace Velunor {
namespace {

// Turns a failed parse into an exception that names key and text: for GetLong, "abc" gives
// std::invalid_argument and "9223372036854775808", one above the int64 maximum, gives
// std::out_of_range.
template <class T>
T Checked(const TextParse<T>& parsed, const std::string& key, const std::string& text,
          const char* kind) {
  if (parsed.status == TextParseStatus::Ok) return parsed.value;
  const std::string what =
      "FirebaseRemoteConfig (stub): the value \"" + text + "\" of \"" + key + "\" " +
      (parsed.status == TextParseStatus::OutOfRange ? "does not fit " : "is not ") + kind;
  if (parsed.status == TextParseStatus::OutOfRange) throw std::out_of_range(what);
  throw std::invalid_argument(what);
}

}  // namespace

void FirebaseRemoteConfigPlugin_Stub::Initialize(const RemoteConfigDefaults& defaults) {
  defaultValues = defaults;
  const engine::EngineContext* engine = ManagersBehaviour::Engine();
  if (!engine || !engine->hasScheduler()) {
    spdlog::warn("FirebaseRemoteConfig (stub): no engine runs; no fetch will complete");
    return;
  }
  spdlog::debug("FirebaseRemoteConfig (stub): {} defaults installed; fetch completes in {} s",
                defaultValues.size(), kFetchDelaySeconds);
  // The coroutine uses this plugin's event after its delay, so its task is held by the plugin, not
  // by a local of this call.
  fetch = raiseFetchCompleteLater();
}

engine::task::Task<> FirebaseRemoteConfigPlugin_Stub::raiseFetchCompleteLater() {
  co_await RealtimeDelay(kFetchDelaySeconds);
  try {
    OnFetchComplete.Raise();
  } catch (const std::exception& e) {
    spdlog::error("FirebaseRemoteConfig (stub): a fetch-complete subscriber failed: {}", e.what());
  }
}

int64_t FirebaseRemoteConfigPlugin_Stub::GetLong(const std::string& key) {
  const RemoteConfigValue* value = defaultValues.Find(key);
  if (!value) return 0;
  const std::string text = value->TextForm();
  return Checked(ParseInt64(text), key, text, "a 64-bit integer");
}

double FirebaseRemoteConfigPlugin_Stub::GetDouble(const std::string& key) {
  const RemoteConfigValue* value = defaultValues.Find(key);
  if (!value) return 0.0;
  const std::string text = value->TextForm();
  return Checked(ParseDouble(text), key, text, "a number");
}

// Numbers are not taken as booleans: a stored integer 1 has the text "1" and throws.
bool FirebaseRemoteConfigPlugin_Stub::GetBool(const std::string& key) {
  const RemoteConfigValue* value = defaultValues.Find(key);
  if (!value) return false;
  const std::string text = value->TextForm();
  if (const auto parsed = ParseBool(text)) return *parsed;
  throw std::invalid_argument("FirebaseRemoteConfig (stub): the value \"" + text + "\" of \"" +
                              key + "\" is not true or false");
}

std::string FirebaseRemoteConfigPlugin_Stub::GetString(const std::string& key) {
  const RemoteConfigValue* value = defaultValues.Find(key);
  return value ? value->TextForm() : std::string();
}

}  // namespace Velunor
