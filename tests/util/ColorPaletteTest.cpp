/*
 * Tests a colour palette filled from JSON, whose random pick avoids the colour given last, and a
 * component that deactivates its own object on waking. Each test builds its own engine, so no
 * random state or scene carries over.
 */
#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "util/ColorPalette.h"
#include "util/DevelopmentOnlyObject.h"

namespace {


TEST(ColorPalette, NeverGivesTheSameColourTwiceInARow) {
  engine::Engine engine;
  ColorPalette palette;
  engine::content::ReadContext ctx("test");
  const auto fields = engine::content::FieldsOf<ColorPalette>();
  engine::content::ReadFields(&palette, fields,
                              engine::content::Json::parse(R"({"_stageColors": ["#FF0000", "#00FF00", "#0000FF"]})"),
                              ctx);
  engine::Color last = palette.StageColor(engine.random());
  // With three colours an unchecked draw would repeat about one time in three, so 200 rounds all
  // but surely expose a missing check.
  for (int i = 0; i < 200; ++i) {
    const engine::Color next = palette.StageColor(engine.random());
    EXPECT_FALSE(next == last);
    last = next;
  }
}

// Two equal entries offer no different colour, so a palette that redraws until the colour changes
// would hang here.
TEST(ColorPalette, ASingleColourIsGivenAgainInsteadOfLoopingForever) {
  engine::Engine engine;
  ColorPalette palette;
  engine::content::ReadContext ctx("test");
  engine::content::ReadFields(&palette, engine::content::FieldsOf<ColorPalette>(),
                              engine::content::Json::parse(R"({"_stageColors": ["#FF0000", "#FF0000"]})"), ctx);
  const engine::Color first = palette.StageColor(engine.random());
  EXPECT_EQ(palette.StageColor(engine.random()), first);
}

TEST(DevelopmentOnlyObject, SwitchesItsObjectOffWhenItWakes) {
  engine::Engine engine;
  engine.scenes().createScene("Main");
  engine::GameObject& go = engine::GameObject::Create(engine.context(), "Debug");
  engine::GameObject& child = engine::GameObject::Create("Child", go.transform());
  // The object is already active, so the component wakes inside this call and no frame has to run.
  go.addComponent<DevelopmentOnlyObject>();
  EXPECT_FALSE(go.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  go.setActive(true);
  EXPECT_TRUE(child.activeInHierarchy()) << "something may turn it on again";
}

}  // namespace
