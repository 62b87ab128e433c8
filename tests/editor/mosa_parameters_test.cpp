// The parameter list and its box in the editor shell, through the routing
// as a user's input comes: Return ends a typed step and enters nothing, a
// sideways drag of a numeric row is one step, the name picker sets the
// value while the box keeps the focus, the values follow the preview, and
// a cut class name shows whole in a tip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/parameter_tools.h"
#include "tests/editor/editor_shell_fixture.h"

namespace Mosa::Testing {
namespace {

using Kind = Orka::Platform::WindowMessage::Kind;
namespace VK = Orka::Platform::VK;
using Floats = Orka::Patterns::CParametrizableAgregation<float>;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;

constexpr float kRowTop = 0.765f, kRowHeight = (0.93f - 0.765f) / 8.0f;
float LayerY(int layer) { return kRowTop + (layer + 0.5f) * kRowHeight; }

class MosaParametersTest : public EditorShellFixture {
 protected:
  MosaParametersTest() {
    framework.Frame(0.0);  // the first frame: no demo.dem here
    app->messageBoxes.Clear();
  }

  // An operator "Pulse", its parameters shown.
  IMosaModifier* Operator() {
    Click(app->modifiersButton);
    ClickRow(app->operatorClassList, 0);
    Retype(app->modifierNameBox, "Pulse");
    Click(app->newModifierButton);
    EXPECT_TRUE(Pick(app->operatorList, "Pulse"));
    return GetOperatorMap().at("Pulse");
  }
  // The row of the parameter list whose text starts with start; -1 if none.
  int RowOf(const std::string& start) const {
    for (int row = 0; row < app->parameterList->GetItemCount(); ++row) {
      if (app->parameterList->items[row].text.rfind(start, 0) == 0) return row;
    }
    return -1;
  }
  float RowMiddle(int row) const {
    return app->parameterList->top + 0.016f + (row + 0.5f) * 0.016f;
  }
  // A draw-mesh effect placed on the timeline, its parameters shown.
  IEffect* DrawMesh() {
    Click(app->effectsButton);
    EXPECT_TRUE(Pick(app->effectClassList, "Mosa::CEffectDrawMesh"));
    ClickAt(0.4f, LayerY(0));
    MoveTo(0.45f, LayerY(0));
    framework.Send(Kind::kRightButtonDown);
    framework.Send(Kind::kRightButtonUp);
    IEffect* effect = nullptr;
    for (const auto& held : app->GetShownGroup()->effects) effect = held.get();
    return effect;
  }
  void NewMesh(const std::string& name) {
    Click(app->meshesButton);
    Retype(app->meshNameBox, name);
    Click(app->newMeshButton);
  }
};

TEST_F(MosaParametersTest, ReturnEndsTheTypedStepAndEntersNothing) {
  IMosaModifier* pulse = Operator();
  const size_t before = app->History().UndoSteps();
  ClickRow(app->parameterList, RowOf("fop1"));
  Retype(app->parameterBox, "2");
  Key(VK::kReturn);
  Type("\r\t5");  // the characters of Return and Tab never enter the text
  Key(VK::kReturn);
  EXPECT_EQ(app->parameterBox->text, "25");
  EXPECT_FLOAT_EQ(pulse->Floats::GetValue("fop1"), 25.0f);
  EXPECT_EQ(app->History().UndoSteps(), before + 2) << "the typing before and after Return";
  Undo();
  EXPECT_FLOAT_EQ(pulse->Floats::GetValue("fop1"), 2.0f);
  Undo();
  EXPECT_FLOAT_EQ(pulse->Floats::GetValue("fop1"), 0.0f);
}

TEST_F(MosaParametersTest, ADragOfANumericRowIsOneStepWithTheValueShownAsItGoes) {
  IMosaModifier* pulse = Operator();
  const int row = RowOf("fop1");
  ASSERT_GE(row, 0);
  const size_t before = app->History().UndoSteps();
  MoveTo(0.1f, RowMiddle(row));
  EXPECT_EQ(services.cursors.Current(), Orka::Platform::CursorShape::kSizeWE);
  framework.Send(Kind::kLeftButtonDown);
  for (int step = 1; step <= 5; ++step) MoveTo(0.1f + step * 10 / 1024.0f, RowMiddle(row));
  EXPECT_NEAR(pulse->Floats::GetValue("fop1"), 0.5f, 0.02f);
  EXPECT_EQ(app->parameterList->items[row].text,
            "fop1 = " + app->parameterList->items[row].text.substr(7));
  EXPECT_EQ(app->parameterBox->text, app->parameterList->items[row].text.substr(7))
      << "the box shows the value as it goes";
  framework.Send(Kind::kLeftButtonUp);
  EXPECT_EQ(app->History().UndoSteps(), before + 1);
  Undo();
  EXPECT_FLOAT_EQ(pulse->Floats::GetValue("fop1"), 0.0f);

  // The right button drags nothing.
  MoveTo(0.1f, RowMiddle(row));
  framework.Send(Kind::kRightButtonDown);
  MoveTo(0.2f, RowMiddle(row));
  framework.Send(Kind::kRightButtonUp);
  EXPECT_FLOAT_EQ(pulse->Floats::GetValue("fop1"), 0.0f);
}

TEST_F(MosaParametersTest, APickedNameIsTheValueAndTheBoxKeepsTheFocusAndTheKeys) {
  NewMesh("cube");
  NewMesh("sphere");
  IEffect* effect = DrawMesh();
  ASSERT_NE(effect, nullptr);
  const int row = RowOf("mesh_id");
  ASSERT_GE(row, 0);
  ClickRow(app->parameterList, row);
  const CNamePicker& picker = app->ParameterTools().Picker();
  ASSERT_TRUE(picker.IsOpen());
  EXPECT_THAT(picker.Rows(), ::testing::ElementsAre("cube", "sphere"));

  Click(app->parameterBox);
  const Orka::Zef::CRect box = picker.Box();
  ClickAt((box.left + box.right) / 2,
          box.top + CNamePicker::kMargin + 1.5f * CNamePicker::kRowHeight);
  EXPECT_EQ(effect->Strings::GetValue("mesh_id"), "sphere");
  EXPECT_EQ(Orka::App::GetFocusedControl(), app->parameterBox);
  Type("2");
  EXPECT_EQ(effect->Strings::GetValue("mesh_id"), "sphere2");
  Retype(app->parameterBox, "cu");
  EXPECT_THAT(picker.Rows(), ::testing::ElementsAre("cube")) << "narrowed by the typing";

  // A name too long for the picker shows whole in the tip.
  const std::string longName(60, 'm');
  NewMesh(longName);
  ClickRow(app->parameterList, row);
  Retype(app->parameterBox, "");  // an empty value: every name
  ASSERT_THAT(picker.Rows(), ::testing::ElementsAre("cube", longName, "sphere"));
  MoveTo((box.left + box.right) / 2,
         picker.Box().top + CNamePicker::kMargin + 1.5f * CNamePicker::kRowHeight);
  EXPECT_EQ(app->ParameterTools().ToolTip().Text(), longName);

  // Swapping in the curve editor: the picker goes, and comes back when the
  // row is picked again.
  Click(app->curvesTimelineButton);
  EXPECT_FALSE(picker.IsOpen());
  Click(app->curvesTimelineButton);
  ClickRow(app->parameterList, row);
  ASSERT_TRUE(picker.IsOpen());

  // Another subject's parameters (the parameter picked before is no longer
  // the current one): the picker goes.
  Operator();
  framework.Frame(0.1);
  EXPECT_FALSE(picker.IsOpen());
}

// The box belongs to the object the list shows: once another object's
// parameters are listed, the box no longer shows the value picked before,
// and typing into it changes nothing of the object shown before.
TEST_F(MosaParametersTest, AnotherSubjectLeavesNoParameterOfTheOneBeforeInTheBox) {
  IMosaModifier* pulse = Operator();
  ClickRow(app->parameterList, RowOf("fop1"));
  Retype(app->parameterBox, "6");
  Key(VK::kReturn);
  ASSERT_FLOAT_EQ(pulse->Floats::GetValue("fop1"), 6.0f);

  IEffect* effect = DrawMesh();  // its parameters by a right click
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(app->parameterBox->text, "Edit Parameters Here");
  EXPECT_EQ(app->currentParameter, nullptr);
  const size_t steps = app->History().UndoSteps();
  Retype(app->parameterBox, "9");
  Key(VK::kReturn);
  EXPECT_FLOAT_EQ(pulse->Floats::GetValue("fop1"), 6.0f);
  EXPECT_EQ(app->History().UndoSteps(), steps) << "nothing was edited";

  // A row of the object shown is picked as before, and typing sets it.
  ClickRow(app->parameterList, RowOf("mesh_id"));
  Retype(app->parameterBox, "cube");
  EXPECT_EQ(effect->Strings::GetValue("mesh_id"), "cube");
  // The same object listed again keeps its picked parameter.
  app->EditParameters(app->parameterSubject);
  EXPECT_NE(app->currentParameter, nullptr);
}

TEST_F(MosaParametersTest, TheListsValuesFollowThePreviewAsItPlays) {
  Operator();
  const int row = RowOf("time");
  ASSERT_GE(row, 0);
  ClickRow(app->parameterList, row);
  const std::string shown = app->parameterList->items[row].text;
  Click(app->playButton);
  for (uint32_t ms : {1000u, 2500u}) {
    services.timer.Set(ms);
    framework.Frame(0.0);
  }
  EXPECT_EQ(app->parameterList->items[row].text, "time = 1.5");
  EXPECT_NE(app->parameterList->items[row].text, shown);
  EXPECT_EQ(app->parameterList->selectedIndex, row) << "the refresh keeps the picked row";
}

TEST_F(MosaParametersTest, ACutClassNameShowsWholeInATip) {
  Click(app->texturesButton);
  // Texture-modifier class names are wider than their narrow list.
  const auto* list = app->textureModifierClassList;
  MoveTo(list->left + 0.05f, list->top + 0.016f + 0.008f);
  const std::string name = list->items[0].text;
  EXPECT_EQ(app->ParameterTools().ToolTip().Text(), name);
  Device().ClearLog();
  framework.Frame(0.1);
  bool drawn = false;
  for (const auto& text : Device().Texts()) drawn = drawn || text.text == name;
  EXPECT_TRUE(drawn);
  MoveTo(0.6f, 0.3f);
  EXPECT_EQ(app->ParameterTools().ToolTip().Text(), "");
}

}  // namespace
}  // namespace Mosa::Testing
