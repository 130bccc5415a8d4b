/*
 * Drives the analytics manager with modules that only record, and compares the exact text and
 * order of the calls that reach them. A report goes from the manager to its modules at once when
 * the consent decision is known; before that it waits in a bounded list, which
 * GDPRConsentManager::Initialize releases after the privacy status. The order of the two
 * Initialize calls therefore decides which path a test takes. The recorded log is shared by all
 * modules, so tests clear it after start-up to compare only their own reports.
 */
#include "Managers/AnalyticsManager/AnalyticsManager.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Managers/AnalyticsManager/ApplicationInfoPlugin_Stub.h"
#include "Managers/Core/Clock.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"

namespace {

using namespace Velunor;
using kittest::RecordingAnalyticsModule;
using kittest::RecordingModule;
using Lines = std::vector<std::string>;

// The base fixture sets the fake clock and empties the shared log before and after each test.
class AnalyticsManagerTest : public kittest::KitTest {
 protected:
  // Starts the manager with one recording module, whose lines carry the tag 1. Whatever the start
  // itself records is dropped, including the privacy status when consent was decided earlier, so
  // the returned manager begins with an empty log.
  AnalyticsManager& Start() {
    AnalyticsManager* manager =
        MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<RecordingModule>();
    kittest::AnalyticsLog::Get().Clear();  // the module's OnInitialize
    return *manager;
  }
};

TEST_F(AnalyticsManagerTest, WaitingListKeepsTheNewestHundredAndReplaysThemInOrder) {
  MarkInstallRecorded();
  AnalyticsManager& manager = Start();
  // Five more events than the list holds: e0 to e4 are pushed out and e5 to e104 remain.
  for (int i = 0; i < 105; ++i) manager.LogEvent("e" + std::to_string(i));
  EXPECT_EQ(manager.WaitingActionCount(), AnalyticsManager::kMaxWaitingActions);
  EXPECT_TRUE(Log().empty()) << "nothing reaches a module before the decision";

  GDPRConsentManager::Initialize();

  // The privacy status is not one of the waiting actions. It comes first, so a module knows the
  // decision before it receives any held report.
  Lines expected{"1:SetPrivacyStatus(true)"};
  for (int i = 5; i < 105; ++i) expected.push_back("1:LogEvent(e" + std::to_string(i) + ")");
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(manager.WaitingActionCount(), 0u);
  EXPECT_TRUE(manager.IsContented());

  manager.LogEvent("after");
  EXPECT_EQ(Log().back(), "1:LogEvent(after)") << "after the decision reports go straight through";
}

// Two modules show that the decision is delivered to all of them before the first held report goes
// to either, rather than module by module.
TEST_F(AnalyticsManagerTest, TheDecisionReachesEveryModuleBeforeTheWaitingReports) {
  const struct {
    PrivacyStatus saved;
    const char* status;
  } cases[] = {
      {PrivacyStatus::Rejected, "false"},
      {PrivacyStatus::Allowed, "true"},
      {PrivacyStatus::None, "true"},  // the desktop consent dialog answers nothing: proceed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Each case needs managers that have not started yet; the log is cleared after the reset so
    // that nothing from the previous case is compared.
    ResetKitForTests();
    kittest::AnalyticsLog::Get().Clear();
    // Without a recorded install, the two install properties would also wait and appear between
    // the status and the user id.
    MarkInstallRecorded();
    // The answer must be in the preferences before the consent manager starts, because this test
    // gives it no other way to learn it.
    SaveConsentAnswer(c.saved);
    auto* manager = MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<
        RecordingAnalyticsModule<1>, RecordingAnalyticsModule<2>>();
    kittest::AnalyticsLog::Get().Clear();  // the modules' OnInitialize
    // Held at this point, so it shows up only behind both privacy lines.
    manager->SetUserId("u");

    GDPRConsentManager::Initialize();
    const std::string s = c.status;
    EXPECT_EQ(Log(), (Lines{"1:SetPrivacyStatus(" + s + ")", "2:SetPrivacyStatus(" + s + ")",
                            "1:SetUserId(u)", "2:SetUserId(u)"}));
  }
}

TEST_F(AnalyticsManagerTest, FirstLaunchRecordsInstallPropertiesOnce) {
  // The decision is known before the manager starts: the properties go out inside
  // Initialize, after the privacy status.
  GDPRConsentManager::Initialize();
  MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<RecordingModule>();
  const std::string version = ApplicationInfoPlugin_Stub::kVersionName;
  // The install time is the fake start time cut to the hour: 5 March 2020, 14:07 becomes
  // 2020030514.
  EXPECT_EQ(Log(), (Lines{"1:OnInitialize()", "1:SetPrivacyStatus(true)",
                          "1:SetUserProperty(install_version," + version + ")",
                          "1:SetUserProperty(install_time,2020030514)"}));
  // Parses the preferences file itself, since prefs() could return a value that has not reached
  // the disk.
  std::ifstream stored(prefs().path());
  EXPECT_EQ(nlohmann::json::parse(stored).value(AnalyticsManager::kInstallVersionKey, ""), version)
      << "stored and flushed";

  // The next launch of the installation: no properties, even had the version changed.
  ResetKitForTests();
  kittest::AnalyticsLog::Get().Clear();
  // A stored value that differs from the running version shows that its presence alone suppresses
  // the properties, and that it is not overwritten.
  prefs().SetString(AnalyticsManager::kInstallVersionKey, "0.0.1");
  GDPRConsentManager::Initialize();
  MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<RecordingModule>();
  EXPECT_EQ(Log(), (Lines{"1:OnInitialize()", "1:SetPrivacyStatus(true)"}));
  EXPECT_EQ(prefs().GetString(AnalyticsManager::kInstallVersionKey), "0.0.1");
}

TEST_F(AnalyticsManagerTest, InstallPropertiesWaitForTheDecisionLikeAnyReport) {
  auto* manager =
      MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<RecordingModule>();
  // The two waiting actions are install_version and install_time.
  EXPECT_EQ(manager->WaitingActionCount(), 2u);
  EXPECT_FALSE(prefs().GetString(AnalyticsManager::kInstallVersionKey).empty())
      << "stored before the properties are delivered";
  // Moves the clock from 14:07 to 17:07. A time formatted on delivery would end in 17 instead of
  // 14.
  Clock::AdvanceFake(3 * 3600);
  GDPRConsentManager::Initialize();
  EXPECT_EQ(Log().back(), "1:SetUserProperty(install_time,2020030514)")
      << "the launch hour, not the hour of the decision";
}

// Level timing, with the decision arriving before the reports and after them. The time is
// measured when LogAchieveLevel is called, whenever it is delivered.
TEST_F(AnalyticsManagerTest, LevelTimeIsMeasuredWhenTheReportIsMade) {
  // One action of a level scenario. Start and Achieve use the level and ignore the seconds; Wait
  // uses only the seconds.
  struct Step {
    enum { Start, Achieve, Wait } kind;
    const char* level;
    double seconds;
  };
  const struct {
    const char* label;
    std::vector<Step> steps;
    // Expected reports as level and seconds with three decimals, for example 001,2.500.
    Lines achieved;
  } cases[] = {
      {"start then achieve",
       {{Step::Start, "001", 0}, {Step::Wait, "", 2.5}, {Step::Achieve, "001", 0}},
       {"001,2.500"}},
      {"achieve of another level is 0 and resets the timer",
       {{Step::Start, "001", 0},
        {Step::Wait, "", 4},
        {Step::Achieve, "002", 0},
        {Step::Achieve, "001", 0}},
       {"002,0.000", "001,0.000"}},
      {"second achieve of the same level is 0",
       {{Step::Start, "003", 0},
        {Step::Wait, "", 1},
        {Step::Achieve, "003", 0},
        {Step::Wait, "", 1},
        {Step::Achieve, "003", 0}},
       {"003,1.000", "003,0.000"}},
      {"a second start restarts the clock",
       {{Step::Start, "001", 0},
        {Step::Wait, "", 5},
        {Step::Start, "002", 0},
        {Step::Wait, "", 2},
        {Step::Achieve, "002", 0}},
       {"002,2.000"}},
      {"levels compare case-sensitively",
       {{Step::Start, "a", 0}, {Step::Wait, "", 1}, {Step::Achieve, "A", 0}},
       {"A,0.000"}},
      {"achieve without a start", {{Step::Achieve, "001", 0}}, {"001,0.000"}},
  };
  // Every scenario runs with direct delivery and with delivery from the waiting list, and must
  // give the same times in both.
  for (const bool decisionFirst : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (decisionFirst ? ", decided first" : ", decided last"));
      ResetKitForTests();
      // The previous case moved the clock, so each one starts again from the same moment.
      Clock::SetFake(kittest::kStartTicks, 0);
      MarkInstallRecorded();
      if (decisionFirst) GDPRConsentManager::Initialize();
      AnalyticsManager& manager = Start();
      for (const Step& step : c.steps) {
        if (step.kind == Step::Start) manager.LogStartLevel(step.level);
        if (step.kind == Step::Achieve) manager.LogAchieveLevel(step.level);
        if (step.kind == Step::Wait) Clock::AdvanceFake(step.seconds);
      }
      Clock::AdvanceFake(100);  // a late decision must not change the measured times
      if (!decisionFirst) GDPRConsentManager::Initialize();
      Lines achieved;
      // The prefix is 18 characters long and the closing bracket is one more, so 19 characters are
      // cut in total: 1:LogAchieveLevel(001,2.500) has 28 and leaves the 9 of 001,2.500.
      for (const std::string& line : Log())
        if (line.starts_with("1:LogAchieveLevel("))
          achieved.push_back(line.substr(18, line.size() - 19));
      EXPECT_EQ(achieved, c.achieved);
    }
  }
}

