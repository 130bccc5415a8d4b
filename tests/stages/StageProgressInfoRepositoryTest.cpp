/*
 * Pins down how cleared stages are recorded, counted and kept as JSON text under one preferences
 * key. GetOrCreate hands out a shared instance that reads the preferences when it is created, so
 * the fixture drops that instance around each test, and Restart drops it before reloading the
 * file. The tests keep three states apart: the records in the repository, the string in the
 * preferences, and the file, which changes only on a flush. The second argument of Add decides
 * whether a new record is stored and flushed at once or only marks the repository dirty.
 */
#include "stages/StageProgressInfoRepository.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/util/ScopedPreferences.h"
#include "util/PreferencesSerializer.h"

namespace {

using Json = nlohmann::ordered_json;

// The exact text the repository writes for stages 0 and 1, so it serves both as stored input and
// as expected output.
constexpr const char* kTwoCleared =
    R"({"_stageProgressInfos":[{"_indexInfo":{"_world":0,"_level":0,"_stage":0}},)"
    R"({"_indexInfo":{"_world":0,"_level":0,"_stage":1}}]})";

StageProgressInfo Cleared(int32_t world, int32_t level, int32_t stage) {
  return StageProgressInfo(IndexInfo(world, level, stage));
}

// prefs_ is built before the constructor body and destroyed after the destructor body, so both
// resets happen while the preferences that the shared instance refers to still exist.
class StageProgressInfoRepositoryTest : public ::testing::Test {
 protected:
  StageProgressInfoRepositoryTest() { StageProgressInfoRepository::ResetForTests(); }
  ~StageProgressInfoRepositoryTest() override { StageProgressInfoRepository::ResetForTests(); }

  // The record as it is on disk (not in memory), or "" when the file lacks it.
  std::string StoredOnDisk() const {
    // Empty text is not a JSON document and would make parse throw, so it is answered first.
    const std::string text = prefs_.FileText();
    if (text.empty()) return "";
    const Json file = Json::parse(text);
    // The record is a JSON string inside the JSON of the file. get<std::string> undoes the outer
    // escaping, which leaves text that can be compared with the expected record directly.
    return file.contains(StageProgressInfoRepository::SaveKey)
               ? file[StageProgressInfoRepository::SaveKey].get<std::string>()
               : "";
  }
  // As if the program restarted with the current file.
  void Restart() {
    // Without this reset GetOrCreate would return the instance already in memory for these
    // preferences and never look at the reloaded values.
    StageProgressInfoRepository::ResetForTests();
    prefs_.Reload();
  }

  ScopedPreferences prefs_;
};

TEST_F(StageProgressInfoRepositoryTest,
       NothingStoredGivesAnEmptyStoreAndWritesNothingUntilApplied) {
  auto repo = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  EXPECT_EQ(repo->Count(), 0);
  EXPECT_EQ(repo->MaxIndexOfWorld(0), std::nullopt);
  EXPECT_EQ(repo->MaxIndexOfLevel(0, 0), std::nullopt);

  repo->Add(Cleared(0, 0, 0), false);
  EXPECT_TRUE(repo->IsDirty());
  EXPECT_FALSE(std::filesystem::exists(prefs_.file()));

  // An applied Add writes the whole list, so stage 0, still pending from the Add before, reaches
  // the disk together with stage 1.
  repo->Add(Cleared(0, 0, 1), true);
  EXPECT_FALSE(repo->IsDirty());
  EXPECT_EQ(StoredOnDisk(), kTwoCleared);

  Restart();
  auto reread = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  // repo still holds the old object, so its address cannot have been reused and the inequality
  // proves that a new one was made.
  EXPECT_NE(reread, repo);
  EXPECT_EQ(std::vector<StageProgressInfo>(reread->begin(), reread->end()),
            (std::vector{Cleared(0, 0, 0), Cleared(0, 0, 1)}));
}

TEST_F(StageProgressInfoRepositoryTest, GetOrCreateReadsStorageOnlyOnce) {
  prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, kTwoCleared);
  auto first = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  // Changed after the first lookup: a second read would give 0 records, so the count of 2 below
  // shows that the first read is kept.
  prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, R"({"_stageProgressInfos":[]})");
  auto second = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->Count(), 2);
}

