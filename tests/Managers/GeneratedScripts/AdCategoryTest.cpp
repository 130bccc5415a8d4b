// The generated AdCategory enumeration and its generator.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Managers/GeneratedScripts/AdCategory.h"
#include "Managers/Tools/AdCategoryGenerator.h"

namespace {

using Velunor::tools::AdCategoryConfigError;
using Velunor::tools::CollectAdCategories;

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AdCategoryTest, TheCommittedHeaderIsWhatTheGeneratorWritesFromTheShippedConfig) {
  // The parent of the content directory is taken as the source root. The macro must not end in a
  // slash, or parent_path would strip only that slash.
  const std::filesystem::path source = std::filesystem::path(RAILSKETCH_CONTENT_DIR).parent_path();
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's output.
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("AdCategory-" + std::to_string(::getpid()) + ".h");
  const std::string command = std::string(RAILSKETCH_MAXADS_SETTING_UPDATER) + " \"" +
                              (source / "content/resources/AppConfig.json").string() + "\" \"" +
                              out.string() + "\"";
  // A failed generator run stops the test here, since there would be no output worth comparing.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string generated = ReadFile(out);
  std::filesystem::remove(out);
  EXPECT_EQ(ReadFile(source / "Managers/GeneratedScripts/AdCategory.h"), generated)
      << "AdCategory.h is stale: cmake --build <build dir> --target update_ad_category";
}

// Conversion trims surrounding blanks, so " Banner\t" is found, but it respects case, so "banner"
// is not. Unknown and empty names give nullopt instead of a default category.
TEST(AdCategoryTest, TheShippedCategoriesConvertByName) {
  EXPECT_EQ(static_cast<int>(Velunor::AdCategory::Banner), 0);
  EXPECT_EQ(static_cast<int>(Velunor::AdCategory::Interstitial), 1);
  EXPECT_EQ(Velunor::AdCategoryFromName("Interstitial"), Velunor::AdCategory::Interstitial);
  EXPECT_EQ(Velunor::AdCategoryFromName(" Banner\t"), Velunor::AdCategory::Banner);
  EXPECT_EQ(Velunor::AdCategoryFromName("banner"), std::nullopt);
  EXPECT_EQ(Velunor::AdCategoryFromName(""), std::nullopt);
  EXPECT_EQ(Velunor::ToString(Velunor::AdCategory::Interstitial), "Interstitial");
}

// In the first case iOS gives Banner, then Android adds Reward, and its own Banner is dropped as a
// repeat. In the third, Android stands first in the text and also sorts first among the parsed
// keys, yet C from iOS leads, so the order must come from the collector itself. A configuration
// without MAXAds gives an empty list, not an error.
TEST(AdCategoryTest, CategoriesComeTrimmedInListOrderIOSFirstWithoutBlanksOrRepeats) {
  struct Case {
    const char* config;
    std::vector<std::string> expected;
  } cases[] = {
      {R"({"MAXAds": {"IOS": {"AdUnitList": [{"Category": "Banner"}]},
                      "Android": {"AdUnitList": [{"Category": "Reward"}, {"Category": "Banner"}]}}})",
       {"Banner", "Reward"}},
      {R"({"MAXAds": {"Android": {"AdUnitList": [{"Category": "  Top \n"}, {"Category": "   "},
                                                  {"Category": ""}, {}, {"Category": "Top"}]}}})",
       {"Top"}},
      {R"({"MAXAds": {"Android": {"AdUnitList": [{"Category": "B"}, {"Category": "A"}]},
                      "IOS": {"AdUnitList": [{"Category": "C"}]}}})",
       {"C", "B", "A"}},
      {R"({"type": "AppConfig"})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    EXPECT_EQ(CollectAdCategories(nlohmann::json::parse(c.config), "AppConfig.json"), c.expected);
  }
}

// List indices in the message count from zero: "Two Words" is the second entry and is named as
// AdUnitList[1]. The field is searched for as a substring, so the last case only requires that
// MAXAds is mentioned.
TEST(AdCategoryTest, UnusableConfigurationsNameTheFileAndTheField) {
  struct Case {
    const char* config;
    const char* field;
  } cases[] = {
      {R"({"MAXAds": {"Android": {"AdUnitList": [{"Category": "Top"}, {"Category": "Two Words"}]}}})",
       "MAXAds.Android.AdUnitList[1].Category"},
      {R"({"MAXAds": {"IOS": {"AdUnitList": [{"Category": 3}]}}})",
       "MAXAds.IOS.AdUnitList[0].Category"},
      {R"({"MAXAds": {"Android": {"AdUnitList": {}}}})", "MAXAds.Android.AdUnitList"},
      {R"({"MAXAds": {"Android": [1]}})", "MAXAds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    try {
      CollectAdCategories(nlohmann::json::parse(c.config), "conf/AppConfig.json");
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const AdCategoryConfigError& e) {
      EXPECT_NE(std::string(e.what()).find("conf/AppConfig.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  // A file that cannot be read is reported with the same exception type as bad content, so a
  // caller needs one handler for both.
  EXPECT_THROW(Velunor::tools::GenerateAdCategoryHeaderFromFile("/nonexistent/AppConfig.json"),
               AdCategoryConfigError);
}

// A value's number is its position in the list, so reordering the categories changes the numbers.
// The search includes indentation and line ends, which pins the two enumerators as neighbouring
// lines.
TEST(AdCategoryTest, TheGeneratedTextNumbersTheValuesFromZero) {
  const std::string text = Velunor::tools::GenerateAdCategoryHeader({"Top", "Reward"});
  EXPECT_NE(text.find("  Top = 0,\n  Reward = 1,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("if (name == \"Reward\") return AdCategory::Reward;"), std::string::npos);
}

}  // namespace
