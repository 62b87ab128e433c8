// The live list: creation order through any mix of additions and removals,
// also while it is being walked, against a plain model.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/zef_live_list.h"

namespace Orka::Zef::Testing {
namespace {

struct Item {
  int id;
};

class LiveListTest : public ::testing::Test {
 protected:
  Item* Make() {
    owned.push_back(std::make_unique<Item>(Item{next++}));
    return owned.back().get();
  }

  void Add(Item* item) {
    list.Add(item);
    model.push_back(item);
  }

  void Remove(Item* item) {
    list.Remove(item);
    std::erase(model, item);
  }

  Item* AnyLive() { return model.empty() ? nullptr : model[random() % model.size()]; }

  void ExpectMatchesModel() {
    EXPECT_EQ(list.Items(), model);
    EXPECT_EQ(list.Count(), model.size());
    for (Item* item : model) EXPECT_TRUE(list.Contains(item));
  }

  TZefLiveList<Item> list;
  std::vector<Item*> model;  // live items, oldest first
  std::vector<std::unique_ptr<Item>> owned;
  std::mt19937 random{99};
  int next = 0;
};

TEST_F(LiveListTest, KeepsCreationOrderThroughRemovalsAnywhere) {
  for (int round = 0; round < 3000; ++round) {
    if (random() % 3 != 0 || model.empty()) {
      Add(Make());
    } else {
      Item* gone = AnyLive();
      Remove(gone);
      EXPECT_FALSE(list.Contains(gone));
      list.Remove(gone);  // a second removal changes nothing
    }
    ASSERT_NO_FATAL_FAILURE(ExpectMatchesModel());
  }
  // Oldest first, as a teardown does, down to an empty list.
  while (!model.empty()) Remove(model.front());
  ExpectMatchesModel();
  Item* again = Make();
  Add(again);
  ExpectMatchesModel();
}

// A walk reaches, oldest first, exactly the items that were there when it
// began and are still alive at their turn: visits remove and add items,
// and start walks of their own.
TEST_F(LiveListTest, AWalkSkipsWhatLeavesAndMissesWhatArrives) {
  for (int i = 0; i < 200; ++i) Add(Make());
  for (int walk = 0; walk < 20; ++walk) {
    const std::vector<Item*> atStart = model;
    std::vector<Item*> visited, goneBeforeTheirTurn;
    list.ForEach([&](Item* item) {
      visited.push_back(item);
      if (random() % 4 == 0) {
        Item* gone = AnyLive();
        if (std::find(visited.begin(), visited.end(), gone) == visited.end()) {
          goneBeforeTheirTurn.push_back(gone);
        }
        Remove(gone);
      }
      if (random() % 5 == 0) Add(Make());
      if (random() % 50 == 0) {
        size_t inner = 0;
        list.ForEach([&](Item*) { ++inner; });
        EXPECT_EQ(inner, model.size());
      }
    });
    std::vector<Item*> expected;
    for (Item* item : atStart) {
      if (std::find(goneBeforeTheirTurn.begin(), goneBeforeTheirTurn.end(), item) ==
          goneBeforeTheirTurn.end()) {
        expected.push_back(item);
      }
    }
    EXPECT_EQ(visited, expected);
    ASSERT_NO_FATAL_FAILURE(ExpectMatchesModel());
  }
}

}  // namespace
}  // namespace Orka::Zef::Testing
