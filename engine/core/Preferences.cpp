/*
 * Keeps key-value settings in memory as one ordered JSON object and stores them in a file that is
 * replaced whole. The constructor reads the file once; setters and deletions change only values_,
 * and nothing reaches the disk until Save or SaveIfChanged. A file that does not parse is renamed
 * aside, while entries of types the getters do not know are carried along and written back. mutex_
 * guards the public calls, and methods ending in Locked leave the locking to their caller.
 * SaveLock keeps other processes off a save, but Preferences does not take it itself, so that is
 * the caller's part.
 */
#include "engine/core/Preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <spdlog/spdlog.h>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// The value of an integer entry if it fits in 32 bits.
bool AsInt32(const Json& value, int32_t& out) {
  // Unsigned must be tested first, because is_number_integer() is true for it as well:
  // 18446744073709551615 read as int64_t would become -1 and pass the range check below.
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  if (value.is_number_integer()) {
    const auto i = value.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
      return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  return false;
}

// The value of a float entry if it is representable as a float (casting a larger double
// would be undefined).
bool AsFloat(const Json& value, float& out) {
  // An integer entry is refused too: 3 is no float here, while 3.0 is. GetInt and GetFloat
  // therefore never read each other's entries.
  if (!value.is_number_float()) return false;
  const double d = value.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string Errno() { return std::strerror(errno); }

// "<file>.corrupt-<UTC timestamp>", with a counter when that name is taken.
std::filesystem::path FreeCorruptName(const std::filesystem::path& file) {
  const std::string base = file.string() + ".corrupt-" + UtcTimestamp();
  std::filesystem::path target = base;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as a taken name too. The names
  // tried are base, base-1, base-2 and so on.
  for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n)
    target = base + "-" + std::to_string(n);
  return target;
}

// An earlier "<file>.corrupt-*" whose content is `text`, or empty.
std::filesystem::path IdenticalCopy(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const std::string prefix = file.filename().string() + ".corrupt-";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    // Comparing sizes first spares reading files that cannot match.
    if (it->path().filename().string().rfind(prefix, 0) != 0 ||
        !it->is_regular_file(entryError) || it->file_size(entryError) != text.size())
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (buffer.str() == text) return it->path();
  }
  return {};
}

// Temporary files of a save are "<name>.tmp-<6 characters>"; "<name>.tmp" is the name
// older versions used.
constexpr std::string_view kTempInfix = ".tmp";

// Creates a temporary file of a fresh name beside `name`, exclusively and never through a
// link already there. Returns the descriptor (or -1, errno set) and the name in `path`.
int CreateTemporary(const std::string& name, std::string& path) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> counter{0};
  // The seed only makes clashes rare, between processes by the pid and between calls by the clock
  // and the counter; that the file is new is ensured by O_EXCL below.
  uint64_t seed = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                  static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t v = seed ^ (counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull);
    v ^= v >> 31;
    std::string suffix;
    // Takes six base-62 digits, lowest first, leaving the array's closing NUL out of the count: v
    // = 63 gives "bbaaaa".
    for (int i = 0; i < 6; ++i, v /= (sizeof kChars - 1)) suffix += kChars[v % (sizeof kChars - 1)];
    path = name + std::string(kTempInfix) + "-" + suffix;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name is worth another try; other errors, such as a missing directory, would
    // come back under a new name.
    if (fd >= 0 || errno != EEXIST) return fd;
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
  }
  errno = EEXIST;
  return -1;
}

// Writes all of `text` to `fd`, riding out short writes and signals.
bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

namespace {

// The file's identity and time stamp, as a save or an outside change would alter them.
template <class Stamp>
std::optional<Stamp> StampOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  // The inode is included because a save renames a new file into place, which a size and a coarse
  // time stamp might not show.
  return Stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
               static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
               static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

}  // namespace

// load() runs without mutex_, as no other thread can know the object yet.
Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { load(); }

std::filesystem::path Preferences::DefaultPath() {
  const std::filesystem::path leaf = std::filesystem::path("railsketch") / "preferences.json";
  // Relative values of XDG_DATA_HOME are invalid by the XDG rules and ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / leaf;
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return std::filesystem::path(home) / ".local" / "share" / leaf;
  // With neither variable usable, the path is relative to the working directory.
  return leaf;
}

