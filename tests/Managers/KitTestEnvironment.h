#pragma once
// Test helper for the kit: a fresh kit (ResetKitForTests before and after), an engine for
// frames whose content root holds the shipped AppConfig (optionally edited) and
// AudioConfig, preferences in a temporary file, and the fake clock.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Managers/Core/Clock.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Resources.h"
#include "tests/support/KitTestSupport.h"
#include "tests/util/ScopedPreferences.h"

class KitTestEnvironment {
 public:
  using ConfigEdit = std::function<void(nlohmann::ordered_json& appConfig)>;

  // 2024-01-01 00:00 UTC in ticks since 0001-01-01.
  static constexpr int64_t kStartTicks = 638'396'640'000'000'000;

  explicit KitTestEnvironment(const ConfigEdit& edit = nullptr) {
    prefs_.InstallIn(engine_.context());
    Velunor::KeepKitAttachedForTests(&engine_.context());
    Velunor::ResetKitForTests();
    root_ = prefs_.file().parent_path() / "content";
    std::filesystem::create_directories(root_ / "resources");
    const std::filesystem::path shipped =
        std::filesystem::path(RAILSKETCH_CONTENT_DIR) / "resources";
    std::filesystem::copy_file(shipped / "AudioConfig.json",
                               root_ / "resources" / "AudioConfig.json");
    std::ifstream in(shipped / "AppConfig.json");
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(in);
    if (edit) edit(config);
    WriteAppConfig(config.dump(2));
    engine_.resources().SetRoot(root_);
    Velunor::Clock::SetFake(kStartTicks, 0);
  }
  ~KitTestEnvironment() {
    Velunor::KeepKitAttachedForTests(nullptr);
    Velunor::ResetKitForTests();
  }
  KitTestEnvironment(const KitTestEnvironment&) = delete;
  KitTestEnvironment& operator=(const KitTestEnvironment&) = delete;

  engine::Engine& engine() { return engine_; }
  engine::Preferences& prefs() { return prefs_.prefs(); }
  // The preferences as flushed to storage (a fresh store over the same file).
  int32_t StoredInt(const std::string& key) const {
    return engine::Preferences(prefs_.file()).GetInt(key, -1);
  }
  const std::filesystem::path& contentRoot() const { return root_; }
  void WriteAppConfig(const std::string& text) {
    std::ofstream(root_ / "resources" / "AppConfig.json", std::ios::trunc) << text;
  }

  // Moves the fake clock by `seconds` and runs one frame, so waits that are due resume.
  void PassRealTime(double seconds) {
    Velunor::Clock::AdvanceFake(seconds);
    engine_.runFrame();
  }

 private:
  ScopedPreferences prefs_;
  engine::Engine engine_;
  std::filesystem::path root_;
};
