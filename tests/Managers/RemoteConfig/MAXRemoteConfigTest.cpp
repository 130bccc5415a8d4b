/*
 * Tests how MAXRemoteConfig guards and converts variables that a plugin delivers as text. Until
 * MAXAdsInitializer has made the SDK ready, getters answer the caller's default and a load request
 * is held back; after that they read through the plugin, and the numeric getters parse what it
 * returns. The fake plugin shares its variables and call counters with the fixture, and an update
 * raised on it reaches the subscribers and sets the stored flag. The last test runs the built-in
 * stub in its place.
 */
#include "Managers/RemoteConfig/MAXRemoteConfig.h"

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Managers/GDPRConsentManager/MAXAdsInitializer.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"

namespace {

using namespace Velunor;
using Lines = std::vector<std::string>;

// The variable service as the test sets it; counts what the kit asks of it.
class FakeVariablePlugin : public MAXRemoteConfigPlugin {
 public:
  struct Shared {
    std::map<std::string, std::string> variables;
    // The counters show whether the plugin was asked at all. A getter that fell back by itself and
    // one that got the default from the plugin give the same answer; only the count differs.
    int loads = 0;
    int reads = 0;
  };
  explicit FakeVariablePlugin(Shared& shared) : shared_(shared) {}
  void LoadVariables() override { ++shared_.loads; }
  bool GetBoolVariable(const std::string& key, bool defaultValue) override {
    ++shared_.reads;
    const auto it = shared_.variables.find(key);
    // The default stands in for a missing key only; a key that is present with text other than
    // "true" reads as false.
    return it == shared_.variables.end() ? defaultValue : it->second == "true";
  }
  std::string GetStringVariable(const std::string& key, const std::string& defaultValue) override {
    ++shared_.reads;
    const auto it = shared_.variables.find(key);
    return it == shared_.variables.end() ? defaultValue : it->second;
  }

