#pragma once
// Test helper: a fresh preferences file in its own temporary directory, installed as
// Preferences::current() for the helper's lifetime, with the serializer's pending-change
// flag cleared. Removes the directory afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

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
    engine::Preferences::SetCurrent(nullptr);
    PreferencesSerializer::ResetForTests();
    std::filesystem::remove_all(dir_);
  }

  engine::Preferences& prefs() { return *prefs_; }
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
    engine::Preferences::SetCurrent(nullptr);
    prefs_ = std::make_unique<engine::Preferences>(file());
    engine::Preferences::SetCurrent(prefs_.get());
    PreferencesSerializer::ResetForTests();
  }

  std::filesystem::path dir_;
  std::unique_ptr<engine::Preferences> prefs_;
};
