#pragma once
// Objects stored as JSON text under a key of an engine::Preferences store (the first
// argument of each call).
//
// - GetData never throws: stored data that does not read back (not JSON, nested deeper
//   than engine::Preferences::kMaxNesting, a wrong value type, or a key holding a number or
//   anything else instead of text) is logged with the key and the problem, kept under
//   "<key>.corrupt" and in a copy of the preferences file as read, so nothing is lost, and
//   reported as no data.
// - SetData only changes the store in memory and marks it changed; Save() flushes the
//   preferences to disk when anything was set since the last flush, so callers that save
//   often cost nothing when nothing changed.
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Preferences.h"

class PreferencesSerializer {
 public:
  PreferencesSerializer() = delete;

  // The object stored under `key`, or nullopt when nothing (or nothing readable) is.
  template <class T>
  static std::optional<T> GetData(engine::Preferences& prefs, const std::string& key) {
    if (!prefs.HasKey(key)) return std::nullopt;
    const std::string text = prefs.GetString(key, "");
    if (text.empty()) {
      // An empty text is what a reset leaves; anything but text is someone else's data.
      if (const std::string raw = prefs.GetJsonText(key); raw != "\"\"")
        KeepUnreadable(prefs, key, raw, "the value is not a JSON text in a string");
      return std::nullopt;
    }
    if (engine::JsonNestsDeeperThan(text, engine::Preferences::kMaxNesting)) {
      KeepUnreadable(prefs, key, text, "arrays or objects nest too deep");
      return std::nullopt;
    }
    try {
      return nlohmann::ordered_json::parse(text).get<T>();
    } catch (const std::exception& e) {
      KeepUnreadable(prefs, key, text, e.what());
      return std::nullopt;
    }
  }

  // Stores `data` as compact JSON under `key`. False when it cannot be converted or
  // written; the store counts as changed either way.
  template <class T>
  static bool SetData(engine::Preferences& prefs, const std::string& key, const T& data) {
    _hasChange = true;
    try {
      const nlohmann::ordered_json json = data;
      prefs.SetString(key, json.dump());
      return true;
    } catch (const std::exception& e) {
      ReportWriteFailure(key, e.what());
      return false;
    }
  }

  // Flushes `prefs` if anything was set since the last successful flush.
  static void Save(engine::Preferences& prefs);

  static bool HasChange() { return _hasChange; }
  // Forgets a pending change; for tests that install a fresh store.
  static void ResetForTests() { _hasChange = false; }

 private:
  static void KeepUnreadable(engine::Preferences& prefs, const std::string& key,
                             const std::string& text, const char* problem);
  static void ReportWriteFailure(const std::string& key, const char* problem);

  static std::atomic<bool> _hasChange;
  static std::mutex LockObject;
};
