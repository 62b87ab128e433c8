// The list: items, the selection, row clicks, the scroll bar and the
// clipped rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/list.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::Controls::CList;
using App::Controls::CListItem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Rows from x 0.116 to 0.26 (the scroll bar begins at 0.27) and from y 0.216
// down; room for six whole rows and part of a seventh.
constexpr Zef::CRect kListRect{0.1f, 0.3f, 0.2f, 0.34f};
constexpr float kFirstRow = 0.2f + 0.016f;

class ListTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    list = new CList(kListRect);
    list->AddHandler(&handler, 9);
  }
  void AddItems(int count) {
    for (int i = 0; i < count; ++i) list->AddItem("item " + std::to_string(i), &data[i % 3]);
  }
  float RowMiddle(int shownRow) const { return kFirstRow + (shownRow + 0.5f) * 0.016f; }

  CList* list = nullptr;
  LoggingHandler handler{"h", &log};
  int data[3] = {0, 1, 2};
};

TEST_F(ListTest, ANewListHasNoItemsNoSelectionAndAScrollBarAtItsRightEdge) {
  EXPECT_EQ(list->topIndex, 0);
  EXPECT_EQ(list->selectedIndex, -1);
  EXPECT_THAT(list->items, IsEmpty());
  ASSERT_THAT(list->children, ElementsAre(list->scrollBar));
  EXPECT_FLOAT_EQ(list->scrollBar->left, 0.27f);
  EXPECT_FLOAT_EQ(list->scrollBar->right, 0.3f);
  EXPECT_EQ(list->scrollBar->minPosition, 0);
  EXPECT_EQ(list->scrollBar->maxPosition, 0);
  EXPECT_EQ(list->scrollBar->position, 0) << "in line with the first row shown";
}

TEST_F(ListTest, AddItemCountsAndSetsTheScrollBarsRange) {
  EXPECT_EQ(list->AddItem("a", nullptr), 1);
  EXPECT_EQ(list->AddItem("b", &data[0]), 2);
  EXPECT_EQ(list->scrollBar->maxPosition, 2);
  EXPECT_EQ(list->items[1].data, &data[0]);
}

TEST_F(ListTest, GetItemSelectsSilentlyAndOutOfRangeGivesTheEmptyItem) {
  AddItems(3);
  const CListItem item = list->GetItem(2);
  EXPECT_EQ(item.text, "item 2");
  EXPECT_EQ(item.data, &data[2]);
  EXPECT_EQ(list->selectedIndex, 2);
  for (int index : {5, 3, -1}) {
    const CListItem none = list->GetItem(index);
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(list->selectedIndex, 2) << index;
  }
  EXPECT_EQ(list->GetSelected().text, "item 2");
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(ListTest, ClearEmptiesTheItemsAndSelectionButKeepsTheView) {
  AddItems(3);
  list->GetItem(1);
  list->topIndex = 1;
  list->Clear();
  EXPECT_THAT(list->items, IsEmpty());
  EXPECT_EQ(list->selectedIndex, -1);
  EXPECT_EQ(list->topIndex, 1);
  EXPECT_EQ(list->scrollBar->maxPosition, 3);
  EXPECT_EQ(list->GetSelected().data, nullptr);
}

TEST_F(ListTest, ARowClickSelectsTheRowUnderThePointer) {
  AddItems(3);
  struct Case {
    int topIndex;
    float y;
    int selected;  // -1: nothing
  };
  const Case cases[] = {
      {0, kFirstRow + 0.5f * 0.016f, 0},
      {0, 0.205f, 0},  // the top margin counts as the first row shown
      {0, RowMiddle(2), 2},
      {0, RowMiddle(3), -1},  // the empty fourth row
      {1, RowMiddle(0), 1},
      {1, RowMiddle(2), -1},
      {-2, RowMiddle(1), -1},  // a negative row
  };
  for (const Case& c : cases) {
    log.clear();
    list->topIndex = c.topIndex;
    list->OnLeftButtonDown(0.15f, c.y);
    if (c.selected < 0) {
      EXPECT_THAT(log, IsEmpty()) << c.topIndex << " " << c.y;
    } else {
      EXPECT_THAT(log, ElementsAre("h.select 9 " + std::to_string(c.selected)))
          << c.topIndex << " " << c.y;
    }
  }
}

TEST_F(ListTest, AClickOnTheScrollBarSelectsNothing) {
  AddItems(3);
  list->OnLeftButtonDown(0.28f, RowMiddle(0));
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(list->selectedIndex, -1);
}

TEST_F(ListTest, DraggingTheScrollBarMovesTheFirstRowShown) {
  AddItems(20);
  // The slot runs from 0.24 to 0.30 in 21 parts.
  list->scrollBar->OnLeftButtonDown(0.28f, 0.24f + 0.06f * 10.5f / 21.0f);
  EXPECT_EQ(list->topIndex, 10);
  EXPECT_EQ(list->scrollBar->position, 10);
  list->OnControlValue(3, nullptr);  // another id changes nothing
  EXPECT_EQ(list->topIndex, 10);
}

TEST_F(ListTest, TheScrollBarsButtonsScrollByOneRow) {
  AddItems(5);
  const float x = 0.285f, up = 0.21f, down = 0.33f;
  ClickAt(x, up);
  EXPECT_EQ(list->topIndex, 0) << "already at the first row";
  ClickAt(x, down);
  ClickAt(x, down);
  EXPECT_EQ(list->topIndex, 2);
  ClickAt(x, up);
  EXPECT_EQ(list->topIndex, 1);
  EXPECT_THAT(Matching("select"), IsEmpty());
}

TEST_F(ListTest, ThroughTheRoutingAClickSelectsAndFocusesTheList) {
  AddItems(3);
  ClickAt(0.15f, RowMiddle(1));
  EXPECT_THAT(Matching("select"), ElementsAre("h.select 9 1"));
  EXPECT_EQ(list->selectedIndex, 1);
  EXPECT_EQ(App::GetFocusedControl(), list);
}

TEST_F(ListTest, DrawsTheRowsClippedBetweenItsMarginsAndRestoresTheClip) {
  AddItems(10);
  list->topIndex = 2;
  list->GetItem(3);
  const std::vector<DrawnRect> drawn = DrawTree({list});

  // Frame and inner area, the scroll bar (frame, inner area, two buttons
  // of two rectangles, thumb), then the highlighted row.
  ASSERT_EQ(drawn.size(), 10u);
  const DrawnRect& highlight = drawn[9];
  EXPECT_TRUE(Covers(highlight, {0.116f, 0.26f, kFirstRow + 0.016f, kFirstRow + 0.032f}));
  EXPECT_EQ(highlight.color, 0xFF6464FFu);
  EXPECT_TRUE(highlight.scissor);
  // 0.116 * 1024 = 118.78, 0.26 * 1024 = 266.24, 0.216 * 768 = 165.89,
  // and the frame's inner edge (0.34 - 0.006666667) * 768 = 256.
  EXPECT_EQ(highlight.scissorRect, (Platform::PixelRect{118, 165, 266, 256}));
  for (size_t i = 0; i < 9; ++i) EXPECT_NE(drawn[i].scissorRect, highlight.scissorRect) << i;

  // After the scroll bar's two captions: the rows from the first shown
  // down to the one the bottom edge cuts.
  std::vector<Platform::RecordedCall> texts = Device().Texts();
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0].text, "+");
  texts.erase(texts.begin(), texts.begin() + 2);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].text, "item " + std::to_string(i + 2));
    EXPECT_EQ(texts[i].color, 0xFF000000u);
  }
  EXPECT_EQ(texts[0].rect.top, 165);
  EXPECT_EQ(texts[7].rect.top, static_cast<int32_t>((kFirstRow + 7 * 0.016f) * 768.0f));

  // The clip comes back to the whole picture.
  EXPECT_EQ(Device().GetScissorRect(), (Platform::PixelRect{0, 0, 1024, 768}));
}

TEST_F(ListTest, ANegativeFirstRowDrawsNoRows) {
  AddItems(3);
  list->topIndex = -1;
  DrawTree({list});
  EXPECT_EQ(Device().Texts().size(), 2u) << "only the scroll bar's captions";
}

TEST_F(ListTest, AScrollBarReleasedOnItsOwnLeavesTheListWorking) {
  list->scrollBar->Release();
  EXPECT_THAT(list->children, IsEmpty());
  EXPECT_EQ(list->AddItem("a", nullptr), 1);
  list->OnLeftButtonDown(0.15f, RowMiddle(0));
  EXPECT_THAT(log, ElementsAre("h.select 9 0"));
  // Frame, inner area and the selected row.
  EXPECT_EQ(DrawTree({list}).size(), 3u);
}

}  // namespace
}  // namespace Orka::Testing