// An instance belongs to the preferences object it was created from. A lookup with another one
// must not return the records of the first, and its Add must write only to its own store.
TEST_F(StageProgressInfoRepositoryTest, AnotherStoreGetsRecordsOfItsOwnAndSavesIntoItself) {
  prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, kTwoCleared);
  auto first = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  engine::Preferences other(prefs_.file().parent_path() / "other.json");
  auto second = StageProgressInfoRepository::GetOrCreate(other);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->Count(), 0) << "read from its own store";
  EXPECT_EQ(&second->preferences(), &other);

  second->Add(Cleared(0, 0, 4), true);
  EXPECT_EQ(other.GetString(StageProgressInfoRepository::SaveKey),
            R"({"_stageProgressInfos":[{"_indexInfo":{"_world":0,"_level":0,"_stage":4}}]})");
  EXPECT_EQ(prefs_.prefs().GetString(StageProgressInfoRepository::SaveKey), kTwoCleared)
      << "the first store is untouched";
  EXPECT_EQ(first->Count(), 2);
}

TEST_F(StageProgressInfoRepositoryTest, AddingARecordedStageChangesNothingAndDoesNotFlush) {
  prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, kTwoCleared);
  // Puts the two records on disk first, so that the file text taken below is a real baseline.
  ASSERT_TRUE(prefs_.prefs().Save());
  auto repo = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  // A pending change elsewhere: any flush would write it to disk.
  PreferencesSerializer::SetData(prefs_.prefs(), "Other", IndexInfo(9, 9, 9));
  const std::string before = prefs_.FileText();

  repo->Add(Cleared(0, 0, 1), true);
  EXPECT_EQ(repo->Count(), 2);
  EXPECT_FALSE(repo->IsDirty());
  EXPECT_EQ(prefs_.FileText(), before);
  // The change is still waiting, so Add did not save even though it was told to apply: a duplicate
  // ends the call before storing.
  EXPECT_TRUE(PreferencesSerializer::HasChange());
}

TEST_F(StageProgressInfoRepositoryTest, AddAppendsInOrderAndStoresAtOnce) {
  prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, kTwoCleared);
  auto repo = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  repo->Add(Cleared(0, 0, 2), true);
  EXPECT_EQ(StoredOnDisk(),
            R"({"_stageProgressInfos":[{"_indexInfo":{"_world":0,"_level":0,"_stage":0}},)"
            R"({"_indexInfo":{"_world":0,"_level":0,"_stage":1}},)"
            R"({"_indexInfo":{"_world":0,"_level":0,"_stage":2}}]})");
  // Order is clearing order, not index order.
  repo->Add(Cleared(0, 0, 0), true);
  // A new index goes to the back even when it is the lowest, and a negative stage is recorded
  // without a range check. The duplicate stage 0 before it added nothing.
  repo->Add(Cleared(0, 0, -5), false);
  EXPECT_EQ(repo->StageProgressInfos().back(), Cleared(0, 0, -5));
}

// Indices compare by world, then level, then stage, so of these five records (1, 2, 0) is the
// overall maximum, ahead of (1, 0, 2) and (0, 0, 3).
TEST_F(StageProgressInfoRepositoryTest, CountsAndMaxima) {
  auto repo = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  for (const auto& p :
       {Cleared(0, 0, 3), Cleared(0, 0, 1), Cleared(0, 1, 0), Cleared(1, 0, 2), Cleared(1, 2, 0)})
    repo->Add(p, false);
  EXPECT_EQ(repo->Count(), 5);
  // World 0 holds (0, 0, 3), (0, 0, 1) and (0, 1, 0), hence 3. With no match a count is 0, while
  // the maximum of a level is nullopt.
  EXPECT_EQ(repo->CountOfWorld(0), 3);
  EXPECT_EQ(repo->CountOfWorld(2), 0);
  EXPECT_EQ(repo->CountsOfLevel(0, 0), 2);
  EXPECT_EQ(repo->CountsOfLevel(1, 1), 0);
  // Stage 3 was added before stage 1, so taking the latest record of the level would give the
  // wrong answer.
  EXPECT_EQ(repo->MaxIndexOfLevel(0, 0), IndexInfo(0, 0, 3));
  EXPECT_EQ(repo->MaxIndexOfLevel(1, 2), IndexInfo(1, 2, 0));
  EXPECT_EQ(repo->MaxIndexOfLevel(1, 1), std::nullopt);
  // The world argument does not narrow the search.
  for (int32_t world : {0, 1, 5}) EXPECT_EQ(repo->MaxIndexOfWorld(world), IndexInfo(1, 2, 0));
}

TEST_F(StageProgressInfoRepositoryTest, MaximaOfWorldZeroRecords) {
  prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, kTwoCleared);
  auto repo = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  // World 5 has no record, yet the highest record overall comes back. The level query does filter,
  // so level 1 of world 0 has no maximum.
  EXPECT_EQ(repo->MaxIndexOfWorld(5), IndexInfo(0, 0, 1));
  EXPECT_EQ(repo->MaxIndexOfLevel(0, 1), std::nullopt);
}

