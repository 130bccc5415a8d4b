/*
 * Pins the scene, tag and layer tables to fixed values, so that an entry moved or renumbered shows
 * up here.
 */
#include <gtest/gtest.h>

#include "app/Constants/LayersConstant.h"
#include "app/Constants/ScenesConstant.h"
#include "app/Constants/TagsConstant.h"

TEST(ProjectConstants, TablesHoldTheFixedValues) {
  EXPECT_EQ(ScenesConstant::Game.Index, 0);
  EXPECT_EQ(ScenesConstant::Stage15.Index, 15);
  for (size_t i = 0; i < ScenesConstant::All.size(); ++i) EXPECT_EQ(ScenesConstant::All[i].Index, int(i));
  EXPECT_EQ(TagsConstant::All.size(), 20u);
  EXPECT_EQ(TagsConstant::All[3], "EditorOnly");
  EXPECT_EQ(TagsConstant::All[17], "Stage");
  // Each mask must be its layer's single bit: layer 9 gives 1 << 9 = 512.
  for (const auto& layer : LayersConstant::All) EXPECT_EQ(layer.Mask, 1 << layer.Index) << layer.Name;
  EXPECT_EQ(LayersConstant::NameToLayer("SplineDrawer"), 9);
  EXPECT_EQ(LayersConstant::NameToLayer("Empty"), -1);
  // 2147483647 has bits 0 to 30 set, leaving bit 31 out.
  EXPECT_EQ(LayerMaskConstant::All, 2147483647);
  EXPECT_EQ(LayerMaskConstant::All & (1u << 31), 0u);
  EXPECT_EQ(LayerMaskConstant::SplineDrawer, 512);
}