void Preferences::load() {
  std::error_code ec;
  const auto status = std::filesystem::status(file_, ec);
  if (!std::filesystem::exists(status)) return;
  if (!std::filesystem::is_regular_file(status)) {
    // Never moved aside: a typo in a path must not move someone's folder.
    spdlog::error("Preferences: {} is not a regular file; it is left alone and nothing is saved",
                  file_.string());
    unusable_ = true;
    return;
  }
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    spdlog::error("Preferences: cannot read {}: {}; starting empty", file_.string(), Errno());
    return;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  in.close();
  const std::string text = buffer.str();

  // Measured on the raw text before any tree is built, since dump() calls itself once per level
  // and a very deep value could exhaust the stack.
  if (JsonNestsDeeperThan(text, kMaxNesting)) {
    moveAside("arrays or objects nest deeper than " + std::to_string(kMaxNesting) + " levels");
    return;
  }
  Json parsed;
  try {
    parsed = Json::parse(text);
  } catch (const Json::exception& e) {
    moveAside(e.what());
    return;
  }
  if (!parsed.is_object()) {
    moveAside(std::string("top level is ") + parsed.type_name() + ", not an object");
    return;
  }
  // Set only for a file that parsed as an object; one that was moved aside needs no further copy
  // from keepCopyLocked().
  readFile_ = true;
  readText_ = text;
  std::string others;
  for (const auto& [key, value] : parsed.items()) {
    int32_t i;
    float f;
    // What is left over are booleans, nulls, arrays, objects and numbers out of range, such as
    // 3000000000. They are named in the warning but stay in the store, so a save writes them back
    // unless they were replaced or deleted.
    if (value.is_string() || AsInt32(value, i) || AsFloat(value, f)) continue;
    others += (others.empty() ? "" : ", ") + ("\"" + key + "\" (" + value.type_name() + ")");
  }
  values_ = std::move(parsed);
  // The baseline for SaveIfChanged(): equal values in a file with this stamp need no writing.
  stored_ = values_;
  storedStamp_ = StampOf<FileStamp>(file_);
  if (!others.empty()) {
    const std::filesystem::path copy = keepCopyLocked("keys of other types");
    spdlog::warn("Preferences: {}: {} hold values this store does not read; kept as they are{}",
                 file_.string(), others,
                 copy.empty() ? std::string() : ", and the file as found is copied to " + copy.string());
  }
}

void Preferences::moveAside(std::string_view reason) {
  // rename() would silently replace an existing target, so a free name protects earlier copies.
  const std::filesystem::path target = FreeCorruptName(file_);
  std::error_code ec;
  std::filesystem::rename(file_, target, ec);
  if (ec) {
    spdlog::error("Preferences: {} is unreadable ({}) and could not be moved aside: {}",
                  file_.string(), reason, ec.message());
    // Writing over it would lose what may still be saved in it.
    unusable_ = true;
  } else {
    spdlog::warn("Preferences: {} is unreadable ({}); moved to {}, starting empty", file_.string(),
                 reason, target.string());
  }
}

std::filesystem::path Preferences::KeepCopyOfReadFile(std::string_view reason) {
  std::lock_guard lock(mutex_);
  return keepCopyLocked(reason);
}

std::filesystem::path Preferences::keepCopyLocked(std::string_view reason) {
  // Once a copy is known, later calls return its path again; the result is empty if no file was
  // read.
  if (!copyOfReadFile_.empty() || !readFile_) return copyOfReadFile_;
  // A save whose odd entries stay (nothing overwrites them) would otherwise be copied again
  // at every start.
  if (std::filesystem::path same = IdenticalCopy(file_, readText_); !same.empty()) {
    copyOfReadFile_ = same;
    return same;
  }
  // The text as read, not the file as it is now: a save may have replaced it since.
  const std::filesystem::path target = FreeCorruptName(file_);
  const int fd =
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool written = fd >= 0 && WriteAll(fd, readText_) && ::fsync(fd) == 0;
  // The error text is taken now because close() and unlink() below may change errno.
  const std::string error = written ? "" : Errno();
  // close() can still report a late write error, so the copy is recorded only after it has
  // succeeded.
  if (fd >= 0 && ::close(fd) != 0 && written) {
    spdlog::error("Preferences: cannot keep a copy of {} ({}): {}", file_.string(), reason,
                  Errno());
    return {};
  }
  if (!written) {
    spdlog::error("Preferences: cannot keep a copy of {} in {} ({}): {}", file_.string(),
                  target.string(), reason, error);
    if (fd >= 0) ::unlink(target.c_str());
    return {};
  }
  copyOfReadFile_ = target;
  return target;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  // An existing key keeps its place in the file and a new one goes to the end; the type of the old
  // value does not matter.
  values_[std::string(key)] = std::string(value);
}