TEST_F(StageProgressInfoRepositoryTest, ResetStoresTheEmptyRecordAtOnce) {
  prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, kTwoCleared);
  ASSERT_TRUE(prefs_.prefs().Save());
  auto repo = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  repo->Reset();
  EXPECT_EQ(repo->Count(), 0);
  // Reset keeps the key and stores an empty list under it, unlike Delete, which removes the key.
  EXPECT_EQ(StoredOnDisk(), R"({"_stageProgressInfos":[]})");
}

TEST_F(StageProgressInfoRepositoryTest, DeleteDropsTheKeyWithoutFlushAndTheNextLookupRereads) {
  prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, kTwoCleared);
  ASSERT_TRUE(prefs_.prefs().Save());
  auto old = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  // Delete takes the key out of the preferences in memory and gives up the shared instance. The
  // file keeps its two records until something flushes.
  old->Delete();
  EXPECT_FALSE(prefs_.prefs().HasKey(StageProgressInfoRepository::SaveKey));
  EXPECT_EQ(StoredOnDisk(), kTwoCleared) << "Delete does not flush";

  auto fresh = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
  EXPECT_NE(fresh, old);
  // The new instance reads the preferences in memory, where the key is gone, and not the file,
  // which still has two stages.
  EXPECT_EQ(fresh->Count(), 0);
  EXPECT_EQ(old->Count(), 2) << "a holder of the old instance keeps a valid object";

  // The old holder saves its own records; it neither crashes nor touches the new one's.
  old->Add(Cleared(0, 0, 2), true);
  // The two records of the old instance plus stage 2 make 3. The new instance did its reading when
  // it was created, so it stays at 0 although both store under the same key.
  EXPECT_EQ(Json::parse(StoredOnDisk())["_stageProgressInfos"].size(), 3u);
  EXPECT_EQ(fresh->Count(), 0);
}

TEST_F(StageProgressInfoRepositoryTest, ReadsLenientlyAndKeepsUnreadableText) {
  // Absent fields count as 0 and unknown ones are ignored, so an empty object in the list reads as
  // stage (0, 0, 0). A wrong type or cut-off JSON gives an empty repository, and the stored text
  // is then copied to the key with ".corrupt" appended.
  const struct {
    const char* stored;
    std::vector<StageProgressInfo> expected;
    bool unreadable;
  } cases[] = {
      {R"({"_stageProgressInfos":[{"_indexInfo":{"_stage":4}}]})", {Cleared(0, 0, 4)}, false},
      {R"({"_stageProgressInfos":[{"_indexInfo":{"_world":1,"x":2},"y":3}],"z":[]})",
       {Cleared(1, 0, 0)},
       false},
      {R"({"_stageProgressInfos":[{}]})", {Cleared(0, 0, 0)}, false},
      {R"({})", {}, false},
      {R"({"_stageProgressInfos":[{"_indexInfo":{"_stage":"4"}}]})", {}, true},
      {R"({"_stageProgressInfos":)", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Both the instance and the preferences have to go between cases, or the records or the
    // ".corrupt" copy of an earlier case would show up in the next.
    StageProgressInfoRepository::ResetForTests();
    prefs_.prefs().DeleteAll();
    prefs_.prefs().SetString(StageProgressInfoRepository::SaveKey, c.stored);
    auto repo = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
    EXPECT_EQ(std::vector<StageProgressInfo>(repo->begin(), repo->end()), c.expected);
    EXPECT_EQ(prefs_.prefs().GetString(StageProgressInfoRepository::SaveKey + ".corrupt"),
              c.unreadable ? c.stored : "");
  }
}

TEST(StageProgressInfo, ComparesHashesAndPrintsAsItsIndex) {
  const StageProgressInfo a = Cleared(0, 0, 3);
  EXPECT_EQ(a.ToString(), "Index: World: 0, Level: 0, Stage: 3");
  EXPECT_EQ(a, Cleared(0, 0, 3));
  EXPECT_NE(a, Cleared(0, 1, 3));
  EXPECT_EQ(a.GetHashCode(), IndexInfo(0, 0, 3).GetHashCode());
  // The level outranks the stage: (0, 0, 3) sorts before (0, 1, 0) although its stage is higher.
  EXPECT_EQ(a.CompareTo(Cleared(0, 1, 0)), -1);
  EXPECT_EQ(Cleared(1, 0, 0).CompareTo(a), 1);
  EXPECT_EQ(a.CompareTo(a), 0);
  EXPECT_EQ(Json(a).dump(), R"({"_indexInfo":{"_world":0,"_level":0,"_stage":3}})");
}

}  // namespace
