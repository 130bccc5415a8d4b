/*
 * Drives FirebaseRemoteConfig through a fake plugin whose values live in a struct owned by the
 * fixture, so a test can change them after the plugin has been moved into the config. Initialize
 * adds the pattern keys to the caller's defaults and installs the result in the plugin. When the
 * plugin raises OnFetchComplete, the config first tells its subscribers, then sends the filled
 * pattern values to analytics as user properties, and it stores a flag in the preferences. The
 * stub test passes no plugin and advances the test's clock instead.
 */
#include "Managers/RemoteConfig/FirebaseRemoteConfig.h"

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Managers/FirebaseAnalytics/Firebase.h"
#include "Managers/RemoteConfig/FirebaseRemoteConfigPlugin_Stub.h"
#include "tests/Managers/AnalyticsManager/KitAnalyticsTestSupport.h"

namespace {

using namespace Velunor;
using Lines = std::vector<std::string>;

// A remote side the test controls: the installed defaults are kept, remote values override
// them, and the test says when a fetch completes.
class FakeRemotePlugin : public FirebaseRemoteConfigPlugin {
 public:
  // Kept apart from the plugin because Initialize takes ownership of that object. The plugin holds
  // just a reference to this struct, so it must not be called once the fixture is gone.
  struct Shared {
    RemoteConfigDefaults installed;
    int initializeCalls = 0;
    std::map<std::string, std::string> remote;
    std::map<std::string, int64_t> remoteLongs;
  };
  explicit FakeRemotePlugin(Shared& shared) : shared_(shared) {}

  void Initialize(const RemoteConfigDefaults& defaults) override {
    shared_.installed = defaults;
    ++shared_.initializeCalls;
  }
  int64_t GetLong(const std::string& key) override {
    const auto it = shared_.remoteLongs.find(key);
    return it == shared_.remoteLongs.end() ? 0 : it->second;
  }
  double GetDouble(const std::string& key) override {
    // Derived from the long so that one table feeds both getters: a stored 1 gives 0.25, which a
    // float holds exactly, so the float getter can be compared with plain equality.
    return static_cast<double>(GetLong(key)) / 4;
  }
  bool GetBool(const std::string&) override { return false; }
  std::string GetString(const std::string& key) override {
    // Remote text wins over the installed default, and a key found in neither reads as empty text.
    // The pattern keys are installed empty, so they stay empty until a test fills them here.
    if (const auto it = shared_.remote.find(key); it != shared_.remote.end()) return it->second;
    const RemoteConfigValue* v = shared_.installed.Find(key);
    return v ? v->TextForm() : "";
  }

 private:
  Shared& shared_;
};

class FirebaseRemoteConfigTest : public kittest::KitTest {
 protected:
  FirebaseRemoteConfigTest() { MarkInstallRecorded(); }

  // Takes a non-const reference because Initialize adds keys to the caller's map, so even an empty
  // set of defaults needs a named variable. If Initialize throws, the dereference below is not
  // reached.
  FirebaseRemoteConfig& StartWithFake(RemoteConfigDefaults& defaults) {
    FirebaseRemoteConfig::Initialize(defaults, std::make_unique<FakeRemotePlugin>(remote_));
    return *FirebaseRemoteConfig::Instance();
  }

  FakeRemotePlugin::Shared remote_;
};

// Lists the keys in iteration order, so that comparing two lists checks their order as well as
// their content.
std::vector<std::string> Keys(const RemoteConfigDefaults& defaults) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : defaults) keys.push_back(key);
  return keys;
}

TEST_F(FirebaseRemoteConfigTest, InstallsThePatternKeysAfterTheCallersDefaults) {
  const Lines patterns{"ab_pattern1", "ab_pattern2", "ab_pattern3", "ab_pattern4", "ab_pattern5"};
  RemoteConfigDefaults none;
  StartWithFake(none);
  EXPECT_EQ(Keys(remote_.installed), patterns);
  for (const auto& [key, value] : remote_.installed) {
    EXPECT_EQ(value.kind(), RemoteConfigValue::Kind::String);
    EXPECT_EQ(value.text(), "");
  }
  EXPECT_TRUE(Firebase::IsInitialized());

  // A running instance would survive another Initialize and ignore the new defaults, so the kit is
  // reset before the second start.
  ResetKitForTests();
  RemoteConfigDefaults mine{{"speed", 7}, {"ratio", 0.5f}};
  StartWithFake(mine);
  Lines expected{"speed", "ratio"};
  expected.insert(expected.end(), patterns.begin(), patterns.end());
  EXPECT_EQ(Keys(remote_.installed), expected);
  EXPECT_EQ(Keys(mine), expected) << "the caller's map is changed in place";
  EXPECT_EQ(remote_.installed.Find("speed")->kind(), RemoteConfigValue::Kind::Int);
  EXPECT_EQ(remote_.installed.Find("ratio")->kind(), RemoteConfigValue::Kind::Other);
  EXPECT_EQ(remote_.installed.Find("ratio")->TextForm(), "0.5");
}