void Preferences::SetInt(std::string_view key, int32_t value) {
  std::lock_guard lock(mutex_);
  values_[std::string(key)] = value;
}

void Preferences::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    spdlog::warn("Preferences: SetFloat(\"{}\"): {} cannot be stored; ignored", key, value);
    return;
  }
  // Store the shortest decimal that reads back as this float, so the file shows 0.1 rather
  // than 0.10000000149011612 and a reload gives the identical float.
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  double d = value;
  std::from_chars(buf, res.ptr, d);
  std::lock_guard lock(mutex_);
  // Held as a floating-point number even when whole: 3 is written as 3.0, which AsFloat accepts
  // after a reload.
  values_[std::string(key)] = d;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return std::string(defaultValue);
  return it->get<std::string>();
}

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  int32_t out;
  // A missing key, another type and a number out of range all give the default, without a message.
  if (it == values_.end() || !AsInt32(*it, out)) return defaultValue;
  return out;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  float out;
  if (it == values_.end() || !AsFloat(*it, out)) return defaultValue;
  return out;
}

bool Preferences::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  // True also for entries of types the getters do not read, so a getter may still return its
  // default for such a key.
  return values_.contains(key);
}

void Preferences::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  values_.erase(std::string(key));
}

void Preferences::DeleteAll() {
  std::lock_guard lock(mutex_);
  // This also drops the entries of other types that load() kept; the file itself changes at the
  // next save.
  values_ = Json::object();
}

std::string Preferences::GetJsonText(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  // An empty result can only mean a missing key, since a stored empty string is dumped as two
  // quotation marks.
  if (it == values_.end()) return "";
  return it->dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool Preferences::Save() {
  std::lock_guard lock(mutex_);
  return saveLocked();
}

bool Preferences::SaveIfChanged() {
  std::lock_guard lock(mutex_);
  // Writing is skipped only when the values equal those last read or saved and the file still
  // carries the stamp taken then. For a deleted file StampOf gives nothing, which differs from the
  // stored stamp, so it is written anew. With nothing read or saved yet, stored_ is empty and the
  // first call writes too.
  if (stored_ && storedStamp_ && *stored_ == values_ &&
      StampOf<FileStamp>(file_) == storedStamp_)
    return true;
  return saveLocked();
}

// Writes a temporary file, syncs it, renames it over the old one and syncs the directory. A
// failure before the rename leaves the old file untouched, and a reader sees either the old or the
// new version whole. The caller holds mutex_.
bool Preferences::saveLocked() {
  const std::string name = file_.string();
  if (unusable_) {
    spdlog::error("Preferences: not saving {}: it is not a regular file this store may replace",
                  name);
    return false;
  }
  // One member a line, values compact: pretty-printing nested values would indent every
  // level, so a deeply nested value would grow at each save. Invalid UTF-8 in a string
  // becomes U+FFFD rather than making every later save fail.
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : values_.items()) {
    text += first ? "\n  " : ",\n  ";
    first = false;
    text += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
    text += ": ";
    text += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // An empty store gives "{}"; otherwise the closing brace gets a line of its own.
  text += first ? "}\n" : "\n}\n";

  std::filesystem::path dir = file_.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    spdlog::error("Preferences: cannot save {}: cannot create {}: {}", name, dir.string(),
                  ec.message());
    return false;
  }

  std::string tmp;
  // The temporary lies beside the target because rename() cannot cross file systems.
  const int fd = CreateTemporary(name, tmp);
  if (fd < 0) {
    spdlog::error("Preferences: cannot save {}: cannot create a temporary file beside it: {}",
                  name, Errno());
    return false;
  }
  // Without the fsync, a power cut after the rename could leave the new name on incomplete
  // content.
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const std::string writeError = written ? "" : Errno();
  // close() stands first so that it runs even when writing failed; the other order would leak the
  // descriptor.
  if (::close(fd) != 0 || !written) {
    spdlog::error("Preferences: cannot save {}: writing {} failed: {}", name, tmp,
                  written ? Errno() : writeError);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), name.c_str()) != 0) {
    spdlog::error("Preferences: cannot save {}: rename from {} failed: {}", name, tmp, Errno());
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename is only durable once the directory entry itself is on disk.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || ::fsync(dirFd) != 0) {
    spdlog::error("Preferences: saved {} but could not sync its directory {}: {}", name,
                  dir.string(), Errno());
    if (dirFd >= 0) ::close(dirFd);
    stored_ = values_;  // the new file is in place
    storedStamp_ = StampOf<FileStamp>(file_);
    // False because the rename may not survive a power cut, although the new values can already be
    // read and count as stored.
    return false;
  }
  ::close(dirFd);
  stored_ = values_;
  storedStamp_ = StampOf<FileStamp>(file_);
  return true;
}

