/*
 * Tests the list helpers: random picks, truncation that spares repeated elements, cloning,
 * removing the last element and joining to text. The random tests also count draws from the
 * engine's generator, because an extra draw would shift every later result under the same seed.
 */
#include "util/ListExtensions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "stages/IndexInfo.h"

namespace {

TEST(ListExtensions, RandomDrawsOnlyWhenThereIsAChoice) {
  engine::Engine engine;
  engine::Random& random = engine.random();

  EXPECT_EQ(ListExtensions::Random(std::vector<int>{42}, random), 42);
  EXPECT_EQ(random.draws(), 0u) << "a single element needs no draw";

  const std::vector<int> list{10, 20, 30};
  std::vector<bool> seen(3);
  for (int i = 0; i < 200; ++i) {
    const int v = ListExtensions::Random(list, random);
    ASSERT_TRUE(v == 10 || v == 20 || v == 30) << v;
    // Maps the values 10, 20 and 30 to the indices 0, 1 and 2.
    seen[static_cast<size_t>(v / 10 - 1)] = true;
  }
  // One draw for each of the 200 picks; the single-element pick before them added none.
  EXPECT_EQ(random.draws(), 200u);
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true})) << "every index, first and last too";

  try {
    ListExtensions::Random(std::vector<int>{}, random);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "List is Empty");
  }
  // Where Random throws on an empty list, this gives a default-constructed element. The count
  // checked below shows that neither the empty nor the single-element list draws.
  EXPECT_EQ(ListExtensions::RandomOrDefault(std::vector<std::string>{}, random), "");
  EXPECT_EQ(ListExtensions::RandomOrDefault(std::vector<int>{7}, random), 7);
  EXPECT_EQ(random.draws(), 200u);
}

TEST(ListExtensions, RandomFollowsTheSeed) {
  const std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
  // Each run builds a new engine, so both sequences start from the first draw of the seed.
  auto run = [&](uint64_t seed) {
    engine::Engine engine({.seed = seed});
    std::vector<int> picks;
    for (int i = 0; i < 20; ++i) picks.push_back(ListExtensions::Random(list, engine.random()));
    return picks;
  };
  EXPECT_EQ(run(7), run(7));
}

// An element stays if its first occurrence is at or before the index, wherever the copy itself
// stands. In a b c b d with index 2, the second b stays because b is first seen at 1, while d is
// first seen at 3 and goes. An index of -1 or one past the end leaves the list whole.
TEST(ListExtensions, RemoveAfterAtKeepsElementsFirstSeenUpToTheIndex) {
  using V = std::vector<char>;
  const struct {
    V list;
    int index;
    V expected;
  } cases[] = {
      {{'a', 'b', 'c', 'd'}, 1, {'a', 'b'}},
      {{'a', 'b', 'a', 'c'}, 1, {'a', 'b', 'a'}},
      {{'a', 'b', 'c', 'b', 'd'}, 2, {'a', 'b', 'c', 'b'}},
      {{'a', 'b', 'c'}, -1, {'a', 'b', 'c'}},
      {{'a', 'b', 'c'}, 0, {'a'}},
      {{'a', 'b', 'c'}, 5, {'a', 'b', 'c'}},
      {{}, 0, {}},
      {{'a', 'a', 'a'}, 0, {'a', 'a', 'a'}},
  };
  for (const auto& c : cases) {
    V list = c.list;
    ListExtensions::RemoveAfterAt(list, c.index);
    EXPECT_EQ(list, c.expected) << std::string(c.list.begin(), c.list.end()) << " at " << c.index;
  }

  // Route points compare exactly: a point that is merely close is a different point.
  std::vector<engine::Vec3> route{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1e-6f}};
  // The third point equals the first and stays although it lies past index 1; the fourth differs
  // by 1e-6 and goes.
  ListExtensions::RemoveAfterAt(route, 1);
  EXPECT_EQ(route, (std::vector<engine::Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
}

TEST(ListExtensions, RemoveLastCloneAndJoinToString) {
  std::vector<int> list{1, 2, 3};
  const std::vector<int> copy = ListExtensions::Clone(list);
  ListExtensions::RemoveLast(list);
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  EXPECT_EQ(copy, (std::vector<int>{1, 2, 3})) << "the clone is independent";
  std::vector<int> empty;
  // Removing from an empty list does nothing and does not throw.
  ListExtensions::RemoveLast(empty);
  EXPECT_TRUE(empty.empty());

  // The separator follows each element, the last one included, so an empty string still adds one
  // and only an empty list gives empty text.
  EXPECT_EQ(ListExtensions::JoinToString(copy), "1, 2, 3, ");
  EXPECT_EQ(ListExtensions::JoinToString(std::vector<int>{}), "");
  EXPECT_EQ(ListExtensions::JoinToString(std::vector<std::string>{"a", ""}), "a, , ");
  EXPECT_EQ(ListExtensions::JoinToString(std::vector<float>{1.5f}), "1.5, ");
  EXPECT_EQ(ListExtensions::JoinToString(std::vector<IndexInfo>{{0, 0, 3}}),
            "World: 0, Level: 0, Stage: 3, ");
  EXPECT_EQ(ListExtensions::JoinToString(std::vector<engine::Vec3>{{1, 2.5f, -3}}),
            "(1, 2.5, -3), ");
}

}  // namespace