// This class is never given to Initialize, so reports addressed to it have no receiver.
class OtherModule : public RecordingAnalyticsModule<3> {};
// Is also a RecordingAnalyticsModule<1>, so a lookup that accepted subclasses would deliver
// reports for that class here too.
class DerivedModule : public RecordingAnalyticsModule<1> {
 public:
  // Its own tag keeps its lines apart from those of its base class, which would otherwise both
  // begin with 1.
  DerivedModule() : RecordingAnalyticsModule<1>("d") {}
};

TEST_F(AnalyticsManagerTest, EveryReportReachesItsModulesAndClassFormsOnlyExactClasses) {
  MarkInstallRecorded();
  GDPRConsentManager::Initialize();
  auto* manager = MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<
      RecordingAnalyticsModule<1>, DerivedModule, RecordingAnalyticsModule<2>>();
  kittest::AnalyticsLog::Get().Clear();

  IAPMetadata product;
  product.ProductId = "coins";
  // Parsed from text as a decimal, so the recorded price is exactly 1.99 with no binary rounding.
  product.LocalizedPrice = *Decimal::Parse("1.99");
  product.CurrencyCode = "EUR";
  manager->LogEvent("plain");
  // The recorded text shows the value types: the number appears as n=2, the string in quotes as
  // s="x".
  manager->LogEvent("with", {AnalyticsParameter("n", int32_t{2}), AnalyticsParameter("s", "x")});
  manager->LogAdImpression(AdType::Interstitial);
  manager->LogAdClick(AdType::BannerView);
  manager->LogPurchase(product);
  manager->SetInstallSource("Organic");
  manager->SetUserProperty("p", "v");
  manager->SetUserId("id");
  // From here on the template argument picks the receiver by exact class. The event only1 reaches
  // module 1 but not d, although d derives from it.
  manager->LogEvent<RecordingAnalyticsModule<1>>("only1");
  manager->LogEvent<RecordingAnalyticsModule<2>>("only2", {AnalyticsParameter("d", 0.5)});
  manager->SetUserProperty<DerivedModule>("derived", "yes");
  manager->SetUserId<RecordingAnalyticsModule<2>>("id2");
  // No registered module matches, so these two calls leave no line and raise no error.
  manager->LogEvent<OtherModule>("nobody");
  manager->SetUserId<OtherModule>("nobody");

  // Within each general report the modules follow the order in which they were given to
  // Initialize: 1, d, 2.
  const Lines expected{
      "1:LogEvent(plain)",
      "d:LogEvent(plain)",
      "2:LogEvent(plain)",
      "1:LogEvent(with,n=2,s=\"x\")",
      "d:LogEvent(with,n=2,s=\"x\")",
      "2:LogEvent(with,n=2,s=\"x\")",
      "1:LogAdImpression(Interstitial)",
      "d:LogAdImpression(Interstitial)",
      "2:LogAdImpression(Interstitial)",
      "1:LogAdClick(BannerView)",
      "d:LogAdClick(BannerView)",
      "2:LogAdClick(BannerView)",
      "1:LogPurchase(coins,1.99,EUR)",
      "d:LogPurchase(coins,1.99,EUR)",
      "2:LogPurchase(coins,1.99,EUR)",
      "1:SetInstallSource(Organic)",
      "d:SetInstallSource(Organic)",
      "2:SetInstallSource(Organic)",
      "1:SetUserProperty(p,v)",
      "d:SetUserProperty(p,v)",
      "2:SetUserProperty(p,v)",
      "1:SetUserId(id)",
      "d:SetUserId(id)",
      "2:SetUserId(id)",
      "1:LogEvent(only1)",
      "2:LogEvent(only2,d=0.5)",
      "d:SetUserProperty(derived,yes)",
      "2:SetUserId(id2)",
  };
  EXPECT_EQ(Log(), expected);
}

}  // namespace

namespace {

// Compares the stub's version with the one in the build script, so raising only one of them fails
// here.
TEST(ApplicationInfoPlugin_Stub, ReportsTheProjectVersionOfTheBuild) {
  std::ifstream in(std::string(RAILSKETCH_CONTENT_DIR) + "/../CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  // [^)]* also crosses line breaks but stops at the closing bracket, so VERSION has to belong to
  // this project call. Group 1 holds the digits and dots.
  const std::regex project(R"(project\(railsketch[^)]*VERSION ([0-9.]+))");
  std::smatch match;
  // The match keeps iterators into the searched string, so the text needs a named copy that lives
  // as long as the match.
  const std::string cmake = text.str();
  ASSERT_TRUE(std::regex_search(cmake, match, project));
  EXPECT_EQ(match[1].str(), Velunor::ApplicationInfoPlugin_Stub().GetVersionName());
}

}  // namespace
