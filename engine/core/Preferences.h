#pragma once
// Persistent key-value store of strings, 32-bit integers and floats, kept as one JSON
// object in one file. Writes stay in memory until Save(), the explicit flush.
//
// Guarantees:
// - Save() replaces the file atomically (a temporary file of a unique name beside it,
//   created exclusively and never through a link, fsync, rename, fsync of the directory):
//   a crash or a kill at any moment leaves either the old or the new file, never a torn or
//   empty one. A failed write removes its temporary file.
// - A regular file that cannot be read as a JSON object, or that nests deeper than
//   kMaxNesting, is moved aside to "<name>.corrupt-<UTC timestamp>" and the store starts
//   empty; nothing is deleted. A path that is not a regular file (a directory, a device) is
//   never moved, read or written: the store starts empty and Save() refuses.
// - Entries of types the store does not handle (arrays, objects, booleans, null) are kept
//   verbatim and written back by Save(); the file as found is also copied aside first, so
//   a later write under such a key never loses what was there.
// - Save() writes one member a line, each value compact: saving what was read never makes
//   the file larger than compact JSON of the same values, however deeply they nest.
// - Every member function may be called from any thread (one mutex guards the store).
//
// One process at a time may use a save: SaveLock (below) is the program's guard; the store
// itself does not lock, so tests may open several stores over one file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// True when `text` opens more than `limit` arrays or objects inside each other (brackets
// within strings do not count). Linear, and stops at the first level too deep, so a
// hostile file is refused before a recursive reader or writer sees it.
bool JsonNestsDeeperThan(std::string_view text, size_t limit);

class Preferences {
 public:
  // Deepest nesting of arrays and objects a file may have (the top-level object counts).
  static constexpr size_t kMaxNesting = 64;

  // Loads `file` if it exists; a missing file is an empty store.
  explicit Preferences(std::filesystem::path file);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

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
  // The value under `key` as compact JSON whatever its type; "" when the key is absent.
  std::string GetJsonText(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store to its file. Returns false (and logs why) when that fails: before the
  // rename the previous file is left as it was; a failed sync of the directory after it
  // means the new file is in place but may not survive a power cut.
  bool Save();
  // Save() unless the file is still the one this store last read or wrote (the same file,
  // size and time stamp) and the values are the ones it holds: an exit that changed nothing
  // leaves the file, its bytes and its time, as it was, while a save removed or replaced
  // meanwhile is written again. True when nothing had to be written.
  bool SaveIfChanged();

  // Writes the file as it was read to "<name>.corrupt-<UTC timestamp>" (the file itself
  // stays), once per store, whatever was saved since. Returns the copy's path, or empty
  // when nothing was read from a file or the copy failed.
  std::filesystem::path KeepCopyOfReadFile(std::string_view reason);

  // Removes temporary files a killed process may have left beside `file`. Only the holder
  // of the save's lock may call it: another process's write may be under way otherwise.
  static void RemoveStaleTemporaries(const std::filesystem::path& file);

 private:
  void load();
  void moveAside(std::string_view reason);
  bool saveLocked();
  std::filesystem::path keepCopyLocked(std::string_view reason);

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
  bool unusable_ = false;         // the path is not a regular file: never written
  bool readFile_ = false;         // values_ came from the file on disk
  // The values the file holds as far as this store knows: those read, or last saved; and
  // the file as it was then.
  std::optional<nlohmann::ordered_json> stored_;
  struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  std::optional<FileStamp> storedStamp_;
  std::string readText_;          // the file as read, for KeepCopyOfReadFile
  std::filesystem::path copyOfReadFile_;
};

// An advisory lock (flock) on "<save>.lock" beside a save, held while the object lives,
// so that two instances never read and write one save at the same time. Released by the
// kernel when the process ends however it ends; the lock file itself stays.
class SaveLock {
 public:
  enum class Result { Acquired, InUse, Failed };
  // Takes the lock without waiting. On InUse and Failed, `error` says why.
  static Result TryAcquire(const std::filesystem::path& save, std::unique_ptr<SaveLock>& out,
                           std::string& error);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  static std::filesystem::path LockPath(const std::filesystem::path& save);

 private:
  explicit SaveLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace engine
