/*
 * Pins down the world, level and stage index as a value: its order, equality, hash, text and JSON
 * form, and the scene name that StageInfo derives from it. The cases sit in tables with the
 * expected results written out, including the ends of the 32-bit range, where simple arithmetic
 * would overflow. The JSON and hash values are exact, so a change to a field name or to the hash
 * formula shows up here.
 */
#include "stages/IndexInfo.h"

#include <unordered_set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "stages/StageInfo.h"
#include "util/JsonFields.h"

namespace {

TEST(IndexInfo, DefaultIsZeroAndSettersChangeOneField) {
  IndexInfo index;
  EXPECT_EQ(index, IndexInfo::Zero);
  EXPECT_EQ(IndexInfo::Zero, IndexInfo(0, 0, 0));
  index.SetWorld(1);
  index.SetLevel(2);
  index.SetStage(3);
  EXPECT_EQ(index.World(), 1);
  EXPECT_EQ(index.Level(), 2);
  EXPECT_EQ(index.Stage(), 3);
  EXPECT_NE(index, IndexInfo::Zero);
}

// The first field that differs decides, so level 1 beats stage 99. The INT32_MIN case rules out
// comparing by subtraction, which would overflow and could turn the sign round.
TEST(IndexInfo, OrdersByWorldThenLevelThenStage) {
  const struct {
    IndexInfo a, b;
    int expected;  // a.CompareTo(b)
  } cases[] = {
      {{0, 1, 0}, {0, 0, 99}, 1},  {{1, 0, 0}, {0, 5, 5}, 1},
      {{0, 0, 3}, {0, 0, 4}, -1},  {{2, 3, 4}, {2, 3, 4}, 0},
      {{-1, 9, 9}, {0, 0, 0}, -1}, {{0, 0, INT32_MIN}, {0, 0, INT32_MAX}, -1},
  };
  // Each pair is also compared the other way round, and the operators must agree with the sign of
  // CompareTo.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.ToString() + " vs " + c.b.ToString());
    EXPECT_EQ(c.a.CompareTo(c.b), c.expected);
    EXPECT_EQ(c.b.CompareTo(c.a), -c.expected);
    EXPECT_EQ(c.a > c.b, c.expected > 0);
    EXPECT_EQ(c.a < c.b, c.expected < 0);
    EXPECT_EQ(c.a >= c.b, c.expected >= 0);
    EXPECT_EQ(c.a <= c.b, c.expected <= 0);
    EXPECT_EQ(c.a == c.b, c.expected == 0);
    EXPECT_EQ(c.a != c.b, c.expected != 0);
    EXPECT_EQ(c.a.Equals(c.b), c.expected == 0);
  }
}

// The formula is ((world * 397) ^ level) * 397 ^ stage. For {1, 2, 3}: 397 ^ 2 is 399, times 397
// is 158403, and ^ 3 gives 158400. The expected values of the overflowing cases use unsigned
// numbers, because signed overflow is undefined in C++.
TEST(IndexInfo, HashWrapsIn32Bits) {
  const struct {
    IndexInfo index;
    int32_t hash;
  } cases[] = {
      {IndexInfo::Zero, 0},
      {{0, 0, 5}, 5},
      {{1, 0, 0}, 157609},
      {{0, 1, 0}, 397},
      {{1, 2, 3}, ((1 * 397) ^ 2) * 397 ^ 3},
      // 2^31 - 1 times 397 times 397 overflows; the result is the wrapped value.
      {{INT32_MAX, 0, 0}, static_cast<int32_t>(0x7FFFFFFFu * 397u * 397u)},
      {{-1, -1, -1},
       static_cast<int32_t>(((0xFFFFFFFFu * 397u) ^ 0xFFFFFFFFu) * 397u ^ 0xFFFFFFFFu)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.index.GetHashCode(), c.hash) << c.index;
  EXPECT_EQ(std::unordered_set<IndexInfo>({{0, 0, 1}, {0, 0, 1}, {0, 1, 0}}).size(), 2u);
}

TEST(IndexInfo, EqualsAnythingElseIsFalse) {
  const IndexInfo zero;
  EXPECT_TRUE(zero.Equals(IndexInfo::Zero));
  // A StageInfo holding the same index is still a different type, so it is not equal.
  EXPECT_FALSE(zero.Equals(StageInfo(IndexInfo::Zero)));
  EXPECT_FALSE(zero.Equals(nullptr));
  EXPECT_FALSE(zero.Equals(0));
}

TEST(IndexInfo, TextAndStoredForm) {
  EXPECT_EQ(IndexInfo(0, 0, 3).ToString(), "World: 0, Level: 0, Stage: 3");
  EXPECT_EQ(IndexInfo(-1, 20, 3).ToString(), "World: -1, Level: 20, Stage: 3");
  EXPECT_EQ(nlohmann::ordered_json(IndexInfo(1, 2, 3)).dump(),
            R"({"_world":1,"_level":2,"_stage":3})");
  // Fields absent from the JSON stay 0 and unknown ones are ignored.
  EXPECT_EQ(nlohmann::ordered_json::parse(R"({"_stage":4,"other":true})").get<IndexInfo>(),
            IndexInfo(0, 0, 4));
}

// 4294967296 is 2^32, which would silently become 0 if it were cut to 32 bits; it has to be
// rejected instead. Messages are compared by their beginning only.
TEST(IndexInfo, WrongStoredTypesNameTheField) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"_world":"1"})", "_world: expected an integer"},
      {R"({"_level":1.5})", "_level: expected an integer"},
      {R"({"_stage":null})", "_stage: expected an integer"},
      {R"({"_stage":4294967296})", "_stage: integer 4294967296 does not fit in 32 bits"},
      {R"([0,0,0])", "(top level): expected an object"},
  };
  for (const auto& c : cases) {
    try {
      (void)IndexInfo::FromJson(nlohmann::ordered_json::parse(c.json));
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const JsonFields::FieldError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

// World and level do not enter the name: {3, 2, 14} gives "Stage15". Adding one to INT32_MAX must
// not wrap to a negative number.
TEST(StageInfo, SceneIsStagePlusOneBasedStage) {
  const struct {
    IndexInfo index;
    const char* scene;
  } cases[] = {
      {{0, 0, 0}, "Stage1"},
      {{0, 0, 9}, "Stage10"},
      {{3, 2, 14}, "Stage15"},
      {{0, 0, INT32_MAX}, "Stage2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(StageInfo(c.index).Scene(), c.scene) << c.index;
  StageInfo info;
  EXPECT_EQ(info.Index(), IndexInfo::Zero);
  info.SetIndex({0, 0, 4});
  EXPECT_EQ(info.Scene(), "Stage5");
}

}  // namespace
