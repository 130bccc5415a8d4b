/*
 * Runs the stage service over a real progress repository and a catalogue of 15 stages, and checks
 * which stage it offers and when stored progress is written or emptied. Start plays a program
 * launch: it drops the shared repository and builds a new container, so the service knows only
 * what the preferences hold. A test that swaps the catalogue has to do so before Start, which is
 * where the catalogue is bound.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "stages/StageService.h"
#include "tests/util/ScopedPreferences.h"

namespace {

// The composition of the application level, as far as the stage service needs it.
class StageServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StageProgressInfoRepository::ResetForTests();
    std::vector<StageInfo> infos;
    for (int i = 0; i < 15; ++i) infos.emplace_back(IndexInfo(0, 0, i));
    // Shared, because the container binds this same object while the tests go on picking stages
    // out of it.
    catalogue_ = std::make_shared<StageInfoRepository>(std::move(infos));
  }
  void TearDown() override { StageProgressInfoRepository::ResetForTests(); }

  // A fresh process: the store is read from the preferences again.
  StageService& Start() {
    StageProgressInfoRepository::ResetForTests();
    container_ = std::make_unique<engine::di::Container>();
    container_->Bind<StageInfoRepository>().FromInstance(catalogue_).AsSingle();
    // Going through GetOrCreate gives the service the same shared instance that direct lookups
    // with these preferences return.
    container_->Bind<StageProgressInfoRepository>().FromMethod([this](engine::di::Container&) {
      return StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
    });
    container_->Bind<StageService>().AsSingle();
    // The service belongs to container_, so the reference is good only until the next Start
    // replaces the container.
    return *container_->Resolve<StageService>();
  }
  void Clear(std::initializer_list<int> stages) {
    auto store = StageProgressInfoRepository::GetOrCreate(prefs_.prefs());
    for (int s : stages) store->Add(StageProgressInfo(IndexInfo(0, 0, s)), true);
  }
  // Reads the preferences in memory. A check of the disk has to call Reload first or compare
  // FileText.
  std::string Stored() { return prefs_.prefs().GetString(StageProgressInfoRepository::SaveKey); }

  ScopedPreferences prefs_;
  std::shared_ptr<StageInfoRepository> catalogue_;
  std::unique_ptr<engine::di::Container> container_;
};

TEST_F(StageServiceTest, RestoreStartsAfterTheHighestClearedStageAndWrapsAfterTheLast) {
  // The highest cleared stage decides, not the number of records or the latest one: {3} gives 4,
  // and {7, 2} gives 8 despite the gaps below. Once stage 14 is cleared nothing follows, so the
  // answer is stage 0 and the store is emptied.
  const struct {
    const char* name;
    std::vector<int> cleared;
    int expected;
    bool storeEmptied;
  } cases[] = {
      {"fresh install", {}, 0, false},
      {"stages 0 to 4", {0, 1, 2, 3, 4}, 5, false},
      {"only stage 3", {3}, 4, false},
      {"out of order", {7, 2}, 8, false},
      {"every stage", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins with nothing in memory, on disk or in the shared repository; a stage left
    // from the case before could raise the maximum.
    prefs_.prefs().DeleteAll();
    prefs_.prefs().Save();
    StageProgressInfoRepository::ResetForTests();
    for (int s : c.cleared)
      StageProgressInfoRepository::GetOrCreate(prefs_.prefs())
          ->Add(StageProgressInfo({0, 0, s}), true);
    // Taken before Start, so the later comparison covers both the launch and the restore: neither
    // may rewrite the record.
    const std::string before = Stored();
    StageService& service = Start();
    const StageInfo* restored = service.RestoreStageInfo();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Index(), IndexInfo(0, 0, c.expected));
    if (c.storeEmptied) {
      EXPECT_EQ(Stored(), R"({"_stageProgressInfos":[]})");
      // Replaces the values in memory with those of the file, so the same check now tells what was
      // flushed.
      prefs_.Reload();
      EXPECT_EQ(prefs_.prefs().GetString(StageProgressInfoRepository::SaveKey), R"({"_stageProgressInfos":[]})")
          << "emptied on disk, not only in memory";
    } else {
      EXPECT_EQ(Stored(), before);
    }
  }
}

TEST_F(StageServiceTest, NextStageStepsOnAndClearsProgressAfterTheLast) {
  StageService& service = Start();
  // Entry 13 is stage 13, the last but one, so a next stage still exists.
  service.SaveProgress(catalogue_->StageInfos()[13]);
  EXPECT_EQ(service.NextStageInfo(catalogue_->StageInfos()[13])->Index(), IndexInfo(0, 0, 14));
  EXPECT_NE(Stored(), R"({"_stageProgressInfos":[]})") << "a middle stage leaves the store alone";

  service.SaveProgress(catalogue_->StageInfos()[14]);
  // There is no stage 15, so the answer wraps to stage 0 and the records of stages 13 and 14 are
  // wiped.
  EXPECT_EQ(service.NextStageInfo(catalogue_->StageInfos()[14])->Index(), IndexInfo::Zero);
  EXPECT_EQ(Stored(), R"({"_stageProgressInfos":[]})");
}

TEST_F(StageServiceTest, SavingAClearedStageAgainWritesNothing) {
  StageService& service = Start();
  service.SaveProgress(catalogue_->StageInfos()[2]);
  const std::string onDisk = prefs_.FileText();
  EXPECT_NE(onDisk.find("_stage"), std::string::npos) << "saved and flushed at once";
  // Works as a marker: any flush would carry this key into the file and change its text.
  prefs_.prefs().SetString("unrelated", "x");  // pending in memory only
  service.SaveProgress(catalogue_->StageInfos()[2]);
  EXPECT_EQ(prefs_.FileText(), onDisk) << "no flush for a stage already recorded";
}

TEST_F(StageServiceTest, ACatalogueWithoutTheFirstStageAnswersNone) {
  // With nothing cleared, and again after the last stage, the service falls back to stage (0, 0,
  // 0). This catalogue lacks it, so the answer is null and not the nearest stage, 3.
  catalogue_ = std::make_shared<StageInfoRepository>(std::vector<StageInfo>{StageInfo({0, 0, 3})});
  StageService& service = Start();
  EXPECT_EQ(service.RestoreStageInfo(), nullptr);
  EXPECT_EQ(service.NextStageInfo(StageInfo({0, 0, 3})), nullptr);
}

}  // namespace
