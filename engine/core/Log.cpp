/*
 * Installs the process's default spdlog logger and records what goes through it. InitLogging
 * builds a complete new logger and swaps it in as its last step, while LogCapture hangs one more
 * sink on whichever logger is the default at that moment. Both ends of a capture must meet the
 * same logger, so InitLogging must not be called while one lives.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

bool InitLogging(const std::string& level, const std::filesystem::path& file) {
  const auto lvl = spdlog::level::from_str(level);
  // from_str answers off for a name it does not know, so off counts only when asked for by name:
  // "loud" is refused here.
  if (lvl == spdlog::level::off && level != "off") return false;
  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  if (!file.empty()) {
    try {
      std::filesystem::create_directories(file.parent_path());
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true));
    } catch (const std::exception& e) {
      // The new logger is not installed yet, so this goes through the previous default; set-up
      // then continues with standard error alone.
      spdlog::warn("cannot write the log file {}: {}", file.string(), e.what());
    }
  }
  auto logger = std::make_shared<spdlog::logger>("railsketch", sinks.begin(), sinks.end());
  logger->set_level(lvl);
  logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
  return true;
}

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> snapshot() {
    // base_sink holds the same mutex_ around sink_it_, so the copy never meets a half-added line.
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {  // called under mutex_
    // Keeps the bare message without time or level, copied because msg only borrows the text.
    lines_.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  spdlog::default_logger()->sinks().push_back(sink_);
  oldLevel_ = spdlog::default_logger()->level();
  spdlog::default_logger()->set_level(spdlog::level::trace);
}

LogCapture::~LogCapture() {
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  spdlog::default_logger()->set_level(oldLevel_);
}

std::vector<std::string> LogCapture::lines() const {
  return sink_->snapshot();
}

bool LogCapture::contains(const std::string& text) const {
  for (const std::string& l : lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine
