// The tool tip: which texts are cut (lists' rows, text boxes, buttons), the
// tip the pointer finds, where its box goes and what it draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/button.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "controls/tool_tip.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::CToolTip;
using App::Controls::CButton;
using App::Controls::CList;
using App::Controls::CTextBox;

// The recording font measures 5 pixels a character. Rows of this list run
// from x 0.116 to 0.26: 147 pixels, so 29 characters fit and 30 do not.
constexpr Zef::CRect kListRect{0.1f, 0.3f, 0.2f, 0.34f};
constexpr float kFirstRow = 0.2f + 0.016f;
const std::string kFits(29, 'a');
const std::string kCut(30, 'b');

float RowMiddle(int row) { return kFirstRow + (row + 0.5f) * 0.016f; }

class ToolTipTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    list = new CList(kListRect);
    list->AddItem(kFits, nullptr);
    list->AddItem(kCut, nullptr);
  }
  CList* list = nullptr;
  CToolTip tip;
};

TEST_F(ToolTipTest, OnlyACutRowOfAListGivesItsText) {
  const struct {
    const char* where;
    float x, y;
    std::string text;
  } cases[] = {
      {"a row that fits", 0.2f, RowMiddle(0), ""},
      {"a cut row", 0.2f, RowMiddle(1), kCut},
      {"below the rows", 0.2f, RowMiddle(3), ""},
      {"on the scroll bar, beside the cut row", 0.285f, RowMiddle(1), ""},
      {"outside the list", 0.35f, RowMiddle(1), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CToolTip::CutTextAt(*list, c.x, c.y), c.text) << c.where;
  }
  list->topIndex = 1;  // scrolled: the cut row is shown first
  EXPECT_EQ(CToolTip::CutTextAt(*list, 0.2f, RowMiddle(0)), kCut);
  list->SetVisible(false);
  EXPECT_EQ(CToolTip::CutTextAt(*list, 0.2f, RowMiddle(0)), "") << "hidden";
}

TEST_F(ToolTipTest, TextBoxesAndButtonsGiveTheirTextWhenItIsWiderThanThey) {
  // 0.1 wide: 102 pixels, 20 characters.
  auto* box = new CTextBox(Zef::CRect{0.5f, 0.6f, 0.5f, 0.52f});
  auto* button = new CButton(Zef::CRect{0.5f, 0.6f, 0.6f, 0.62f});
  box->text = std::string(20, 'x');
  button->text = std::string(21, 'y');
  EXPECT_EQ(CToolTip::CutTextAt(*box, 0.55f, 0.51f), "");
  EXPECT_EQ(CToolTip::CutTextAt(*button, 0.55f, 0.61f), button->text);
  box->text += "x";
  EXPECT_EQ(CToolTip::CutTextAt(*box, 0.55f, 0.51f), box->text);
}

TEST_F(ToolTipTest, FollowShowsTheCutTextUnderThePointerAndHidesElsewhere) {
  tip.Follow(0.2f, RowMiddle(1));
  EXPECT_EQ(tip.Text(), kCut);
  tip.Follow(0.2f, RowMiddle(0));
  EXPECT_EQ(tip.Text(), "");
  // A control made later over the same place wins: it is drawn over.
  auto* over = new CList(kListRect);
  over->AddItem(kCut + "!", nullptr);
  over->AddItem("short", nullptr);
  tip.Follow(0.2f, RowMiddle(0));
  EXPECT_EQ(tip.Text(), kCut + "!");
  tip.Follow(0.2f, RowMiddle(1));
  EXPECT_EQ(tip.Text(), kCut) << "the later list's row fits; the one under it is cut";
}

TEST_F(ToolTipTest, TheBoxFitsTheTextBesideThePointerAndStaysInThePicture) {
  const float width = 30 * 5 / 1024.0f + 2 * CToolTip::kPadding;
  tip.Show(kCut, 0.2f, 0.3f);
  Zef::CRect box = tip.Box();
  EXPECT_FLOAT_EQ(box.left, 0.2f + CToolTip::kOffsetX);
  EXPECT_FLOAT_EQ(box.right - box.left, width);
  EXPECT_FLOAT_EQ(box.top, 0.3f + CToolTip::kOffsetY);
  EXPECT_NEAR(box.bottom - box.top, CToolTip::kHeight, 1e-6f);

  tip.Show(kCut, 0.99f, 0.99f);
  box = tip.Box();
  EXPECT_FLOAT_EQ(box.right, 1.0f) << "moved left at the right edge";
  EXPECT_LT(box.bottom, 0.99f) << "above the pointer at the bottom";

  tip.Show(std::string(400, 'w'), 0.5f, 0.5f);
  box = tip.Box();
  EXPECT_FLOAT_EQ(box.left, 0.0f);
  EXPECT_FLOAT_EQ(box.right, 1.0f) << "never wider than the picture";
}

TEST_F(ToolTipTest, DrawsItsBoxAndTheWholeTextOverWhatIsDrawn) {
  Device().ClearLog();
  tip.Draw();
  EXPECT_TRUE(Device().Texts().empty()) << "no tip, nothing drawn";

  // Through the routing, as the editor's pointer moves arrive.
  MoveTo(0.2f, RowMiddle(1));
  tip.Follow(app->GetMouseX(), app->GetMouseY());
  ASSERT_EQ(tip.Text(), kCut);
  Device().ClearLog();
  tip.Draw();
  const auto texts = Device().Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, kCut);
  const std::vector<DrawnRect> rects = DrawnRects(Device());
  ASSERT_EQ(rects.size(), 2u) << "frame and face";
  EXPECT_TRUE(Covers(rects[0], tip.Box()));
}

}  // namespace
}  // namespace Orka::Testing
