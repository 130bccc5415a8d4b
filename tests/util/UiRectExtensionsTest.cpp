/*
 * Runs each setter and adder on one shared rect and checks that only the intended components of
 * position and size change. Every helper must also return the rect it was given, which is what
 * lets calls be nested.
 */
#include "util/UiRectExtensions.h"

#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"

namespace {

using namespace UiRectExtensions;

TEST(UiRectExtensions, SettersAndAddersChangeOnlyTheirComponentsAndChain) {
  engine::Engine engine;
  engine.scenes().createScene("Main");
  UIRect& r = engine::GameObject::Create(engine.context(), "Rect").addComponent<UIRect>();
  r.anchoredPosition = {1, 2};
  r.sizeDelta = {10, 20};
  // Holds one call as a plain function pointer, so the lambdas in the table cannot capture and
  // must carry their arguments as constants.
  struct Case {
    const char* name;
    UIRect& (*apply)(UIRect&);
    engine::Vec2 position, size;
  };
  // Expected values start from position {1, 2} and size {10, 20}: AddAnchoredY with -3 gives y 2 -
  // 3 = -1.
  const Case cases[] = {
      {"SetAnchoredX", [](UIRect& x) -> UIRect& { return SetAnchoredX(x, 5); }, {5, 2}, {10, 20}},
      {"SetAnchoredY", [](UIRect& x) -> UIRect& { return SetAnchoredY(x, 6); }, {1, 6}, {10, 20}},
      {"SetAnchoredPosition",
       [](UIRect& x) -> UIRect& { return SetAnchoredPosition(x, 7, 8); },
       {7, 8},
       {10, 20}},
      {"AddAnchoredX", [](UIRect& x) -> UIRect& { return AddAnchoredX(x, 3); }, {4, 2}, {10, 20}},
      {"AddAnchoredY", [](UIRect& x) -> UIRect& { return AddAnchoredY(x, -3); }, {1, -1}, {10, 20}},
      {"AddAnchoredPosition",
       [](UIRect& x) -> UIRect& { return AddAnchoredPosition(x, 1, 1); },
       {2, 3},
       {10, 20}},
      {"SetSizeX", [](UIRect& x) -> UIRect& { return SetSizeX(x, 50); }, {1, 2}, {50, 20}},
      {"SetSizeY", [](UIRect& x) -> UIRect& { return SetSizeY(x, 60); }, {1, 2}, {10, 60}},
      {"AddSizeX", [](UIRect& x) -> UIRect& { return AddSizeX(x, 5); }, {1, 2}, {15, 20}},
      {"AddSizeY", [](UIRect& x) -> UIRect& { return AddSizeY(x, -5); }, {1, 2}, {10, 15}},
      {"AddSize", [](UIRect& x) -> UIRect& { return AddSize(x, 1, 2); }, {1, 2}, {11, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets what the previous case changed, so the order of the table does not matter.
    r.anchoredPosition = {1, 2};
    r.sizeDelta = {10, 20};
    EXPECT_EQ(&c.apply(r), &r);
    EXPECT_EQ(AnchoredPosition(r), c.position);
    EXPECT_EQ(AnchoredX(r), c.position.x);
    EXPECT_EQ(AnchoredY(r), c.position.y);
    EXPECT_EQ(SizeX(r), c.size.x);
    EXPECT_EQ(SizeY(r), c.size.y);
  }
  // Starts from what the last case, AddSize, left: position {1, 2} and size {11, 22}. Hence {0, 2}
  // and {11, 23}.
  AddSizeY(SetAnchoredX(r, 0), 1);
  EXPECT_EQ(r.anchoredPosition, engine::Vec2(0, 2));
  EXPECT_EQ(r.sizeDelta, engine::Vec2(11, 23));
}

}  // namespace
