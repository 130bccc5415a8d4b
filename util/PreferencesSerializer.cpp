/*
 * Tracks unsaved preference changes in one static flag and writes to disk only when it is set.
 * SetData and KeepUnreadable raise the flag, and a successful Save() lowers it.
 */
#include "util/PreferencesSerializer.h"

#include <spdlog/spdlog.h>

std::atomic<bool> PreferencesSerializer::_hasChange{false};
std::mutex PreferencesSerializer::LockObject;

void PreferencesSerializer::Save(engine::Preferences& prefs) {
  std::lock_guard lock(LockObject);
  if (!_hasChange) return;
  // A failed flush (already logged) stays pending, so the next Save() tries again.
  if (prefs.Save()) _hasChange = false;
}

// Leaves the original key in place: bad text under "stage" is also stored under "stage.corrupt",
// replacing any earlier backup there.
void PreferencesSerializer::KeepUnreadable(engine::Preferences& prefs, const std::string& key,
                                           const std::string& text, const char* problem) {
  const std::string backup = key + ".corrupt";
  const std::filesystem::path copy = prefs.KeepCopyOfReadFile("unreadable \"" + key + "\"");
  spdlog::error(
      "PreferencesSerializer: {}: stored data under \"{}\" is unreadable: {}; kept as \"{}\"{}",
      prefs.path().string(), key, problem, backup,
      copy.empty() ? std::string() : " and in " + copy.string());
  prefs.SetString(backup, text);
  // Without this, a Save() after a failed read could skip writing the backup.
  _hasChange = true;
}

void PreferencesSerializer::ReportWriteFailure(const std::string& key, const char* problem) {
  spdlog::error("PreferencesSerializer: cannot store data under \"{}\": {}", key, problem);
}
