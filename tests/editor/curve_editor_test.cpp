// The curve editor: its children, "New Curve", "Delete Curve", picking a
// curve in the list and the list refresh.
#include "editor/curve_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "demo/curve.h"
#include "editor/curve_control.h"
#include "patterns/object_registry.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::Zef::CRect;

// The curve editor where the application puts it.
class CurveEditorTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The expected edges in the layout test and the click points in the key-area test are worked
    // out from this rectangle, so they must change along with it.
    editor = new CCurveEditor(CRect{0.3f, 1.0f, 0.725f, 1.0f});
  }

  // The row texts from top to bottom, so comparing them checks the list's order as well as its
  // contents.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const auto& item : editor->curveList->items) rows.push_back(item.text);
    return rows;
  }

  // Aims at the middle of the control's own rectangle, so the tests that use it do not depend on
  // the layout numbers.
  void Click(Orka::App::CControl* control) {
    ClickAt((control->left + control->right) / 2, (control->top + control->bottom) / 2);
  }

  CCurveEditor* editor = nullptr;
};

TEST_F(CurveEditorTest, LaysOutTheListTheNameBoxTheButtonsAndTheKeyArea) {
  // Inner edges 0.305 to 0.995 (0.69 wide) and 0.731667 to 0.993333.
  const float l = 0.305f, r = 0.995f, t = 0.725f + 0.006666667f, b = 1.0f - 0.006666667f;
  // The left column takes a fifth of this width: 0.2 * 0.69 = 0.138, so it ends at 0.305 + 0.138 =
  // 0.443, where the key area begins.
  const float w = r - l;
  ASSERT_EQ(editor->children.size(), 5u);
  EXPECT_EQ(editor->children[0], editor->curveList);
  EXPECT_EQ(editor->children[1], editor->nameBox);
  EXPECT_EQ(editor->children[2], editor->newCurveButton);
  EXPECT_EQ(editor->children[3], editor->deleteCurveButton);
  EXPECT_EQ(editor->children[4], editor->curveControl);
  // The list stops 0.05 above the inner bottom edge, which leaves two rows of 0.025: the buttons,
  // then the name box below them.
  EXPECT_TRUE(SameRect(*editor->curveList, CRect{l, l + 0.2f * w, t, b - 0.05f}));
  EXPECT_TRUE(SameRect(*editor->nameBox, CRect{l, l + 0.2f * w, b - 0.025f, b}));
  EXPECT_TRUE(SameRect(*editor->newCurveButton, CRect{l, l + 0.1f * w, b - 0.05f, b - 0.025f}));
  EXPECT_TRUE(
      SameRect(*editor->deleteCurveButton, CRect{l + 0.1f * w, l + 0.2f * w, b - 0.05f, b - 0.025f}));
  EXPECT_NEAR(editor->curveControl->left, 0.443f, 1e-6f);
  EXPECT_NEAR(editor->curveControl->right, 0.995f, 1e-6f);
  EXPECT_EQ(editor->nameBox->text, "MyCurve");
  EXPECT_EQ(editor->newCurveButton->text, "New Curve");
  EXPECT_EQ(editor->deleteCurveButton->text, "Delete Curve");
}

TEST_F(CurveEditorTest, NewCurveMakesACurveUnderTheTypedNameOnce) {
  // Nothing has been typed yet, so the curve takes the name box's initial text.
  Click(editor->newCurveButton);
  ASSERT_EQ(GetCurveMap().count("MyCurve"), 1u);
  CCurve* made = GetCurveMap().at("MyCurve");
  EXPECT_EQ(Orka::Patterns::FindObject("MyCurve"), made);
  EXPECT_EQ(Rows(), std::vector<std::string>{"MyCurve"});
  EXPECT_EQ(editor->curveList->items[0].data, made);

  // The name is taken: nothing new; the list is still refreshed.
  editor->curveList->items.clear();
  // The rows were just cleared by hand, so the row found below can only come from this click's
  // refresh.
  Click(editor->newCurveButton);
  EXPECT_EQ(GetCurveMap().size(), 1u);
  EXPECT_EQ(GetCurveMap().at("MyCurve"), made);
  EXPECT_EQ(Rows(), std::vector<std::string>{"MyCurve"});

  // A typed name, listed in key order.
  editor->nameBox->SetText("Apath");
  Click(editor->newCurveButton);
  // "Apath" was made last but is listed first.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Apath", "MyCurve"}));
}

