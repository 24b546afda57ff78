// Pointer sets and maps: membership, growth past many rehashes, iteration over exactly what was put in.
#include "Kernbase/QorPointerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {
struct Item {
  int value = 0;
};

TEST(PointerTableTest, SetAndMapHoldWhatWasPutInThroughGrowth)
{
  // Addresses of real objects, put in shuffled and twice each, across sizes that cross the growth steps.
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 1000u, 20000u}) {
    std::vector<std::unique_ptr<Item>> items;
    for (size_t i = 0; i < n; ++i) items.push_back(std::make_unique<Item>(Item{int(i)}));
    std::vector<const Item*> order;
    for (auto& i : items) order.push_back(i.get());
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    QorPointerSet<Item> set;
    QorPointerMap<Item, int> map;
    if (n == 1000) set.reserve(n);
    for (int round = 0; round < 2; ++round)
      for (const Item* p : order) {
        EXPECT_EQ(set.insert(p), round == 0);
        map[p] += p->value + 1;
      }
    EXPECT_EQ(set.size(), n);
    EXPECT_EQ(map.size(), n);
    Item outside;
    EXPECT_EQ(set.count(&outside), 0u);
    EXPECT_EQ(map.find(&outside), nullptr);
    EXPECT_FALSE(set.insert(nullptr));
    EXPECT_EQ(set.count(nullptr), 0u);
    std::set<const Item*> listed(set.begin(), set.end());
    EXPECT_EQ(listed, std::set<const Item*>(order.begin(), order.end()));
    std::map<const Item*, int> values;
    for (auto& [key, value] : map) values[key] = value;
    ASSERT_EQ(values.size(), n);
    for (auto& i : items) {
      EXPECT_EQ(set.count(i.get()), 1u);
      ASSERT_NE(map.find(i.get()), nullptr);
      EXPECT_EQ(*map.find(i.get()), 2 * (i->value + 1));
      EXPECT_EQ(values[i.get()], 2 * (i->value + 1));
    }
  }
}
}  // namespace
