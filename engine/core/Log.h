#pragma once
// Logging set-up: one logger writing to standard error and, when given, to a file.
// Everything logs through spdlog's default logger; tests capture it with LogCapture.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

// level: "trace", "debug", "info", "warn", "error", "off". Returns false (and keeps the
// current set-up) for an unknown level name.
bool InitLogging(const std::string& level, const std::filesystem::path& file = {});

// Collects what is logged while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(const std::string& text) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
  spdlog::level::level_enum oldLevel_;
};

}  // namespace engine
