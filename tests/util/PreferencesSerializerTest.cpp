#include "util/PreferencesSerializer.h"

#include <gtest/gtest.h>

#include "stages/IndexInfo.h"
#include "tests/util/ScopedPreferences.h"

namespace {

TEST(PreferencesSerializer, StoresCompactJsonAndReadsItBack) {
  ScopedPreferences scope;
  EXPECT_FALSE(PreferencesSerializer::GetData<IndexInfo>("idx").has_value());
  EXPECT_TRUE(PreferencesSerializer::SetData("idx", IndexInfo(1, 2, 3)));
  EXPECT_EQ(scope.prefs().GetString("idx"), R"({"_world":1,"_level":2,"_stage":3})");
  EXPECT_EQ(PreferencesSerializer::GetData<IndexInfo>("idx"), IndexInfo(1, 2, 3));
}

TEST(PreferencesSerializer, SaveFlushesOnlyAfterAChange) {
  ScopedPreferences scope;
  PreferencesSerializer::Save();
  EXPECT_FALSE(std::filesystem::exists(scope.file())) << "nothing changed, nothing written";

  PreferencesSerializer::SetData("idx", IndexInfo(0, 0, 1));
  EXPECT_TRUE(PreferencesSerializer::HasChange());
  PreferencesSerializer::Save();
  EXPECT_FALSE(PreferencesSerializer::HasChange());
  const std::string written = scope.FileText();
  EXPECT_NE(written.find("_stage"), std::string::npos);

  // A change made behind the serializer's back is not its to flush.
  scope.prefs().SetInt("other", 1);
  PreferencesSerializer::Save();
  EXPECT_EQ(scope.FileText(), written);
}

TEST(PreferencesSerializer, UnreadableTextIsKeptUnderACorruptKey) {
  const struct {
    const char* text;
    const char* label;
  } cases[] = {
      {"{\"_world\":", "not JSON"},
      {"{\"_world\":\"one\"}", "wrong value type"},
      {"[1,2,3]", "not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedPreferences scope;
    scope.prefs().SetString("idx", c.text);
    EXPECT_FALSE(PreferencesSerializer::GetData<IndexInfo>("idx").has_value());
    EXPECT_EQ(scope.prefs().GetString("idx.corrupt"), c.text);
    EXPECT_EQ(scope.prefs().GetString("idx"), c.text) << "the original is not touched";
    EXPECT_TRUE(PreferencesSerializer::HasChange()) << "the copy is flushed with the next save";
  }
}

TEST(PreferencesSerializer, ValueOfAnotherTypeUnderTheKeyReadsAsNoData) {
  ScopedPreferences scope;
  scope.prefs().SetInt("idx", 4);
  EXPECT_FALSE(PreferencesSerializer::GetData<IndexInfo>("idx").has_value());
  EXPECT_FALSE(scope.prefs().HasKey("idx.corrupt"));
}

TEST(PreferencesSerializer, FailedConversionReturnsFalseButCountsAsChange) {
  ScopedPreferences scope;
  EXPECT_FALSE(PreferencesSerializer::SetData("bad", std::string("\xff\xfe not UTF-8")));
  EXPECT_FALSE(scope.prefs().HasKey("bad"));
  EXPECT_TRUE(PreferencesSerializer::HasChange());
}

}  // namespace
