// The physics server's id table: ids of freed entries read as absent, also once their slot
// holds a new entry, so a component keeping a stale id can never reach someone else's.
#include "engine/physics/IdTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace engine::physics::test {
namespace {

struct Tag;
using Table = IdTable<std::string, Tag>;
using Key = Table::Key;

TEST(IdTableTest, FreedIdsStayAbsentWhenTheirSlotIsReused) {
  Table table;
  EXPECT_EQ(table.find(Key{}), nullptr) << "the empty id names nothing";
  const Key a = table.add("a");
  const Key b = table.add("b");
  EXPECT_NE(a, b);
  ASSERT_NE(table.find(a), nullptr);
  EXPECT_EQ(*table.find(a), "a");
  EXPECT_EQ(table.at(b), "b");
  EXPECT_EQ(table.size(), 2u);

  table.remove(a);
  EXPECT_EQ(table.find(a), nullptr);
  EXPECT_THROW(table.at(a), std::logic_error);
  table.remove(a);  // twice is harmless
  EXPECT_EQ(table.size(), 1u);

  const Key c = table.add("c");
  EXPECT_EQ(c.index, a.index) << "the freed slot is reused";
  EXPECT_NE(c, a);
  EXPECT_EQ(table.find(a), nullptr) << "the old id does not name the new entry";
  EXPECT_EQ(*table.find(c), "c");
  EXPECT_EQ(*table.atIndex(a.index), "c") << "by slot, whatever the generation";
  EXPECT_EQ(table.atIndex(99), nullptr);

  std::string seen;
  table.forEach([&](const std::string& s) { seen += s; });
  EXPECT_EQ(seen, "cb") << "live entries in slot order";
}

}  // namespace
}  // namespace engine::physics::test
