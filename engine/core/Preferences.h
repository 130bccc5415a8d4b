#pragma once
// Persistent key-value store of strings, 32-bit integers and floats, kept as one JSON
// object in one file. Writes stay in memory until Save(), the explicit flush.
//
// Guarantees:
// - Save() replaces the file atomically (temporary file, fsync, rename, fsync of the
//   directory): a crash or a kill at any moment leaves either the old or the new file,
//   never a torn or empty one.
// - A file that cannot be read as a JSON object is moved aside to
//   "<name>.corrupt-<UTC timestamp>" and the store starts empty; nothing is deleted.
// - Entries of types the store does not handle (arrays, objects, booleans, null) are kept
//   verbatim and written back by Save().
// - Every member function may be called from any thread (one mutex guards the store).
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Preferences {
 public:
  // Loads `file` if it exists; a missing file is an empty store.
  explicit Preferences(std::filesystem::path file);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // The store the program (or a test) has installed. Throws std::logic_error when none is.
  static Preferences& current();
  // Installs `preferences` as current (nullptr uninstalls). Not owning.
  static void SetCurrent(Preferences* preferences);
  // $XDG_DATA_HOME/railsketch/preferences.json, else ~/.local/share/railsketch/...
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& path() const { return file_; }

  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int32_t value);
  // Non-finite values have no JSON form; they are refused with a warning.
  void SetFloat(std::string_view key, float value);
  // A key holding another type reads as the default.
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store to its file. Returns false (and logs why) when that fails: before the
  // rename the previous file is left as it was; a failed sync of the directory after it
  // means the new file is in place but may not survive a power cut.
  bool Save();

 private:
  void load();
  void moveAside(std::string_view reason);

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
};

}  // namespace engine
