// The game's thin services over the kit: what reaches the ad manager and analytics.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Managers/AdManager/AdManager.h"
#include "Managers/AdManager/DummyAdModule.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "services/AdService.h"
#include "services/AnalyticsService.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"

namespace {

using Velunor::AdCategory;

// Stands in for an ad module and writes each banner call down as text, so that a test can compare
// the calls, their arguments and their order in one go.
class BannerRecordingModule : public Velunor::DummyAdModule {
 public:
  std::vector<std::string> calls;
  void ShowBannerAd(AdCategory c) override {
    calls.push_back(fmt::format("ShowBannerAd({})", Velunor::ToString(c)));
  }
  // The colour channels are printed with eight decimals, enough to tell 216 / 255 from a nearby
  // grey; the alpha is printed in its shortest form, so 1.0 reads "1".
  void ShowBannerBack(AdCategory c, engine::Color k) override {
    calls.push_back(fmt::format("ShowBannerBack({}, {:.8f} {:.8f} {:.8f} {})",
                                Velunor::ToString(c), k.r, k.g, k.b, k.a));
  }
  void SetBannerAdPosition(AdCategory c, Velunor::BannerAdPosition p) override {
    calls.push_back(
        fmt::format("SetBannerAdPosition({}, {})", Velunor::ToString(c), Velunor::ToString(p)));
  }
};

class GameServicesTest : public kittest::KitTest {};

// Consent is initialized before the manager here, so the calls reach the module during Initialize.
// Their order counts: position first, then the background, then the banner itself.
TEST_F(GameServicesTest, BannerGoesToTheBottomOverLightGrey) {
  Velunor::GDPRConsentManager::Initialize();
  auto* manager = Velunor::AdManager::Initialize<BannerRecordingModule>();
  AdService service(manager);
  service.Initialize();

  const float grey = 216.0f / 255.0f;
  EXPECT_FLOAT_EQ(grey, 0.84705883f);
  EXPECT_EQ(manager->GetModule<BannerRecordingModule>()->calls,
            (std::vector<std::string>{
                "SetBannerAdPosition(Banner, Bottom)",
                fmt::format("ShowBannerBack(Banner, {0:.8f} {0:.8f} {0:.8f} 1)", grey),
                "ShowBannerAd(Banner)"}));
}

TEST_F(GameServicesTest, BannerRequestsBeforeTheManagerIsReadyStillArrive) {
  auto* manager = Velunor::AdManager::Initialize<BannerRecordingModule>();
  AdService service(manager);
  service.Initialize();
  // Nothing may reach the module until consent has been initialized.
  EXPECT_TRUE(manager->GetModule<BannerRecordingModule>()->calls.empty());
  Velunor::GDPRConsentManager::Initialize();  // the manager replays what it kept
  // Works on a copy and sorts it, because only the arrival of the three calls is checked, not the
  // order in which they are replayed. Sorted, "Set" comes before "Show" and "ShowBannerAd" before
  // "ShowBannerBack".
  std::vector<std::string> calls = manager->GetModule<BannerRecordingModule>()->calls;
  std::sort(calls.begin(), calls.end());
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "SetBannerAdPosition(Banner, Bottom)");
  EXPECT_EQ(calls[1].rfind("ShowBannerAd(Banner)", 0), 0u);
  EXPECT_EQ(calls[2].rfind("ShowBannerBack(Banner, 0.84705883", 0), 0u);
}

// Consent is not initialized in this test, so no ad can be shown. The callback must still run
// exactly once, so that a caller waiting for the ad to close can go on.
TEST_F(GameServicesTest, InterstitialThatCannotShowClosesAtOnceWithFalse) {
  auto* manager = Velunor::AdManager::Initialize<BannerRecordingModule>();
  AdService service(manager);
  std::vector<bool> closed;
  service.ShowInterstitial([&](bool shown) { closed.push_back(shown); });
  EXPECT_EQ(closed, std::vector<bool>{false}) << "before ShowInterstitial returned";
}

TEST_F(GameServicesTest, StageReportsCarryTheStageNumberFromOne) {
  MarkInstallRecorded();
  Velunor::GDPRConsentManager::Initialize();
  auto* analytics = Velunor::MultiModuleManagerBase<Velunor::AnalyticsManager,
                                                    Velunor::AnalyticsModule>::
      Initialize<kittest::RecordingModule>();
  // Drops whatever was logged during initialization, so the size check below counts the three
  // stage reports alone.
  kittest::AnalyticsLog::Get().Clear();
  AnalyticsService service(analytics);

  service.LogStageStart(IndexInfo(0, 0, 2));
  service.LogStageStart(IndexInfo(3, 4, 2));  // world and level are not part of the text
  service.LogStageAchieved(IndexInfo(0, 0, 2));
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 3u) << "a retried start is a second report";
  EXPECT_EQ(log[0], "1:LogStartLevel(003)");
  EXPECT_EQ(log[1], "1:LogStartLevel(003)");
  // Only the start is compared, since the achieve report carries a further argument after the
  // stage number.
  EXPECT_EQ(log[2].rfind("1:LogAchieveLevel(003,", 0), 0u) << log[2];
}

// The text is the zero-based stage plus one. Three digits are a minimum, so 999 becomes "1000"
// uncut, and the largest 32-bit stage needs a sum wider than 32 bits to give 2147483648.
TEST(IndexInfoAnalyticsText, PadsToThreeDigits) {
  const struct {
    int32_t stage;
    const char* text;
  } cases[] = {{0, "001"}, {14, "015"}, {98, "099"}, {999, "1000"}, {2147483647, "2147483648"}};
  for (const auto& c : cases)
    EXPECT_EQ(IndexInfoAnalyticsServiceExtension::ToAnalyticsString(IndexInfo(0, 0, c.stage)),
              c.text);
}

}  // namespace