TEST_F(FirebaseRemoteConfigTest, DefaultsHoldingAPatternKeyAreRefusedBeforeAnythingStarts) {
  // Adding the patterns one by one would put in ab_pattern1 and ab_pattern2 before meeting the
  // clash at ab_pattern3. The size of 2 at the end shows that the refused map gained nothing.
  RemoteConfigDefaults defaults{{"speed", 7}, {"ab_pattern3", "B"}};
  EXPECT_THROW(StartWithFake(defaults), std::invalid_argument);
  EXPECT_EQ(FirebaseRemoteConfig::Instance(), nullptr);
  EXPECT_EQ(remote_.initializeCalls, 0);
  EXPECT_EQ(defaults.size(), 2u);
}

TEST_F(FirebaseRemoteConfigTest, ACompletedFetchAnnouncesSetsPatternPropertiesAndRemembers) {
  MultiModuleManagerBase<AnalyticsManager, AnalyticsModule>::Initialize<kittest::RecordingModule>();
  GDPRConsentManager::Initialize();
  // Drops what start-up logged, so the log sizes taken in the subscriber count from 0.
  kittest::AnalyticsLog::Get().Clear();

  RemoteConfigDefaults defaults;
  auto plugin = std::make_unique<FakeRemotePlugin>(remote_);
  FakeRemotePlugin* raw = plugin.get();  // raises its event as the platform part would
  FirebaseRemoteConfig::Initialize(defaults, std::move(plugin));
  FirebaseRemoteConfig& config = *FirebaseRemoteConfig::Instance();
  int announced = 0;
  std::vector<size_t> propertiesBefore;
  config.OnFetchComplete.Subscribe([&] {
    ++announced;
    // Notes how long the log is at the moment of the announcement: 0 on the first fetch and 1 on
    // the second, when just the first fetch's property is there.
    propertiesBefore.push_back(Log().size());
  });
  EXPECT_FALSE(config.IsFetchedRemoteData());

  remote_.remote["ab_pattern2"] = "B";
  // Not a pattern key, so it must not become a user property even though it has a remote value.
  remote_.remote["other"] = "x";
  raw->OnFetchComplete.Raise();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(Log(), Lines{"1:SetUserProperty(ab_pattern2,B)"});
  EXPECT_TRUE(config.IsFetchedRemoteData());
  // Reads the file itself and not the value in memory, so a flag that was set but not yet written
  // would fail here.
  std::ifstream stored(prefs().path());
  EXPECT_EQ(nlohmann::json::parse(stored).value(FirebaseRemoteConfig::prefKey, 0), 1)
      << "flushed at once";

  // Every completed fetch does it again.
  remote_.remote["ab_pattern5"] = "E";
  raw->OnFetchComplete.Raise();
  EXPECT_EQ(announced, 2);
  // One line comes from the first fetch and two from the second: ab_pattern2 is sent again
  // although its value has not changed, and the patterns that are still empty are skipped.
  EXPECT_EQ(Log(), (Lines{"1:SetUserProperty(ab_pattern2,B)", "1:SetUserProperty(ab_pattern2,B)",
                          "1:SetUserProperty(ab_pattern5,E)"}));
  EXPECT_EQ(propertiesBefore, (std::vector<size_t>{0, 1})) << "announced before the properties";
}

TEST_F(FirebaseRemoteConfigTest, WithoutAnalyticsAFetchStillAnnouncesAndRemembers) {
  RemoteConfigDefaults defaults;
  auto plugin = std::make_unique<FakeRemotePlugin>(remote_);
  FakeRemotePlugin* raw = plugin.get();
  FirebaseRemoteConfig::Initialize(defaults, std::move(plugin));
  // Analytics was not started, so this value has nowhere to go; that must not stop the
  // announcement or the stored flag.
  remote_.remote["ab_pattern1"] = "A";
  int announced = 0;
  FirebaseRemoteConfig::Instance()->OnFetchComplete.Subscribe([&] { ++announced; });
  raw->OnFetchComplete.Raise();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(prefs().GetInt(FirebaseRemoteConfig::prefKey), 1);
}

