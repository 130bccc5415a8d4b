#pragma once
// Test helper: a fresh preferences file in its own temporary directory, with the
// serializer's pending-change flag cleared; InstallIn() hands the store to an engine (and
// Reload() hands that engine the new store). Removes the directory afterwards. An engine it
// was installed in may go first: the helper never touches it on destruction.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/EngineContext.h"
#include "engine/core/Preferences.h"
#include "util/PreferencesSerializer.h"

class ScopedPreferences {
 public:
  ScopedPreferences() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        std::filesystem::temp_directory_path() / ("railsketch-" + std::to_string(::getpid()) + "-" +
                                                  info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Install();
  }
  ~ScopedPreferences() {
    PreferencesSerializer::ResetForTests();
    std::filesystem::remove_all(dir_);
  }

  engine::Preferences& prefs() { return *prefs_; }
  // The engine's preferences from now on (also after Reload).
  void InstallIn(engine::EngineContext& engine) {
    engine_ = &engine;
    engine.setPreferences(prefs_.get());
  }
  std::filesystem::path file() const { return dir_ / "preferences.json"; }
  // The file's text, or "" when it does not exist.
  std::string FileText() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A new store over the same file, as after a restart of the program.
  void Reload() { Install(); }

 private:
  void Install() {
    if (engine_) engine_->setPreferences(nullptr);
    prefs_ = std::make_unique<engine::Preferences>(file());
    if (engine_) engine_->setPreferences(prefs_.get());
    PreferencesSerializer::ResetForTests();
  }

  std::filesystem::path dir_;
  std::unique_ptr<engine::Preferences> prefs_;
  engine::EngineContext* engine_ = nullptr;
};
