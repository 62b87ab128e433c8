// Dragging numeric rows of the parameter list: which rows drag, the steps
// with and without Shift and Ctrl, the threshold, the vector component
// under the pointer, the one change a drag reports and the cursor.
#include "editor/parameter_drag.h"

#include <gtest/gtest.h>

#include "controls/list.h"
#include "patterns/parametrizable.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::Controls::CList;
using Math::TVector3;
using Mosa::CParameterDrag;
using Patterns::CParametrizableAgregation;
using Patterns::CVariableDescription;
using Patterns::IVariableDescription;
using Platform::CursorShape;

class Five final : public Patterns::IRunable<float> {
 public:
  float Run() override { return 5.0f; }
};

void ExpectNear(const TVector3<float>& got, const TVector3<float>& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// The recording engine is 1024 pixels wide: one pixel is 1/1024.
constexpr float kPixel = 1.0f / 1024.0f;

class ParameterDragTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    object.CParametrizableAgregation<float>::AddVariable("speed", 1.0f);
    object.CParametrizableAgregation<int>::AddVariable("count", 10);
    object.CParametrizableAgregation<TVector3<float>>::AddVariable("pos", {1.0f, 2.0f, 3.0f});
    object.CParametrizableAgregation<std::string>::AddVariable("mesh_id", "box");
    object.CParametrizableAgregation<bool>::AddVariable("on", true);
    object.CParametrizableAgregation<float>::AddReference("linked", "other", "v");
    object.CParametrizableAgregation<float>::AddSource("computed", &five);
    list = new CList(Zef::CRect{0.0f, 0.3f, 0.5f, 0.93f});
    for (IVariableDescription* row : Rows()) list->AddItem(Text(row), row);
  }
  std::vector<IVariableDescription*> Rows() {
    auto& floats = object.CParametrizableAgregation<float>::variables;
    return {&floats[0],
            &object.CParametrizableAgregation<int>::variables[0],
            &object.CParametrizableAgregation<TVector3<float>>::variables[0],
            &object.CParametrizableAgregation<std::string>::variables[0],
            &object.CParametrizableAgregation<bool>::variables[0],
            &floats[1],
            &floats[2]};
  }
  std::string Text(IVariableDescription* row) {
    const char* names[] = {"speed", "count", "pos", "mesh_id", "on", "linked", "computed"};
    const auto rows = Rows();
    const size_t at = std::find(rows.begin(), rows.end(), row) - rows.begin();
    return std::string(names[at]) + " = " + row->ToString();
  }
  float RowY(int row) const { return 0.5f + 0.016f + (row + 0.5f) * 0.016f; }
  float Speed() { return object.CParametrizableAgregation<float>::GetValue("speed"); }
  int Count() { return object.CParametrizableAgregation<int>::GetValue("count"); }
  TVector3<float> Pos() {
    return object.CParametrizableAgregation<TVector3<float>>::GetValue("pos");
  }
  // A press at x on row, moves by each step of pixels, the release; whether
  // the drag reported a change.
  bool Drag(int row, float x, std::vector<float> pixels, bool fine = false, bool coarse = false) {
    if (!drag.Press(*list, x, RowY(row))) return false;
    for (float step : pixels) {
      x += step * kPixel;
      drag.Move(list, x, RowY(row), fine, coarse);
    }
    return drag.Release();
  }

  Five five;
  Patterns::CParametrizable object;
  CList* list = nullptr;
  CParameterDrag drag;
};

TEST_F(ParameterDragTest, OnlyPlainNumbersAndVectorsDrag) {
  const bool draggable[] = {true, true, true, false, false, false, false};
  const auto rows = Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(CParameterDrag::IsDraggable(rows[i]), draggable[i]) << Text(rows[i]);
    EXPECT_EQ(drag.Press(*list, 0.1f, RowY(static_cast<int>(i))), draggable[i]) << Text(rows[i]);
    drag.Cancel();
  }
  EXPECT_FALSE(drag.Press(*list, 0.1f, RowY(9))) << "below the rows";
  EXPECT_FALSE(drag.Press(*list, 0.29f, RowY(0))) << "on the scroll bar";
}