// Must run while no save of this file is under way: it goes by names alone, so the temporary of an
// active save would be removed too.
void Preferences::RemoveStaleTemporaries(const std::filesystem::path& file) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const std::string prefix = file.filename().string() + std::string(kTempInfix);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    // The 7 extra characters are the dash and the six-character suffix: for "preferences.json",
    // the name "preferences.json.tmp-aB3xY9" matches and "preferences.json.tmp-old" does not.
    const bool ours = leaf == prefix || (leaf.size() == prefix.size() + 7 &&
                                         leaf.compare(0, prefix.size() + 1, prefix + "-") == 0);
    if (!ours) continue;
    // A link is removed itself, never what it points at.
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError))
      spdlog::info("Preferences: removed {}, left by a save that did not finish",
                   it->path().string());
  }
}

// Counts open brackets in one pass without recursion, ignoring those inside strings. With limit 2,
// "[[1]]" passes and "[[[" returns true at the third bracket. Malformed text is not reported here;
// that is left to the parser.
bool JsonNestsDeeperThan(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 test above keeps a stray closing bracket from wrapping the unsigned count.
      --depth;
    }
  }
  return false;
}

std::filesystem::path SaveLock::LockPath(const std::filesystem::path& save) {
  // The lock needs a file of its own: each save puts a new file under the save's name, so a lock
  // on the save itself would stay with the replaced one.
  return save.string() + ".lock";
}

SaveLock::Result SaveLock::TryAcquire(const std::filesystem::path& save,
                                      std::unique_ptr<SaveLock>& out, std::string& error) {
  // out is set only on Acquired; the other results leave it alone and explain themselves in error.
  const std::filesystem::path lockPath = LockPath(save);
  std::error_code ec;
  if (!save.parent_path().empty()) std::filesystem::create_directories(save.parent_path(), ec);
  if (ec) {
    error = "cannot create " + save.parent_path().string() + ": " + ec.message();
    return Result::Failed;
  }
  // An existing lock file is normal and says nothing about use; only the flock on it does.
  // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
  // lock on.
  const int fd =
      ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open " + lockPath.string() + ": " + Errno();
    return Result::Failed;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // LOCK_NB makes flock fail at once with EWOULDBLOCK instead of waiting. A second attempt from
    // this same process also ends here, since each open() counts as a separate holder.
    const bool busy = errno == EWOULDBLOCK;
    error = busy ? "another railsketch is using the save " + save.string()
                 : "cannot lock " + lockPath.string() + ": " + Errno();
    ::close(fd);
    return busy ? Result::InUse : Result::Failed;
  }
  out.reset(new SaveLock(fd));
  return Result::Acquired;
}

// Closing the descriptor releases the lock, as the end of the process would. The lock file stays:
// if it were deleted, one process could hold the old file while another locks a new one.
SaveLock::~SaveLock() { ::close(fd_); }

}  // namespace engine