 private:
  Shared& shared_;
};

class MAXRemoteConfigTest : public kittest::KitTest {
 protected:
  MAXRemoteConfig& StartWithFake() {
    auto plugin = std::make_unique<FakeVariablePlugin>(sdk_);
    // Taken before the move, because Initialize receives the ownership; tests raise the plugin's
    // event through this pointer.
    plugin_ = plugin.get();
    MAXRemoteConfig::Initialize(std::move(plugin));
    return *MAXRemoteConfig::Instance();
  }
  FakeVariablePlugin::Shared sdk_;
  FakeVariablePlugin* plugin_ = nullptr;
};

TEST_F(MAXRemoteConfigTest, GettersAnswerTheDefaultUntilTheSdkIsReady) {
  MAXRemoteConfig& config = StartWithFake();
  // The values are in place before the SDK is ready, so answering 5 and not 12 shows that
  // readiness is what holds the getter back.
  sdk_.variables = {{"lives", "12"}, {"name", "abc"}, {"flag", "true"}};
  EXPECT_EQ(config.GetIntVariable("lives", 5), 5);
  EXPECT_EQ(config.GetStringVariable("name", "d"), "d");
  EXPECT_FALSE(config.GetBoolVariable("flag", false));
  EXPECT_EQ(sdk_.reads, 0) << "the SDK is not asked before it is ready";

  MAXAdsInitializer::Initialize();  // the desktop SDK reports ready at once
  EXPECT_EQ(config.GetIntVariable("lives", 5), 12);
  EXPECT_EQ(config.GetStringVariable("name", "d"), "abc");
  EXPECT_TRUE(config.GetBoolVariable("flag", false));
}

TEST_F(MAXRemoteConfigTest, NumericGettersParseTheTextAndFallBackOnlyForNonNumbers) {
  MAXAdsInitializer::Initialize();
  MAXRemoteConfig& config = StartWithFake();
  // Text that is no integer, such as "abc", "" or "1.5", gives the default. A number that does not
  // fit throws instead: 4294967297 is too big for GetIntVariable but fine for GetLongVariable, and
  // 1e400 is too big even for a double.
  sdk_.variables = {{"int", "12"}, {"text", "abc"},   {"big", "4294967297"}, {"real", " -2.5 "},
                    {"empty", ""}, {"huge", "1e400"}, {"frac", "1.5"}};
  EXPECT_EQ(config.GetIntVariable("int", 5), 12);
  EXPECT_EQ(config.GetIntVariable("text", 5), 5);
  EXPECT_EQ(config.GetIntVariable("empty", 5), 5);
  EXPECT_EQ(config.GetIntVariable("frac", 5), 5);
  EXPECT_EQ(config.GetIntVariable("missing", 5), 5);
  EXPECT_THROW(config.GetIntVariable("big", 5), std::out_of_range);
  EXPECT_EQ(config.GetLongVariable("big", 5), 4294967297);
  EXPECT_EQ(config.GetLongVariable("text", -8), -8);
  EXPECT_EQ(config.GetFloatVariable("real", 1.0f), -2.5f);
  EXPECT_EQ(config.GetFloatVariable("missing", 0.1f), 0.1f) << "the default's text is exact";
  EXPECT_EQ(config.GetDoubleVariable("missing", 0.1), 0.1);
  EXPECT_EQ(config.GetDoubleVariable("text", 3.0), 3.0);
  EXPECT_THROW(config.GetFloatVariable("huge", 1.0f), std::out_of_range);
  EXPECT_THROW(config.GetDoubleVariable("huge", 1.0), std::out_of_range);
}

TEST_F(MAXRemoteConfigTest, LoadingWaitsForTheSdkAndEachUpdateIsAnnouncedAndRemembered) {
  MAXRemoteConfig& config = StartWithFake();
  // A request made too early is remembered, not dropped: the count goes from 0 to 1 after the SDK
  // is ready and a frame has run, with no second call.
  config.LoadVariables();
  EXPECT_EQ(sdk_.loads, 0);
  MAXAdsInitializer::Initialize();
  engine().runFrame();
  EXPECT_EQ(sdk_.loads, 1);

  std::vector<Lines> updates;
  config.OnVariableUpdate.Subscribe([&](const Lines& keys) { updates.push_back(keys); });
  EXPECT_FALSE(config.IsFetchedRemoteData());
  // The SDK reports on a thread of its own.
  std::thread sdk([this] { plugin_->OnVariableUpdate.Raise(Lines{"lives", "name"}); });
  // No frame runs after the join, so the subscriber was called on the reporting thread and not
  // queued for the main one.
  sdk.join();
  EXPECT_EQ(updates, (std::vector<Lines>{{"lives", "name"}}));
  EXPECT_TRUE(config.IsFetchedRemoteData());
  EXPECT_EQ(prefs().GetInt(MAXRemoteConfig::prefKey), 1);
}

TEST_F(MAXRemoteConfigTest, TheStubAnnouncesOneEmptyUpdateFiveSecondsAfterEachLoad) {
  MAXRemoteConfig::Initialize();
  MAXRemoteConfig& config = *MAXRemoteConfig::Instance();
  std::vector<Lines> updates;
  config.OnVariableUpdate.Subscribe([&](const Lines& keys) { updates.push_back(keys); });
  MAXAdsInitializer::Initialize();
  config.LoadVariables();
  env_.PassRealTime(4.9);
  EXPECT_TRUE(updates.empty());
  env_.PassRealTime(0.2);
  // One update with an empty key list, which is not the same as no update: the outer vector has
  // size 1.
  EXPECT_EQ(updates, (std::vector<Lines>{{}}));
  EXPECT_TRUE(config.IsFetchedRemoteData());
  for (int i = 0; i < 3; ++i) env_.PassRealTime(5);
  EXPECT_EQ(updates.size(), 1u);
  EXPECT_EQ(config.GetIntVariable("anything", 9), 9);
  EXPECT_TRUE(config.GetBoolVariable("anything", true));
}

}  // namespace
