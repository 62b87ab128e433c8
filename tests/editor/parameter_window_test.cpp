// The parameter list in the editor's real window, as a user works: a
// draw-mesh effect is placed on the timeline, its mesh named by typing and
// Return (no carriage return gets into the value) and then picked from the
// names the picker offers, its int parameter dragged sideways (one Ctrl+Z
// takes the whole drag back), and a cut class name shown whole on hover.
// The saves on the way are read back to check the values. Every step waits
// for what it expects with a deadline; screenshots go to
// parameter-window-out/ of the build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/builder_set.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/effect.h"
#include "demo/group.h"
#include "editor/name_picker.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;

constexpr const char* kShots = "parameter-window-out";

constexpr Place kUpperButton{0.05f, 0.2625f}, kUpperNameBox{0.15f, 0.2625f};
const PixelRegion kParameters = Area(0.0f, 0.3f, 0.5f, 0.96f);
const PixelRegion kPicker = Area(CNamePicker::kLeft, CNamePicker::kRight, 0.45f, 0.67f);

// The draw-mesh effect's rows: its string, its int, its two vectors.
constexpr int kMeshRow = 0, kPositionIndexRow = 1;

struct SavedEffect {
  std::string meshId;
  int parametricPosition = -1;
};

// "Save Demo" under fileName (the save box holds nameLength characters);
// the effect's two values as the document has them.
SavedEffect SaveAndRead(EditorSession& editor, const std::string& folder,
                        const std::string& fileName, int nameLength) {
  EXPECT_TRUE(editor.SaveAs(folder, fileName, nameLength)) << fileName << " was not saved";
  const std::string path = folder + "/" + fileName;
  SavedEffect saved;
  Orka::App::CBuilderSet builders;
  ResetDemoModel();
  std::ifstream in(path, std::ios::binary);
  CDemo demo;
  demo.groups.clear();
  EXPECT_TRUE(in.is_open() && ReadDemoDocument(in, demo)) << fileName;
  const CGroup* main = demo.FindGroup("main");
  if (main && main->effects.size() == 1) {
    IEffect& effect = *main->effects[0];
    saved.meshId =
        effect.Orka::Patterns::CParametrizableAgregation<std::string>::GetValue("mesh_id");
    saved.parametricPosition =
        effect.Orka::Patterns::CParametrizableAgregation<int>::GetValue("parametric_position");
  } else {
    ADD_FAILURE() << fileName << ": no single effect in \"main\"";
  }
  ResetDemoModel();
  ResetDocumentObjects();
  return saved;
}

class ParameterWindowTest : public XWindowTest {};

TEST_F(ParameterWindowTest, ReturnStoresNoControlCharacterAndADragIsOneUndoStep) {
  const int drawMeshRow = EffectClassRow("Mosa::CEffectDrawMesh");
  ASSERT_GE(drawMeshRow, 0);
  TempFolder work;

  EditorSession editor(display->Display(), screen.get(), work.Path());
  Image first;
  ASSERT_TRUE(editor.StartOnEmptyFolder(&first));
  SessionSteps steps(editor, kShots, first);

  // Two meshes to pick from.
  editor.Click(kMeshesTab);
  editor.Retype(kUpperNameBox, 6, "cube");
  editor.Click(kUpperButton);
  editor.Retype(kUpperNameBox, 4, "sphere");
  editor.Click(kUpperButton);
  steps.Step("01_meshes", Area(0.0f, 0.3f, 0.05f, 0.25f));

  // A draw-mesh effect placed on the timeline.
  editor.Click(kEffectsTab);
  editor.Click(Row(0.0f, 0.05f, drawMeshRow));
  editor.Click(Place{0.40f, RowY(0)});
  // A right click on its box shows its parameters.
  editor.RightClick(Place{0.45f, RowY(0)});
  steps.Step("02_effect_placed", kParameters);

  // Its mesh row picked: the picker offers the two meshes.
  editor.Click(Row(0.0f, 0.5f, kMeshRow));
  const Image picker = steps.Step("03_picker_open", kPicker);

  // "cube" typed and Return pressed.
  editor.Retype(kParameterBox, 6, "cube");
  editor.Key("Return");
  steps.Step("04_typed_cube_return", kParameters);
  SavedEffect saved = SaveAndRead(editor, work.Path(), "typed.dem", 8);
  EXPECT_EQ(saved.meshId, "cube") << "Return entered the value";

  // "sphere" picked from the picker: the box keeps the focus (the picker
  // never takes it), so typing goes on in the box.
  editor.Click(Row(0.0f, 0.5f, kMeshRow));
  const float secondName = CNamePicker::kBottom - 0.004f - 0.5f * CNamePicker::kRowHeight;
  editor.Click(kParameterBox);
  editor.Click(Place{(CNamePicker::kLeft + CNamePicker::kRight) / 2, secondName});
  editor.Type("2");
  steps.Step("05_picked_sphere_typed_2", kParameters);
  saved = SaveAndRead(editor, work.Path(), "picked.dem", 9);
  EXPECT_EQ(saved.meshId, "sphere2");
  const SavedEffect beforeDrag = saved;

  // The int row dragged sideways: the value follows, and one Ctrl+Z takes
  // the whole drag back.
  editor.Drag(Place{0.10f, Row(0.0f, 0.5f, kPositionIndexRow).y},
              Place{0.20f, Row(0.0f, 0.5f, kPositionIndexRow).y}, 10);
  steps.Step("06_int_dragged", kParameters);
  saved = SaveAndRead(editor, work.Path(), "dragged.dem", 10);
  // 0.1 of the picture: about 102 pixels, a step per 4 of them.
  EXPECT_NEAR(saved.parametricPosition, 25, 2);
  EXPECT_EQ(saved.meshId, "sphere2");
  editor.Key("ctrl+z");
  steps.Step("07_ctrl_z", kParameters);
  saved = SaveAndRead(editor, work.Path(), "undone.dem", 11);
  EXPECT_EQ(saved.parametricPosition, beforeDrag.parametricPosition)
      << "one Ctrl+Z undoes the whole drag";
  EXPECT_EQ(saved.meshId, "sphere2");

  // "sphere" picked again, lit in the picker; then a cut class name of the
  // texture-modifier classes shown whole on hover, the picker still open.
  editor.Click(Row(0.0f, 0.5f, kMeshRow));
  editor.Click(Place{(CNamePicker::kLeft + CNamePicker::kRight) / 2, secondName});
  saved = SaveAndRead(editor, work.Path(), "final.dem", 10);
  EXPECT_EQ(saved.meshId, "sphere");
  editor.Click(kTexturesTab);
  editor.MoveTo(Place{0.2f, Row(0.15f, 0.275f, 0).y});
  const Image tip = steps.Step("08_tool_tip", Area(0.15f, 0.5f, 0.28f, 0.35f));
  // The tip's face (its padding, left of the text), right of and below
  // the pointer.
  EXPECT_EQ(RgbAt(tip, Px(0.2f) + 11, Py(Row(0.15f, 0.275f, 0).y) + 26), 0xFFFFE1u);
  KeepShot(tip, kShots, "editor_parameters");

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
}

}  // namespace
}  // namespace Mosa::Testing
