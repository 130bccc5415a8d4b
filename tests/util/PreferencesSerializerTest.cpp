/*
 * Checks that values pass through the preferences store as JSON text and that text which cannot be
 * read is set aside rather than lost. Every test goes through ScopedPreferences, which supplies an
 * empty store and clears the serializer's change flag. That flag belongs to the serializer and not
 * to a store, so without the reset one test would see what another left behind. Reads are expected
 * to answer bad data with an empty optional, not an exception.
 */
#include "util/PreferencesSerializer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "stages/IndexInfo.h"
#include "tests/util/ScopedPreferences.h"

namespace {

TEST(PreferencesSerializer, StoresCompactJsonAndReadsItBack) {
  ScopedPreferences scope;
  EXPECT_FALSE(PreferencesSerializer::GetData<IndexInfo>(scope.prefs(), "idx").has_value());
  EXPECT_TRUE(PreferencesSerializer::SetData(scope.prefs(), "idx", IndexInfo(1, 2, 3)));
  // Pins member names, their order and the absence of spaces, because this text is what a later
  // read has to parse.
  EXPECT_EQ(scope.prefs().GetString("idx"), R"({"_world":1,"_level":2,"_stage":3})");
  EXPECT_EQ(PreferencesSerializer::GetData<IndexInfo>(scope.prefs(), "idx"), IndexInfo(1, 2, 3));
}

TEST(PreferencesSerializer, SaveFlushesOnlyAfterAChange) {
  ScopedPreferences scope;
  PreferencesSerializer::Save(scope.prefs());
  EXPECT_FALSE(std::filesystem::exists(scope.file())) << "nothing changed, nothing written";

  PreferencesSerializer::SetData(scope.prefs(), "idx", IndexInfo(0, 0, 1));
  EXPECT_TRUE(PreferencesSerializer::HasChange());
  PreferencesSerializer::Save(scope.prefs());
  EXPECT_FALSE(PreferencesSerializer::HasChange());
  const std::string written = scope.FileText();
  EXPECT_NE(written.find("_stage"), std::string::npos);

  // A change made behind the serializer's back is not its to flush.
  scope.prefs().SetInt("other", 1);
  // SetInt bypasses the serializer, so the flag is still clear from the save before and this call
  // must leave the file as it was.
  PreferencesSerializer::Save(scope.prefs());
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
  // A new scope per case clears the flag; otherwise the change raised by the first case would
  // satisfy the HasChange check of the later ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedPreferences scope;
    scope.prefs().SetString("idx", c.text);
    EXPECT_FALSE(PreferencesSerializer::GetData<IndexInfo>(scope.prefs(), "idx").has_value());
    EXPECT_EQ(scope.prefs().GetString("idx.corrupt"), c.text);
    EXPECT_EQ(scope.prefs().GetString("idx"), c.text) << "the original is not touched";
    EXPECT_TRUE(PreferencesSerializer::HasChange()) << "the copy is flushed with the next save";
  }
}

TEST(PreferencesSerializer, AKeyHoldingAnythingButJsonTextIsKeptAndReadsAsNoData) {
  const struct {
    const char* stored;  // the key's value in the file
    // The value is written out again as compact JSON, so [1, 2] is kept as [1,2].
    const char* kept;    // what "idx.corrupt" holds
  } cases[] = {
      {"5", "5"},
      {"null", "null"},
      {"{\"_world\": 1}", "{\"_world\":1}"},
      {"[1, 2]", "[1,2]"},
      {"true", "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ScopedPreferences scope;
    {
      // The value goes in without quotes, so the key holds a number, null, object, array or
      // boolean instead of text. The stream is a temporary: it is closed at the end of this
      // statement, before Reload reads the file.
      std::ofstream(scope.file()) << "{\"idx\": " << c.stored << ", \"other\": 1}";
    }
    scope.Reload();
    EXPECT_FALSE(PreferencesSerializer::GetData<IndexInfo>(scope.prefs(), "idx").has_value());
    EXPECT_EQ(scope.prefs().GetString("idx.corrupt"), c.kept);
    EXPECT_TRUE(PreferencesSerializer::HasChange());
    // The file as read is copied aside too, before a later save replaces the value.
    bool copied = false;
    // Only the start of the copy's name is known, so the folder is searched for it.
    for (const auto& entry : std::filesystem::directory_iterator(scope.file().parent_path())) {
      if (entry.path().filename().string().rfind("preferences.json.corrupt-", 0) != 0) continue;
      std::ifstream in(entry.path());
      copied = std::string(std::istreambuf_iterator<char>(in), {}) == scope.FileText();
    }
    EXPECT_TRUE(copied);
  }
}

TEST(PreferencesSerializer, TextNestedTooDeepIsKeptAndReadsAsNoData) {
  ScopedPreferences scope;
  // The brackets balance, so this is valid JSON and only its depth can be the reason for refusing
  // it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  scope.prefs().SetString("idx", deep);
  EXPECT_FALSE(PreferencesSerializer::GetData<IndexInfo>(scope.prefs(), "idx").has_value());
  EXPECT_EQ(scope.prefs().GetString("idx.corrupt"), deep);
}

TEST(PreferencesSerializer, AnEmptyTextReadsAsNoDataAndIsNotKept) {
  ScopedPreferences scope;
  scope.prefs().SetString("idx", "");
  EXPECT_FALSE(PreferencesSerializer::GetData<IndexInfo>(scope.prefs(), "idx").has_value());
  EXPECT_FALSE(scope.prefs().HasKey("idx.corrupt"));
}

TEST(PreferencesSerializer, FailedConversionReturnsFalseButCountsAsChange) {
  ScopedPreferences scope;
  // The bytes ff and fe cannot occur in UTF-8, so the string has no JSON text form.
  EXPECT_FALSE(
      PreferencesSerializer::SetData(scope.prefs(), "bad", std::string("\xff\xfe not UTF-8")));
  EXPECT_FALSE(scope.prefs().HasKey("bad"));
  EXPECT_TRUE(PreferencesSerializer::HasChange());
}

}  // namespace
