#pragma once
// Test support for the analytics-side kit services: a fixture on the kit's test environment
// (engine, fresh preferences, shipped configuration, kit reset before and after) with the
// fake clock at 5 March 2020, 14:07 UTC; and analytics modules that record what reaches them.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "Managers/AnalyticsManager/AnalyticsModule.h"
#include "Managers/Core/Clock.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "tests/Managers/KitTestEnvironment.h"
#include "tests/support/KitTestSupport.h"

namespace kittest {

// 5 March 2020, 14:07:00 UTC in 100 ns ticks since 0001-01-01.
inline constexpr int64_t kStartTicks = 637'190'140'200'000'000;

// Every call that reaches a RecordingAnalyticsModule, as text, in arrival order, tagged with
// the module's id. Any thread.
class AnalyticsLog {
 public:
  static AnalyticsLog& Get() {
    static AnalyticsLog log;
    return log;
  }
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Distinct module classes by Id; lines read "<tag>:<operation>(<arguments>)", the tag being
// the Id unless a subclass gives its own.
template <int Id>
class RecordingAnalyticsModule : public Velunor::AnalyticsModule {
 public:
  RecordingAnalyticsModule() : tag_(std::to_string(Id)) {}
  void LogEvent(const std::string& name) override { add("LogEvent", name); }
  void LogEvent(const std::string& name,
                const std::vector<Velunor::AnalyticsParameter>& parameters) override {
    std::string text = name;
    for (const auto& p : parameters) text += "," + p.ToString();
    add("LogEvent", text);
  }
  void LogStartLevel(const std::string& level) override { add("LogStartLevel", level); }
  void LogAchieveLevel(const std::string& level, double time) override {
    add("LogAchieveLevel", fmt::format("{},{:.3f}", level, time));
  }
  void LogAdImpression(Velunor::AdType t) override { add("LogAdImpression", Velunor::ToString(t)); }
  void LogAdClick(Velunor::AdType t) override { add("LogAdClick", Velunor::ToString(t)); }
  void LogPurchase(const Velunor::IAPMetadata& m) override {
    add("LogPurchase", m.ProductId + "," + m.LocalizedPrice.ToString() + "," + m.CurrencyCode);
  }
  void SetUserProperty(const std::string& name, const std::string& property) override {
    add("SetUserProperty", name + "," + property);
  }
  void SetUserId(const std::string& userId) override { add("SetUserId", userId); }
  void SetInstallSource(const std::string& source) override { add("SetInstallSource", source); }
  void OnInitialize() override { add("OnInitialize", ""); }
  void OnPause() override {}
  void OnResume() override {}
  void OnQuit() override {}
  void SetPrivacyStatus(bool status) override {
    add("SetPrivacyStatus", status ? "true" : "false");
  }

 protected:
  explicit RecordingAnalyticsModule(std::string tag) : tag_(std::move(tag)) {}

 private:
  template <class S>
  void add(const char* op, const S& args) const {
    AnalyticsLog::Get().Add(fmt::format("{}:{}({})", tag_, op, args));
  }
  std::string tag_;
};

using RecordingModule = RecordingAnalyticsModule<1>;

class KitTest : public ::testing::Test {
 protected:
  KitTest() {
    Velunor::Clock::SetFake(kStartTicks, 100.0);
    AnalyticsLog::Get().Clear();
  }
  ~KitTest() override { AnalyticsLog::Get().Clear(); }

  // What a later launch of the same installation has stored.
  void MarkInstallRecorded() {
    prefs().SetString(Velunor::AnalyticsManager::kInstallVersionKey, "0.0.9");
  }
  void SaveConsentAnswer(Velunor::PrivacyStatus status) {
    prefs().SetInt(Velunor::GDPRConsentManager::PREF_KEY, static_cast<int32_t>(status));
  }
  static std::vector<std::string> Log() { return AnalyticsLog::Get().Lines(); }

  engine::Preferences& prefs() { return env_.prefs(); }
  engine::Engine& engine() { return env_.engine(); }

  KitTestEnvironment env_;
};

}  // namespace kittest