TEST_F(FirebaseRemoteConfigTest, NarrowGettersKeepTheLowBitsAndSinglePrecision) {
  RemoteConfigDefaults defaults;
  StartWithFake(defaults);
  FirebaseRemoteConfig& config = *FirebaseRemoteConfig::Instance();
  // The int result is the low 32 bits of the long, read as signed: 4294967297 is 2^32 + 1 and
  // gives 1, 2147483648 is 2^31 and turns into INT32_MIN, and 2^40 has no low bits set and gives
  // 0.
  const struct {
    int64_t remote;
    int32_t asInt;
  } cases[] = {{4294967297, 1}, {-1, -1}, {2147483648, INT32_MIN}, {42, 42}, {int64_t{1} << 40, 0}};
  for (const auto& c : cases) {
    remote_.remoteLongs["n"] = c.remote;
    EXPECT_EQ(config.GetLong("n"), c.remote);
    EXPECT_EQ(config.GetInt("n"), c.asInt) << c.remote;
  }
  remote_.remoteLongs["d"] = 1;  // the fake's double is a quarter of it
  EXPECT_EQ(config.GetFloat("d"), 0.25f);
}

TEST_F(FirebaseRemoteConfigTest, TheStubCompletesOneFetchFiveSecondsLater) {
  RemoteConfigDefaults defaults{{"count", int64_t{4294967297}},
                                {"on", true},
                                {"ratio", 0.5},
                                {"single", 0.5f},
                                {"name", "rail"}};
  FirebaseRemoteConfig::Initialize(defaults);
  FirebaseRemoteConfig& config = *FirebaseRemoteConfig::Instance();
  int announced = 0;
  config.OnFetchComplete.Subscribe([&] { ++announced; });

  // 4.9 seconds is just short of the fetch and the next 0.2 brings the total to 5.1, so the
  // completion has to fall between the two checks.
  env_.PassRealTime(4.9);
  EXPECT_EQ(announced, 0);
  env_.PassRealTime(0.2);
  EXPECT_EQ(announced, 1);
  EXPECT_TRUE(config.IsFetchedRemoteData());
  // Another 25 seconds, time enough for a repeating fetch to show itself.
  for (int i = 0; i < 5; ++i) env_.PassRealTime(5);
  EXPECT_EQ(announced, 1) << "one fetch, one announcement";

  // The stub reads back the defaults.
  EXPECT_EQ(config.GetInt("count"), 1);
  EXPECT_EQ(config.GetLong("count"), 4294967297);
  EXPECT_EQ(config.GetDouble("count"), 4294967297.0);
  EXPECT_TRUE(config.GetBool("on"));
  EXPECT_EQ(config.GetString("on"), "True");
  EXPECT_EQ(config.GetDouble("ratio"), 0.5);
  EXPECT_EQ(config.GetFloat("single"), 0.5f);
  EXPECT_EQ(config.GetString("name"), "rail");
  EXPECT_EQ(config.GetString("ab_pattern1"), "");
  // A key that is missing reads as zero, false or empty text. A key that is present with empty
  // text is different: GetLong throws for ab_pattern1 further down.
  EXPECT_EQ(config.GetLong("missing"), 0);
  EXPECT_EQ(config.GetDouble("missing"), 0.0);
  EXPECT_FALSE(config.GetBool("missing"));
  EXPECT_EQ(config.GetString("missing"), "");
  // Text of another kind is the caller's error.
  EXPECT_THROW(config.GetLong("ratio"), std::invalid_argument);
  EXPECT_THROW(config.GetBool("name"), std::invalid_argument);
  EXPECT_THROW(config.GetDouble("on"), std::invalid_argument);
  EXPECT_THROW(config.GetLong("ab_pattern1"), std::invalid_argument);
}

TEST_F(FirebaseRemoteConfigTest, ASecondInitializeKeepsTheRunningInstance) {
  RemoteConfigDefaults defaults;
  StartWithFake(defaults);
  FirebaseRemoteConfig* first = FirebaseRemoteConfig::Instance();
  RemoteConfigDefaults again;
  FirebaseRemoteConfig::Initialize(again);
  EXPECT_EQ(FirebaseRemoteConfig::Instance(), first);
  // The repeated call leaves the caller's map alone too: no pattern keys are added to it.
  EXPECT_TRUE(again.empty());
}

}  // namespace
