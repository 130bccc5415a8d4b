#include "engine/core/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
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

std::atomic<Preferences*> g_current{nullptr};

// The value of an integer entry if it fits in 32 bits.
bool AsInt32(const Json& value, int32_t& out) {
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

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { load(); }

Preferences& Preferences::current() {
  Preferences* p = g_current.load();
  if (!p) throw std::logic_error("no engine::Preferences installed (Preferences::SetCurrent)");
  return *p;
}

void Preferences::SetCurrent(Preferences* preferences) { g_current.store(preferences); }

std::filesystem::path Preferences::DefaultPath() {
  const std::filesystem::path leaf = std::filesystem::path("railsketch") / "preferences.json";
  // Relative values of XDG_DATA_HOME are invalid by the XDG rules and ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / leaf;
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return std::filesystem::path(home) / ".local" / "share" / leaf;
  return leaf;
}

void Preferences::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    spdlog::error("Preferences: cannot read {}: {}; starting empty", file_.string(), Errno());
    return;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  in.close();

  Json parsed;
  try {
    parsed = Json::parse(buffer.str());
  } catch (const Json::exception& e) {
    moveAside(e.what());
    return;
  }
  if (!parsed.is_object()) {
    moveAside(std::string("top level is ") + parsed.type_name() + ", not an object");
    return;
  }
  for (const auto& [key, value] : parsed.items()) {
    int32_t i;
    float f;
    if (value.is_string() || AsInt32(value, i) || AsFloat(value, f)) continue;
    spdlog::warn(
        "Preferences: {}: key \"{}\" holds a {} value this store does not read; kept as is",
        file_.string(), key, value.type_name());
  }
  values_ = std::move(parsed);
}

void Preferences::moveAside(std::string_view reason) {
  const std::string base = file_.string() + ".corrupt-" + UtcTimestamp();
  std::filesystem::path target = base;
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  std::filesystem::rename(file_, target, ec);
  if (ec) {
    spdlog::error("Preferences: {} is unreadable ({}) and could not be moved aside: {}",
                  file_.string(), reason, ec.message());
  } else {
    spdlog::warn("Preferences: {} is unreadable ({}); moved to {}, starting empty", file_.string(),
                 reason, target.string());
  }
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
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
  return values_.contains(key);
}

void Preferences::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  values_.erase(std::string(key));
}

void Preferences::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_ = Json::object();
}

bool Preferences::Save() {
  std::lock_guard lock(mutex_);
  const std::string name = file_.string();
  // Invalid UTF-8 in a string becomes U+FFFD rather than making every later save fail.
  const std::string text =
      values_.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

  std::filesystem::path dir = file_.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    spdlog::error("Preferences: cannot save {}: cannot create {}: {}", name, dir.string(),
                  ec.message());
    return false;
  }

  const std::string tmp = name + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    spdlog::error("Preferences: cannot save {}: cannot create {}: {}", name, tmp, Errno());
    return false;
  }
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const std::string writeError = written ? "" : Errno();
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
    return false;
  }
  ::close(dirFd);
  return true;
}

}  // namespace engine
