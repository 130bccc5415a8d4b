/*
 * These doubles stand in for the SDK initialiser, the consent dialog and the ad plugin, so tests
 * can decide when and what the platform answers and see what was asked of it. The kit creates its
 * parts through factories, so the tests reach them through static members: a pointer to the newest
 * instance, or the scripted answer and counter. The initialiser waits for the test to report, the
 * dialog answers inside the call, and the ad plugin records each request, handing some on to the
 * desktop stub.
 */
#pragma once
// Test doubles of the kit's platform parts, written from what the kit asks of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Managers/AdManager/MAXAds/MAXAdsPlugin_Stub.h"
#include "Managers/GDPRConsentManager/GDPRConsentMAXAdsPlugin.h"
#include "Managers/GDPRConsentManager/MAXAdsInitializerPlugin.h"

// An SDK initialiser that reports ready only when told to, with the EEA status given.
class ManualInitializerPlugin : public Velunor::MAXAdsInitializerPlugin {
 public:
  // Does not own the instance. It points to the newest one and is null once that is destroyed, so
  // check it before use.
  static inline ManualInitializerPlugin* last = nullptr;
  ManualInitializerPlugin() { last = this; }
  ~ManualInitializerPlugin() override {
    // A replacement may be built before the old instance dies. The check keeps the old destructor
    // from clearing the pointer to the new one.
    if (last == this) last = nullptr;
  }
  // Only counts the start and reports nothing, so the SDK stays unready until Report is called.
  void Initialize() override { ++startCount; }
  // May be called on any thread, as the SDK does.
  void Report(Velunor::EEAStatus status) { OnInitialized(status); }
  int startCount = 0;
};

// A consent dialog that records being shown and answers at once with `answer`.
class ScriptedConsentDialog : public Velunor::GDPRConsentMAXAdsPlugin {
 public:
  // Neither this counter nor the answer is reset by the class, so a test must set both before
  // relying on them.
  static inline int shown = 0;
  static inline Velunor::PrivacyStatus answer = Velunor::PrivacyStatus::None;
  void ShowConsentDialog(std::function<void(Velunor::PrivacyStatus)> onComplete) override {
    // Counted before the callback runs, so code called from it already sees this showing.
    ++shown;
    if (onComplete) onComplete(answer);
  }
};

// The desktop stub, recording every request it receives ("LoadInterstitialAd(Interstitial)").
class RecordingStubPlugin : public Velunor::MAXAdsPlugin_Stub {
 public:
  static inline RecordingStubPlugin* last = nullptr;
  RecordingStubPlugin() { last = this; }
  ~RecordingStubPlugin() override {
    if (last == this) last = nullptr;
  }
  // Compares whole strings, arguments included: "LoadBannerAd(Banner)" does not match a load of
  // another category.
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  std::vector<std::string> calls;

  void Initialize() override { record("Initialize()"); }
  // Recorded first and then passed to the stub, as are the loads and ShowInterstitialAd, so the
  // stub's own reactions still happen. The other requests are only recorded.
  void InitializeAd(Velunor::AdCategory c, const Velunor::MAXAdsAdUnitConfig& u) override {
    record("InitializeAd(" + name(c) + ")");
    MAXAdsPlugin_Stub::InitializeAd(c, u);
  }
  void LoadBannerAd(Velunor::AdCategory c) override {
    record("LoadBannerAd(" + name(c) + ")");
    MAXAdsPlugin_Stub::LoadBannerAd(c);
  }
  void ShowBannerAd(Velunor::AdCategory c) override { record("ShowBannerAd(" + name(c) + ")"); }
  void HideBannerAd(Velunor::AdCategory c) override { record("HideBannerAd(" + name(c) + ")"); }
  // The colour is left out of the record, so tests cannot check it through calls.
  void ShowBannerBack(Velunor::AdCategory c, engine::Color) override {
    record("ShowBannerBack(" + name(c) + ")");
  }
  void SetBannerAdPosition(Velunor::AdCategory c, Velunor::BannerAdPosition p) override {
    record("SetBannerAdPosition(" + name(c) + ", " + std::string(Velunor::ToString(p)) + ")");
  }
  // Shares its name with the overload above but records coordinates, as in
  // "SetBannerAdPosition(Banner, 10, 20)", so the two stay distinguishable.
  void SetBannerAdPosition(Velunor::AdCategory c, int32_t x, int32_t y) override {
    record("SetBannerAdPosition(" + name(c) + ", " + std::to_string(x) + ", " + std::to_string(y) +
           ")");
  }
  void LoadInterstitialAd(Velunor::AdCategory c) override {
    record("LoadInterstitialAd(" + name(c) + ")");
    MAXAdsPlugin_Stub::LoadInterstitialAd(c);
  }
  void ShowInterstitialAd(Velunor::AdCategory c) override {
    record("ShowInterstitialAd(" + name(c) + ")");
    MAXAdsPlugin_Stub::ShowInterstitialAd(c);
  }
  void SetPrivacyStatus(bool status) override {
    record(std::string("SetPrivacyStatus(") + (status ? "true" : "false") + ")");
  }

 private:
  static std::string name(Velunor::AdCategory c) { return std::string(Velunor::ToString(c)); }
  void record(std::string call) { calls.push_back(std::move(call)); }
};