TEST_F(ParameterDragTest, StepsPerPixelFollowShiftAndCtrl) {
  const struct {
    int row;
    bool fine, coarse;
    double step;
  } cases[] = {
      {0, false, false, 0.01}, {0, true, false, 0.001}, {0, false, true, 0.1},
      {0, true, true, 0.1},    {1, false, false, 0.25}, {1, true, false, 0.025},
      {1, false, true, 2.5},   {2, false, false, 0.01}, {3, false, false, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(CParameterDrag::StepPerPixel(Rows()[c.row], c.fine, c.coarse), c.step)
        << "row " << c.row << " fine " << c.fine << " coarse " << c.coarse;
  }
}

TEST_F(ParameterDragTest, AFloatFollowsThePointerAndReportsOneChange) {
  EXPECT_TRUE(Drag(0, 0.1f, {10, 10, -5}));
  EXPECT_NEAR(Speed(), 1.15f, 1e-5f);
  EXPECT_EQ(object.CParametrizableAgregation<float>::variables[0].ToString(), "1.15");
  EXPECT_FALSE(drag.Armed());

  EXPECT_TRUE(Drag(0, 0.1f, {10}, /*fine=*/true));
  EXPECT_NEAR(Speed(), 1.16f, 1e-5f);
  EXPECT_TRUE(Drag(0, 0.1f, {-20}, false, /*coarse=*/true));
  EXPECT_NEAR(Speed(), -0.84f, 1e-5f);
}

TEST_F(ParameterDragTest, APlainClickOrAWiggleBelowTheThresholdChangesNothing) {
  EXPECT_FALSE(Drag(0, 0.1f, {}));
  EXPECT_FALSE(Drag(0, 0.1f, {2, -1, 1}));
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
  // There and back again past the threshold: moved, but no change to keep.
  EXPECT_FALSE(Drag(0, 0.1f, {10, -10}));
  EXPECT_FLOAT_EQ(Speed(), 1.0f);
}

TEST_F(ParameterDragTest, ShiftAndCtrlHeldChangeTheStepMidDrag) {
  ASSERT_TRUE(drag.Press(*list, 0.1f, RowY(0)));
  float x = 0.1f;
  const auto by = [&](float pixels, bool fine, bool coarse) {
    drag.Move(list, x += pixels * kPixel, RowY(0), fine, coarse);
  };
  by(10, false, false);   // 0.1
  by(10, true, false);    // 0.01
  by(10, false, true);    // 1
  by(-10, false, false);  // -0.1
  EXPECT_TRUE(drag.Release());
  EXPECT_NEAR(Speed(), 2.01f, 1e-5f);
}

TEST_F(ParameterDragTest, AnIntStepsByWholeNumbersKeepingTheFractionsItMoved) {
  EXPECT_TRUE(Drag(1, 0.1f, {5, 1, 1, 1}));  // 8 pixels: 2 steps
  EXPECT_EQ(Count(), 12);
  EXPECT_FALSE(Drag(1, 0.1f, {5, -4})) << "one pixel: a quarter step, no change";
  EXPECT_EQ(Count(), 12);
  EXPECT_TRUE(Drag(1, 0.1f, {-8}, false, true));
  EXPECT_EQ(Count(), -8);
}

TEST_F(ParameterDragTest, AVectorDragsTheComponentUnderThePointerOrAllThree) {
  // "pos = [1,2,3]" centred in the row (0.016 to 0.26); 5 pixels a
  // character.
  const Zef::CRect row = list->RowRect(2);
  const std::string text = list->items[2].text;
  const float textLeft = (row.left + row.right) / 2 - text.size() * 5 * kPixel / 2;
  const auto at = [&](size_t character) { return textLeft + (character + 0.5f) * 5 * kPixel; };
  EXPECT_EQ(CParameterDrag::ComponentAt(text, row, at(text.find('1'))), 0);
  EXPECT_EQ(CParameterDrag::ComponentAt(text, row, at(text.find('2'))), 1);
  EXPECT_EQ(CParameterDrag::ComponentAt(text, row, at(text.find('3'))), 2);
  EXPECT_EQ(CParameterDrag::ComponentAt(text, row, at(0)), CParameterDrag::kAllComponents);

  EXPECT_TRUE(Drag(2, at(text.find('2')), {10}));
  ExpectNear(Pos(), {1.0f, 2.1f, 3.0f});
  EXPECT_TRUE(Drag(2, at(0), {-10}));
  ExpectNear(Pos(), {0.9f, 2.0f, 2.9f});
}

TEST_F(ParameterDragTest, TheCursorShowsASidewaysArrowOverDraggableRowsAndInADrag) {
  drag.Move(list, 0.1f, RowY(0), false, false);
  EXPECT_EQ(services.cursors.Current(), CursorShape::kSizeWE);
  drag.Move(list, 0.1f, RowY(3), false, false);
  EXPECT_EQ(services.cursors.Current(), CursorShape::kArrow) << "a string row";
  const size_t set = services.cursors.shapes.size();
  drag.Move(list, 0.1f, RowY(4), false, false);
  EXPECT_EQ(services.cursors.shapes.size(), set) << "set once, not at every move";

  ASSERT_TRUE(drag.Press(*list, 0.1f, RowY(0)));
  drag.Move(list, 0.5f, 0.2f, false, false);  // far off the list, still dragging
  EXPECT_EQ(services.cursors.Current(), CursorShape::kSizeWE);
  EXPECT_TRUE(drag.Release());
  drag.Move(list, 0.5f, 0.2f, false, false);
  EXPECT_EQ(services.cursors.Current(), CursorShape::kArrow);
}

}  // namespace
}  // namespace Orka::Testing
