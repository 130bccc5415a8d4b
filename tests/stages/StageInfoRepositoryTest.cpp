/*
 * Pins down lookup, stepping and the JSON form of the stage catalogue. The lookup tests build a
 * catalogue in memory and compare answers by index or by address, with a null pointer standing for
 * a miss. The JSON tests go through Read, which fills a default-constructed catalogue, so they
 * also show what is left when a field is absent. Input of the wrong type surfaces as a
 * std::runtime_error whose text begins with the path of the field.
 */
#include "stages/StageInfoRepository.h"

#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "util/JsonFields.h"

namespace {

// Stages run from 0 to stages - 1: Catalogue(15) ends at stage 14, and stage 15 is the first miss.
StageInfoRepository Catalogue(int stages) {
  std::vector<StageInfo> infos;
  for (int s = 0; s < stages; ++s) infos.emplace_back(IndexInfo(0, 0, s));
  return StageInfoRepository(std::move(infos));
}

TEST(StageInfoRepository, LooksUpAndStepsThroughTheCatalogue) {
  const StageInfoRepository repo = Catalogue(15);
  const IStageInfoRepository& view = repo;
  const StageInfo* seventh = view[IndexInfo(0, 0, 7)];
  ASSERT_NE(seventh, nullptr);
  EXPECT_EQ(seventh->Index(), IndexInfo(0, 0, 7));
  EXPECT_EQ(view.Get({0, 0, 15}), nullptr);
  EXPECT_EQ(view.Get({1, 0, 7}), nullptr);

  // The start index need not be in the catalogue: stage -1 steps onto stage 0. INT32_MAX has no
  // successor in int32_t, so the answer must be none and not an overflowed index.
  const struct {
    IndexInfo from;
    std::optional<IndexInfo> next;
  } cases[] = {
      {{0, 0, 0}, IndexInfo(0, 0, 1)},
      {{0, 0, 13}, IndexInfo(0, 0, 14)},
      {{0, 0, 14}, std::nullopt},
      {{2, 3, 4}, IndexInfo(0, 0, 5)},  // world and level are not carried over
      {{0, 0, -1}, IndexInfo(0, 0, 0)},
      {{0, 0, INT32_MAX}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.ToString());
    const StageInfo* next = view.Next(c.from);
    EXPECT_EQ(view.HasNext(c.from), c.next.has_value());
    // An assert, because the comparison below dereferences c.next, which is empty when no next
    // stage is expected.
    ASSERT_EQ(next != nullptr, c.next.has_value());
    if (next) {
      EXPECT_EQ(next->Index(), *c.next);
    }
  }

  int count = 0;
  for (const StageInfo& info : view) EXPECT_EQ(info.Index().Stage(), count++);
  EXPECT_EQ(count, 15);
}

TEST(StageInfoRepository, EmptyCatalogueAnswersNoneToEverything) {
  const StageInfoRepository repo;
  EXPECT_EQ(repo.Get(IndexInfo::Zero), nullptr);
  EXPECT_EQ(repo[IndexInfo::Zero], nullptr);
  EXPECT_EQ(repo.Next(IndexInfo::Zero), nullptr);
  EXPECT_FALSE(repo.HasNext(IndexInfo::Zero));
  EXPECT_EQ(repo.begin(), repo.end());
}

TEST(StageInfoRepository, DuplicateIndexFindsTheFirstEntry) {
  const StageInfoRepository repo(
      {StageInfo({0, 0, 1}), StageInfo({0, 0, 2}), StageInfo({0, 0, 1})});
  // Entries 0 and 2 have the same index, so only the address tells which of them was found.
  EXPECT_EQ(repo.Get({0, 0, 1}), &repo.StageInfos()[0]);
}

// The catalogue is an asset (not copyable): read into a fresh one.
std::unique_ptr<StageInfoRepository> Read(const char* text) {
  auto repo = std::make_unique<StageInfoRepository>();
  repo->ReadJson(nlohmann::ordered_json::parse(text));
  return repo;
}

TEST(StageInfoRepository, ReadsAndWritesTheAssetForm) {
  const std::string text = R"({"_stageInfos":[{"_index":{"_world":0,"_level":0,"_stage":0}},)"
                           R"({"_index":{"_world":0,"_level":1,"_stage":2}}]})";
  const auto repo = Read(text.c_str());
  ASSERT_EQ(repo->StageInfos().size(), 2u);
  EXPECT_EQ(repo->StageInfos()[1].Index(), IndexInfo(0, 1, 2));
  // Compared as text, so the order of the keys and the absence of spaces count as well as the
  // values.
  EXPECT_EQ(repo->ToJson().dump(), text);
  EXPECT_EQ(StageInfoRepository().ToJson().dump(), R"({"_stageInfos":[]})");
  EXPECT_TRUE(Read("{}")->StageInfos().empty());
}

TEST(StageInfoRepository, WrongTypesNameTheFieldPath) {
  // In the first case the three empty objects are accepted and only push the wrong type to element
  // 3, which shows that the path carries the real array position.
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"_stageInfos":[{},{},{},{"_index":{"_stage":"3"}}]})",
       "_stageInfos[3]._index._stage: expected an integer"},
      {R"({"_stageInfos":{}})", "_stageInfos: expected an array"},
      {R"({"_stageInfos":[7]})", "_stageInfos[0]: expected an object"},
      {R"({"_stageInfos":[{"_index":[]}]})", "_stageInfos[0]._index: expected an object"},
      {R"("catalogue")", "(top level): expected an object"},
  };
  for (const auto& c : cases) {
    try {
      (void)Read(c.json);
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const std::runtime_error& e) {
      // rfind from position 0 can match only at the start, so this is a prefix test: the message
      // may go on after the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

}  // namespace