TEST_F(CurveEditorTest, PickingARowShowsItsCurveInTheKeyArea) {
  CCurve* a = CreateCurve("a");
  CCurve* b = CreateCurve("b");
  // The curves were made without the button, so the list has to be refreshed before a row can be
  // picked.
  editor->RefreshCurveList();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"a", "b"}));

  editor->curveList->Select(1);
  EXPECT_EQ(editor->curveControl->curve, b);
  EXPECT_EQ(editor->curveList->selectedIndex, 1);
  editor->curveList->Select(0);
  EXPECT_EQ(editor->curveControl->curve, a);

  // A row whose curve left the map: no curve, and the key area ignores clicks.
  GetCurveMap().erase("b");
  // The list was not refreshed after the erase, so row 1 still stands for "b". Picking it must
  // give no curve even though the object still exists, as the read of its keys below shows.
  editor->curveList->Select(1);
  EXPECT_EQ(editor->curveControl->curve, nullptr);
  Click(editor->curveControl);
  // "a" was shown before the failed pick, so its keys are checked too: the click must not reach
  // the curve shown earlier.
  EXPECT_TRUE(a->keys.empty());
  EXPECT_TRUE(b->keys.empty());
}

TEST_F(CurveEditorTest, ClicksInTheKeyAreaPlaceKeysOnThePickedCurve) {
  CCurve* picked = CreateCurve("p");
  editor->RefreshCurveList();
  editor->curveList->Select(0);
  // The three points lie inside the key area (0.443 to 0.995 across, 0.7317 to 0.9933 down) and
  // far apart, so each press appends a key instead of picking up an earlier one.
  ClickAt(0.5f, 0.8f);
  ClickAt(0.7f, 0.9f);
  ClickAt(0.9f, 0.76f);
  EXPECT_EQ(picked->keys.size(), 3u);
}

TEST_F(CurveEditorTest, DeleteCurveTakesTheShownCurveOutOfTheMapAndTheRegistry) {
  CCurve* keep = CreateCurve("keep");
  CCurve* gone = CreateCurve("gone");
  // Both names must be registered beforehand, or the null lookup of "gone" after the click would
  // prove nothing.
  ASSERT_TRUE(Orka::Patterns::RegisterObject("keep", keep));
  ASSERT_TRUE(Orka::Patterns::RegisterObject("gone", gone));
  editor->RefreshCurveList();
  // Row 0 because "gone" sorts before "keep", although it was created second.
  editor->curveList->Select(0);  // "gone"
  ASSERT_EQ(editor->curveControl->curve, gone);

  Click(editor->deleteCurveButton);
  EXPECT_EQ(GetCurveMap().count("gone"), 0u);
  EXPECT_EQ(Orka::Patterns::FindObject("gone"), nullptr);
  EXPECT_EQ(Orka::Patterns::FindObject("keep"), keep);
  EXPECT_EQ(editor->curveControl->curve, nullptr);
  EXPECT_EQ(Rows(), std::vector<std::string>{"keep"});

  // With no curve shown it removes nothing.
  Click(editor->deleteCurveButton);
  // "keep" is still listed here, so the button acts on the curve shown in the key area and does
  // not fall back to a remaining row.
  EXPECT_EQ(GetCurveMap().size(), 1u);
}

}  // namespace
}  // namespace Mosa::Testing
