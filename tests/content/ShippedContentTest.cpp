// Checks the content that ships with the game against what the code assumes of it.
#include <gtest/gtest.h>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/Resources.h"
#include "stages/StageInfoRepository.h"

namespace {

TEST(ShippedContent, TheStageCatalogueListsFifteenStagesInPlayOrder) {
  engine::Engine engine;
  engine.resources().SetRoot(RAILSKETCH_CONTENT_DIR);
  railsketch::RegisterContentTypes();
  auto catalogue = engine.resources().Load<StageInfoRepository>("StageInfoRepository");
  ASSERT_EQ(catalogue->StageInfos().size(), 15u);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(catalogue->StageInfos()[i].Index(), IndexInfo(0, 0, i));
    EXPECT_EQ(catalogue->StageInfos()[i].Scene(), "Stage" + std::to_string(i + 1));
  }
  EXPECT_NE(catalogue->Get(IndexInfo::Zero), nullptr);
}

}  // namespace
