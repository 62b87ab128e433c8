// Undo and redo in the editor, driven through its controls and keys as a
// user would: every kind of edit is one step whose undo saves exactly the
// document saved before it and whose redo saves exactly the one after;
// the window title names the step; a new edit drops redo; loading and
// "New Demo" start a new history; what the user sees and has picked stays.
//
// [SECTION] The history
// [SECTION] What the user sees
// [SECTION] The sample demo
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "demo/curve.h"
#include "demo/document_objects.h"
#include "demo/mosa_modifier.h"
#include "editor/curve_control.h"
#include "editor/curve_editor.h"
#include "editor/document_restore.h"
#include "editor/effect_control.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"
#include "editor/image_browser.h"
#include "editor/thumbnail.h"
#include "engine/matrix.h"
#include "engine/zef_resource.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "tests/editor/editor_shell_fixture.h"

namespace Mosa::Testing {
namespace {

using Kind = Orka::Platform::WindowMessage::Kind;
namespace VK = Orka::Platform::VK;

// The timeline strip of the editor's layout, and the point of a layer row.
constexpr float kStripLeft = 0.315f;
// The strip between 0.765 and 0.93 of the window's height holds eight layer rows, so one row is
// 0.165 / 8 = 0.020625 high.
constexpr float kRowTop = 0.765f, kRowHeight = (0.93f - 0.765f) / 8.0f;
// Aims at the middle of a row so that rounding to a pixel cannot slip into its neighbour: layer 0
// gives about 0.7753, layer 3 gives 0.765 + 3.5 * 0.020625, about 0.8372.
float RowY(int layer) { return kRowTop + (layer + 0.5f) * kRowHeight; }

// A box's centre, for clicks and drags.
float CentreX(const CEffectControl& box) { return (box.left + box.right) * 0.5f; }
// Box coordinates are in the same window fractions that the click and drag helpers take, so a
// centre can be passed on unchanged.
float CentreY(const CEffectControl& box) { return (box.top + box.bottom) * 0.5f; }

// Reads in binary so that no byte is translated and documents can be compared exactly. A file that
// cannot be opened gives an empty string, not an error.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MosaUndoTest : public EditorShellFixture {
 protected:
  // What "Save Demo" writes now.
  std::string Saved() {
    EXPECT_TRUE(app->SaveDemo("state.dem"));
    return FileBytes("state.dem");
  }
  // The title as the editor last set it; the window shows it with the
  // unsaved mark, which the feedback tests check.
  std::string Title() const { return Orka::Platform::GetWindowTitle().Get(); }
  // A press at from, the pointer moved in two steps to to, the release.
  void Drag(float x0, float y0, float x1, float y1) {
    MoveTo(x0, y0);
    framework.Send(Kind::kLeftButtonDown);
    MoveTo((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
    MoveTo(x1, y1);
    framework.Send(Kind::kLeftButtonUp);
  }

  // Moves first because the button messages carry no position of their own here.
  void RightClickAt(float x, float y) {
    MoveTo(x, y);
    framework.Send(Kind::kRightButtonDown);
    framework.Send(Kind::kRightButtonUp);
  }

  // --- The editor's commands, as the tests use them -------------------------
  // An effect of class made by a click on the timeline at x on layer; it is
  // then clicked once, which puts its times in the start and end boxes (a
  // click rounds them to the boxes' text form).
  IEffect* TimelineEffect(const std::string& className = "Mosa::CEffectClearScreen", float x = 0.4f,
                          int layer = 0) {
    // Can leave more than one step in the history, since the second click may change the times by
    // rounding them. Tests that use it therefore count steps from a baseline or undo until nothing
    // is left.
    Show(app->effectsButton);
    EXPECT_TRUE(Pick(app->effectClassList, className));
    ClickAt(x, RowY(layer));
    IEffect* effect = nullptr;
    // Runs to the end to keep the last effect, which is the newest because new ones are appended.
    // The result is null if the group stayed empty.
    for (const auto& held : app->GetShownGroup()->effects) effect = held.get();
    // 0.05 to the right of the first click still lies inside the new box, so this picks the effect
    // and does not make a second one.
    ClickAt(x + 0.05f, RowY(layer));
    return effect;
  }
  // The box found lives only until the timeline is rebuilt, which an undo does. Look it up again
  // afterwards, and copy any coordinate needed for a comparison beforehand. Null means the shown
  // timeline has no box for the effect.
  CEffectControl* BoxOf(const IEffect* effect) {
    for (Orka::App::CControl* child : app->groupEditor->panel->children) {
      // The cast gives null for a child of another type, which is then passed over.
      auto* box = dynamic_cast<CEffectControl*>(child);
      if (box && box->effect == effect) return box;
    }
    return nullptr;
  }
  void Show(Orka::App::CControl* tab) { Click(tab); }
  void OpenFilePanel() {
    // Clicks only while the panel is hidden, so steps that each need it open can follow one
    // another.
    if (!app->filePanel->visible) Click(app->fileButton);
  }
  // The texture made from image.jpg is looked up by the name the import gives it, "Timage". The
  // result is whatever that lookup finds, so a failed import shows up in the caller's checks.
  CTexture* ImportedTexture() {
    OpenFilePanel();
    Retype(app->imageFileBox, "image.jpg");
    Click(app->importTextureButton);
    return FindTexture("Timage");
  }
  // Matches by the texture object and not by a row or a name. The static cast relies on the
  // browser holding nothing but thumbnails.
  void ClickThumbnail(const CTexture* texture) {
    for (Orka::App::CControl* child : app->imageBrowser->children) {
      if (static_cast<CThumbnail*>(child)->textureObject == texture) Click(child);
    }
  }
  // "Timage" picked, with the file and the ants modifiers.
  void TwoTextureModifiers() {
    // The import already gives the texture its file modifier at row 0, so the ants added here land
    // at row 1.
    ClickThumbnail(ImportedTexture());
    Pick(app->textureModifierClassList, "Mosa::CTextureModifierAntInvasion");
  }
  // The name has to be in the box before the button is clicked, because the button reads it from
  // there.
  void NewMesh(const std::string& name) {
    Show(app->meshesButton);
    Retype(app->meshNameBox, name);
    Click(app->newMeshButton);
  }
  // The mesh must be picked in the list first, since a picked modifier class is added to the
  // current mesh. Afterwards KSC2Mosa is at row 0 and Twist at row 1.
  void TwoMeshModifiers() {
    NewMesh("Rock");
    ClickRow(app->meshList, 0);
    Pick(app->meshModifierClassList, "Mosa::CMeshModifierKSC2Mosa");
    Pick(app->meshModifierClassList, "Mosa::CMeshModifierTwist");
  }
  // Uses the first class in the operator list. The tests that follow count on that class having a
  // parameter "fop1" and an output "sum".
  void NewOperator(const std::string& name) {
    Show(app->modifiersButton);
    ClickRow(app->operatorClassList, 0);
    Retype(app->modifierNameBox, name);
    Click(app->newModifierButton);
  }
  // The curve editor shown with the curve "Path" in its control.
  void ShownCurve() {
    // The button is clicked only while the editor is hidden, then the new curve is picked at row
    // 0, which holds it because the tests start without other curves.
    if (!app->curveEditor->visible) Click(app->curvesTimelineButton);
    Retype(app->curveEditor->nameBox, "Path");
    Click(app->curveEditor->newCurveButton);
    ClickRow(app->curveEditor->curveList, 0);
  }
  // Where a click in the curve control appends a key.
  float CurveX(float u) const {
    // Turns a fraction of the control's width into a window coordinate, so the tests do not depend
    // on the layout: 0 is the left edge, 0.3 lies three tenths of the way across.
    const CCurveControl* c = app->curveEditor->curveControl;
    return c->left + (c->right - c->left) * u;
  }
  // Measured from the top downwards, so going from 0.4 to 0.2 drags a key up.
  float CurveY(float v) const {
    const CCurveControl* c = app->curveEditor->curveControl;
    return c->top + (c->bottom - c->top) * v;
  }
  void PickParameter(const std::string& name) {
    for (int row = 0; row < app->parameterList->GetItemCount(); ++row) {
      // Rows read "name = value". Including the " = " in the prefix keeps "fop1" from matching a
      // longer name such as "fop10".
      if (app->parameterList->items[row].text.starts_with(name + " = ")) {
        ClickRow(app->parameterList, row);
        return;
      }
    }
    // Records a failure without stopping the test, so the error names the parameter even if later
    // checks fail too.
    ADD_FAILURE() << "no parameter " << name;
  }
  // A scene file of one triangle model "Tri" with texture tri.png and one
  // camera frame.
  void WriteScene(const std::string& path) {
    namespace M = Orka::Math;
    // Built in memory and written by the same object writer the engine uses, so the import test
    // needs no binary file of its own.
    Orka::Objects::CScene scene;
    Orka::Objects::CModel model;
    *model.name = "Tri";
    *model.texture = "tri.png";
    *model.mesh->vertices = {{0, 0, 0, 0, 0, -1, 0, 0, {0, 0}},
                             {1, 0, 0, 0, 0, -1, 1, 0, {0, 0}},
                             {0, 1, 0, 0, 0, -1, 0, 1, {0, 0}}};
    // A translation by zero is the identity matrix: one animation frame that leaves the triangle
    // where its vertices put it.
    model.animation->push_back(M::MatrixTranslation(0.0f, 0.0f, 0.0f));
    scene.models->push_back(std::move(model));
    // One projection and one view matrix make the single camera frame; the two lists are kept at
    // equal length.
    scene.cameraProjection->push_back(M::MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 0.5f, 50.0f));
    scene.cameraView->push_back(M::MatrixLookAtLH(0.0f, 2.0f, -6.0f, 0, 0, 0, 0, 1, 0));
    std::ofstream out(path, std::ios::binary);
    // A failed assertion returns from this helper only. The stream is closed when it goes out of
    // scope, so the whole file is on disk before the import opens it.
    ASSERT_TRUE(Orka::WriteAttributedObject(out, scene));
  }
};

using Step = std::function<void(MosaUndoTest&)>;

// One row of the table. setUp brings the editor to the state before the edit and may take several
// steps; edit must add exactly one. A null label means the title is not checked for that row.
struct EditCase {
  const char* what;
  Step setUp;
  Step edit;
  const char* label;  // what the title names after "Undo: "
};

// Returns the last effect of "main", or null if there is none. The table's rows use it after a
// setUp that made one effect, where last and only are the same.
IEffect* OnlyEffect(CMosa& app) {
  const auto& effects = app.FindGroup("main")->effects;
  return effects.empty() ? nullptr : effects.back().get();
}

// The helpers are protected in the fixture, and the lambdas of the table are not members, so the
// using declarations make them public here. A new helper used by the table has to be added to this
// list.
class MosaUndoEditTest : public MosaUndoTest, public ::testing::WithParamInterface<EditCase> {
 public:
  // Gives the table's steps the fixture's helpers.
  CMosa& App() { return *app; }
  using MosaUndoTest::BoxOf;
  using MosaUndoTest::Click;
  using MosaUndoTest::ClickAt;
  using MosaUndoTest::ClickRow;
  using MosaUndoTest::CurveX;
  using MosaUndoTest::CurveY;
  using MosaUndoTest::Drag;
  using MosaUndoTest::ImportedTexture;
  using MosaUndoTest::Key;
  using MosaUndoTest::MoveTo;
  using MosaUndoTest::NewMesh;
  using MosaUndoTest::NewOperator;
  using MosaUndoTest::OpenFilePanel;
  using MosaUndoTest::Pick;
  using MosaUndoTest::PickParameter;
  using MosaUndoTest::Retype;
  using MosaUndoTest::RightClickAt;
  using MosaUndoTest::Show;
  using MosaUndoTest::ShownCurve;
  using MosaUndoTest::TimelineEffect;
  using MosaUndoTest::TwoMeshModifiers;
  using MosaUndoTest::TwoTextureModifiers;
  using MosaUndoTest::WriteScene;
};

// Step takes the base fixture because the table's row type must exist before this class, which is
// parameterised on it. The cast is valid only because the parameterised test, the one place that
// runs the steps, passes itself.
MosaUndoEditTest& As(MosaUndoTest& t) { return static_cast<MosaUndoEditTest&>(t); }

// Each description also becomes a test name, so no two may be equal once everything but letters
// and digits is replaced by underscores. Put everything the edit needs into setUp: what runs there
// lies before the saved "before" state.
const EditCase kEdits[] = {
    {"a parameter of an effect typed into the parameter box",
     [](MosaUndoTest& t) {
       const CEffectControl& box = *As(t).BoxOf(As(t).TimelineEffect("Mosa::CEffectDrawMesh"));
       As(t).RightClickAt(CentreX(box), CentreY(box));  // lists its parameters
       As(t).PickParameter("mesh_id");
     },
     [](MosaUndoTest& t) { As(t).Retype(As(t).App().parameterBox, "Rock"); },
     "Parameters of effect IEffect0"},
    {"an effect made by a click on the timeline", [](MosaUndoTest&) {},
     [](MosaUndoTest& t) {
       As(t).Show(As(t).App().effectsButton);
       As(t).Pick(As(t).App().effectClassList, "Mosa::CEffectClearScreen");
       // Only this click changes the document; showing the tab and picking the class do not, which
       // is why the whole edit still counts as one step.
       As(t).ClickAt(0.5f, RowY(2));
     },
     "New effect IEffect0"},
    {"an effect made by Create", [](MosaUndoTest&) {},
     [](MosaUndoTest& t) {
       As(t).Pick(As(t).App().effectClassList, "Mosa::CEffectClearScreen");
       As(t).Retype(As(t).App().effectNameBox, "Black");
       As(t).Click(As(t).App().createEffectButton);
     },
     "New effect Black"},
    {"an effect box dragged along the timeline", [](MosaUndoTest& t) { As(t).TimelineEffect(); },
     [](MosaUndoTest& t) {
       const CEffectControl& box = *As(t).BoxOf(OnlyEffect(As(t).App()));
       // The coordinates are evaluated before the drag begins and passed by value, so the target
       // stays fixed although the box itself moves during the drag.
       As(t).Drag(CentreX(box), CentreY(box), CentreX(box) + 0.2f, CentreY(box));
     },
     "Move effect IEffect0"},
    {"an effect box dragged to another layer", [](MosaUndoTest& t) { As(t).TimelineEffect(); },
     [](MosaUndoTest& t) {
       const CEffectControl& box = *As(t).BoxOf(OnlyEffect(As(t).App()));
       // Keeps x and changes only the row, from layer 0 to layer 3. A change of layer shares its
       // label with a change of time.
       As(t).Drag(CentreX(box), CentreY(box), CentreX(box), RowY(3));
     },
     "Move effect IEffect0"},
    {"an effect box resized at its right edge", [](MosaUndoTest& t) { As(t).TimelineEffect(); },
     [](MosaUndoTest& t) {
       const CEffectControl& box = *As(t).BoxOf(OnlyEffect(As(t).App()));
       // The press lands 0.002 inside the right edge: still on the box, but close enough to the
       // edge to resize it. A press at the centre would move it instead.
       As(t).Drag(box.right - 0.002f, CentreY(box), box.right + 0.1f, CentreY(box));
     },
     "Resize effect IEffect0"},
    {"the start box of the picked effect", [](MosaUndoTest& t) { As(t).TimelineEffect(); },
     [](MosaUndoTest& t) { As(t).Retype(As(t).App().startBox, "2"); }, "Resize effect IEffect0"},
    {"an effect deleted with its box focused", [](MosaUndoTest& t) { As(t).TimelineEffect(); },
     [](MosaUndoTest& t) {
       const CEffectControl& box = *As(t).BoxOf(OnlyEffect(As(t).App()));
       // Delete goes to the focused control, so the box is clicked first. This click must add no
       // step of its own, and does not, because setUp's click has already rounded the times.
       As(t).ClickAt(CentreX(box), CentreY(box));
       As(t).Key(VK::kDelete);
     },
     "Delete effect IEffect0"},
    {"the length of the shown group", [](MosaUndoTest&) {},
     [](MosaUndoTest& t) { As(t).Retype(As(t).App().lengthBox, "12.5"); }, "Length of group main"},
    {"a key placed in the curve editor", [](MosaUndoTest& t) { As(t).ShownCurve(); },
     [](MosaUndoTest& t) { As(t).ClickAt(As(t).CurveX(0.3f), As(t).CurveY(0.4f)); },
     "Add key to curve Path"},
    {"a key dragged in the curve editor",
     [](MosaUndoTest& t) {
       As(t).ShownCurve();
       // Places the key that the edit then drags. It belongs to setUp because adding a key is a
       // step of its own.
       As(t).ClickAt(As(t).CurveX(0.3f), As(t).CurveY(0.4f));
     },
     [](MosaUndoTest& t) {
       As(t).MoveTo(As(t).CurveX(0.3f), As(t).CurveY(0.4f));  // picks the key
       // Starts exactly where the key was placed and takes it right and up. A press on an empty
       // spot would add a key instead of moving one.
       As(t).Drag(As(t).CurveX(0.3f), As(t).CurveY(0.4f), As(t).CurveX(0.6f), As(t).CurveY(0.2f));
     },
     "Move key of curve Path"},
    {"a new curve", [](MosaUndoTest& t) { As(t).Click(As(t).App().curvesTimelineButton); },
     [](MosaUndoTest& t) {
       As(t).Retype(As(t).App().curveEditor->nameBox, "Path");
       As(t).Click(As(t).App().curveEditor->newCurveButton);
     },
     "New curve Path"},
    {"a deleted curve", [](MosaUndoTest& t) { As(t).ShownCurve(); },
     [](MosaUndoTest& t) { As(t).Click(As(t).App().curveEditor->deleteCurveButton); },
     "Delete curve Path"},
    {"a new texture", [](MosaUndoTest& t) { As(t).Show(As(t).App().texturesButton); },
     [](MosaUndoTest& t) {
       As(t).Retype(As(t).App().textureNameBox, "Sky");
       As(t).Click(As(t).App().newTextureButton);
     },
     "New texture Sky"},
    {"an imported texture", [](MosaUndoTest&) {}, [](MosaUndoTest& t) { As(t).ImportedTexture(); },
     "New texture Timage"},
    {"a texture modifier added", [](MosaUndoTest& t) { As(t).ImportedTexture(); },
     [](MosaUndoTest& t) {
       // Picks the texture, as a modifier is added to the picked one. The import leaves a single
       // thumbnail, so clicking each child picks just that one.
       for (Orka::App::CControl* child : As(t).App().imageBrowser->children) As(t).Click(child);
       As(t).Pick(As(t).App().textureModifierClassList, "Mosa::CTextureModifierAntInvasion");
     },
     "Add modifier to texture Timage"},
    {"a texture modifier moved up",
     [](MosaUndoTest& t) {
       As(t).TwoTextureModifiers();
       // Row 1 holds the ants; moving them up swaps the two rows. The next case gets the same
       // order by moving row 0 down, so both directions are covered.
       As(t).ClickRow(As(t).App().textureModifierList, 1);
     },
     [](MosaUndoTest& t) { As(t).Click(As(t).App().textureUpButton); },
     "Move modifier of texture Timage"},
    {"a texture modifier moved down",
     [](MosaUndoTest& t) {
       As(t).TwoTextureModifiers();
       As(t).ClickRow(As(t).App().textureModifierList, 0);
     },
     [](MosaUndoTest& t) { As(t).Click(As(t).App().textureDownButton); },
     "Move modifier of texture Timage"},
    {"a texture modifier deleted",
     [](MosaUndoTest& t) {
       As(t).TwoTextureModifiers();
       As(t).ClickRow(As(t).App().textureModifierList, 0);
     },
     [](MosaUndoTest& t) { As(t).Click(As(t).App().textureDeleteButton); },
     "Delete modifier of texture Timage"},
    {"a new mesh", [](MosaUndoTest&) {}, [](MosaUndoTest& t) { As(t).NewMesh("Rock"); },
     "New mesh Rock"},
    {"a mesh deleted with the mesh list focused", [](MosaUndoTest& t) { As(t).NewMesh("Rock"); },
     [](MosaUndoTest& t) {
       // The click both picks the mesh and gives the list the focus, without which Delete would
       // not reach it.
       As(t).ClickRow(As(t).App().meshList, 0);
       As(t).Key(VK::kDelete);
     },
     "Delete mesh Rock"},
    {"a mesh modifier added", [](MosaUndoTest& t) { As(t).NewMesh("Rock"); },
     [](MosaUndoTest& t) {
       As(t).ClickRow(As(t).App().meshList, 0);
       As(t).Pick(As(t).App().meshModifierClassList, "Mosa::CMeshModifierTwist");
     },
     "Add modifier to mesh Rock"},
    {"a mesh modifier moved up",
     [](MosaUndoTest& t) {
       As(t).TwoMeshModifiers();
       As(t).ClickRow(As(t).App().meshModifierList, 1);
     },
     [](MosaUndoTest& t) { As(t).Click(As(t).App().meshUpButton); }, "Move modifier of mesh Rock"},
    {"a mesh modifier moved down",
     [](MosaUndoTest& t) {
       As(t).TwoMeshModifiers();
       As(t).ClickRow(As(t).App().meshModifierList, 0);
     },
     [](MosaUndoTest& t) { As(t).Click(As(t).App().meshDownButton); },
     "Move modifier of mesh Rock"},
    {"a mesh modifier deleted",
     [](MosaUndoTest& t) {
       As(t).TwoMeshModifiers();
       // Removes the twist at row 1 and leaves the other modifier, so undo has to put it back at
       // its old position in the stack.
       As(t).ClickRow(As(t).App().meshModifierList, 1);
     },
     [](MosaUndoTest& t) { As(t).Click(As(t).App().meshDeleteButton); },
     "Delete modifier of mesh Rock"},
    {"a new operator", [](MosaUndoTest&) {}, [](MosaUndoTest& t) { As(t).NewOperator("Sum"); },
     "New operator Sum"},
    {"a deleted operator", [](MosaUndoTest& t) { As(t).NewOperator("Sum"); },
     [](MosaUndoTest& t) {
       As(t).ClickRow(As(t).App().operatorList, 0);
       As(t).Click(As(t).App().deleteOperatorButton);
     },
     "Delete operator Sum"},
    {"a parameter of an operator",
     [](MosaUndoTest& t) {
       As(t).NewOperator("Sum");
       As(t).ClickRow(As(t).App().operatorList, 0);
       // The parameter box edits whichever parameter is picked, so this has to come before the
       // typing.
       As(t).PickParameter("fop1");
     },
     [](MosaUndoTest& t) { As(t).Retype(As(t).App().parameterBox, "2.5"); },
     "Parameters of operator Sum"},
    {"a reference typed into a parameter of an operator",
     [](MosaUndoTest& t) {
       // The source is made first so that the reference has an operator to point to, and "Sum" is
       // then at row 1. Undo must restore the plain value in place of the link.
       As(t).NewOperator("Source");
       As(t).NewOperator("Sum");
       As(t).ClickRow(As(t).App().operatorList, 1);
       As(t).PickParameter("fop1");
     },
     [](MosaUndoTest& t) { As(t).Retype(As(t).App().parameterBox, ".Source.sum"); },
     "Parameters of operator Sum"},
    {"a new group", [](MosaUndoTest& t) { As(t).Show(As(t).App().groupsButton); },
     [](MosaUndoTest& t) {
       As(t).Retype(As(t).App().groupNameBox, "intro");
       As(t).Click(As(t).App().createGroupButton);
     },
     "New group intro"},
    {"an imported scene", [](MosaUndoTest& t) { As(t).WriteScene("tri.ksc"); },
     [](MosaUndoTest& t) {
       As(t).OpenFilePanel();
       As(t).Retype(As(t).App().sceneFileBox, "tri.ksc");
       // One click brings in the model, its texture and the camera together, and all of it has to
       // be undone as a single step.
       As(t).Click(As(t).App().importSceneButton);
     },
     nullptr},
};

TEST_P(MosaUndoEditTest, UndoSavesTheDocumentBeforeTheEditAndRedoTheOneAfter) {
  const EditCase& edit = GetParam();
  edit.setUp(*this);
  const std::string before = Saved();
  const size_t steps = app->History().UndoSteps();

  edit.edit(*this);
  EXPECT_EQ(app->History().UndoSteps(), steps + 1) << "the edit is one step";
  // A deletion is told on the status line.
  if (edit.label && std::string(edit.label).starts_with("Delete ")) {
    EXPECT_THAT(app->statusLine.Text(),
                ::testing::StartsWith("Deleted " + std::string(edit.label).substr(7)));
  }
  const std::string after = Saved();
  ASSERT_NE(after, before) << "the edit changes the document";

  Undo();
  if (edit.label) {
    EXPECT_EQ(Title(), std::string("Undo: ") + edit.label);
  }
  EXPECT_EQ(Saved(), before);
  Redo();
  if (edit.label) {
    EXPECT_EQ(Title(), std::string("Redo: ") + edit.label);
  }
  EXPECT_EQ(Saved(), after);
  // And once more, with Ctrl+Shift+Z for the redo.
  Undo();
  EXPECT_EQ(Saved(), before);
  Chord('Z', true);
  EXPECT_EQ(Saved(), after);
  EXPECT_EQ(app->History().UndoSteps(), steps + 1);
  EXPECT_THAT(services.debugOutput.debug,
              ::testing::Not(::testing::Contains(::testing::HasSubstr("read again"))))
      << "the states were restored in place";
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfEdit, MosaUndoEditTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores: "a new
                           // mesh" becomes "a_new_mesh". The cast to unsigned char matters because
                           // isalnum is undefined for negative values.
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// The effect is made without the helper's second click, so the press that starts this drag is the
// first on the box. The step must be named after the resize, not after whatever that first press
// does.
TEST_F(MosaUndoTest, ADragOfAnEdgeOfABoxNeverClickedIsAResize) {
  Pick(app->effectClassList, "Mosa::CEffectClearScreen");
  ClickAt(0.4f, RowY(0));
  const CEffectControl& box = *BoxOf(app->FindGroup("main")->effects[0].get());
  Drag(box.right - 0.002f, CentreY(box), box.right + 0.1f, CentreY(box));
  Undo();
  EXPECT_EQ(Title(), "Undo: Resize effect IEffect0");
}

//-----------------------------------------------------------------------------
// [SECTION] The history
//-----------------------------------------------------------------------------

TEST_F(MosaUndoTest, NothingToUndoOrRedoSaysSoAndChangesNothing) {
  // Nothing has been edited yet, so both commands meet an empty history; they may set the title
  // but must leave the document as it is.
  const std::string start = Saved();
  Undo();
  EXPECT_EQ(Title(), "Nothing to undo");
  Redo();
  EXPECT_EQ(Title(), "Nothing to redo");
  EXPECT_EQ(Saved(), start);
}

// Undo and redo hold the demo's states as documents within their budget,
// and no more: a texture object, a mesh object and an effect made and
// taken away fifty times over (undo, redo) leave as many live objects as
// one round does, while the picks stay usable.
TEST_F(MosaUndoTest, UndoAndRedoKeepNoObjectOfTheStatesTheyLeave) {
  ImportedTexture();
  OpenFilePanel();
  Click(app->fileButton);
  Show(app->meshesButton);
  Retype(app->meshNameBox, "Rock");
  Click(app->newMeshButton);
  ASSERT_NE(TimelineEffect(), nullptr);
  const auto live = [] {
    return std::vector<size_t>{Orka::Zef::CZefResource::GetResourceList().Count(),
                               GetTextureList().size(), KeptDocumentObjectCount()};
  };
  const auto round = [&] {
    for (int k = 0; k < 3; ++k) Undo();
    for (int k = 0; k < 3; ++k) Redo();
  };
  round();
  const std::vector<size_t> once = live();
  for (int k = 0; k < 50; ++k) round();
  EXPECT_EQ(live(), once);
  EXPECT_THAT(Rows(app->meshList), ::testing::ElementsAre("Rock"));
  ASSERT_NE(FindMesh("Rock"), nullptr);
  ASSERT_EQ(app->imageBrowser->children.size(), 1u);
}

// The length goes 60, 10, 20, is undone to 10, then becomes 30. That edit replaces the step to 20,
// so redo has nothing to give and the last undo leads to 10.
TEST_F(MosaUndoTest, ANewEditDropsWhatRedoWouldHaveGiven) {
  Retype(app->lengthBox, "10");
  Retype(app->lengthBox, "20");
  Undo();
  EXPECT_EQ(app->FindGroup("main")->length, 10.0);
  Retype(app->lengthBox, "30");
  Redo();
  EXPECT_EQ(Title(), "Nothing to redo");
  EXPECT_EQ(app->FindGroup("main")->length, 30.0);
  Undo();
  EXPECT_EQ(app->FindGroup("main")->length, 10.0);
}

TEST_F(MosaUndoTest, EachValueTypedIntoABoxIsOneStepAndAClickEndsIt) {
  Retype(app->lengthBox, "120");  // six characters: two backspaces, three digits
  EXPECT_EQ(app->History().UndoSteps(), 1u);
  Click(app->lengthBox);
  Type("5");
  EXPECT_EQ(app->History().UndoSteps(), 2u);
  Undo();
  EXPECT_EQ(app->FindGroup("main")->length, 120.0);
  EXPECT_EQ(app->lengthBox->text, "120");
  Undo();
  EXPECT_EQ(app->FindGroup("main")->length, 60.0);
  EXPECT_EQ(app->lengthBox->text, "60");
}

TEST_F(MosaUndoTest, TheHistoryKeepsTheLast200Steps) {
  const std::string start = Saved();
  for (int k = 1; k <= 205; ++k) Retype(app->lengthBox, std::to_string(k));
  EXPECT_EQ(app->History().UndoSteps(), CEditHistory::kMostSteps);
  while (app->History().CanUndo()) Undo();
  EXPECT_EQ(app->FindGroup("main")->length, 5.0);  // lengths 60 to 4 fell off
  Undo();
  EXPECT_EQ(Title(), "Nothing to undo");
}

TEST_F(MosaUndoTest, LoadingAndNewDemoStartANewHistory) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"load", [this] { app->LoadDemo("state.dem"); }},
      {"new demo",
       [this] {
         OpenFilePanel();
         Click(app->newDemoButton);
         EXPECT_TRUE(DiscardUnsaved());
       }},
  };
  for (const auto& [what, start] : cases) {
    Retype(app->lengthBox, "12");
    Saved();
    Retype(app->lengthBox, "24");
    start();
    EXPECT_FALSE(app->History().CanUndo()) << what;
    EXPECT_FALSE(app->IsDirty()) << what;
    const std::string loaded = Saved();
    Undo();
    EXPECT_EQ(Title(), "Nothing to undo") << what;
    EXPECT_EQ(Saved(), loaded) << what;
  }
}

// Clean means being at the saved point of the history, not having no edits. The length is saved at
// 12 and changed to 13; one undo returns to the saved state, although a step is still left to
// undo.
TEST_F(MosaUndoTest, DirtyAfterAnEditCleanAfterASaveAndAnUndoBackToIt) {
  EXPECT_FALSE(app->IsDirty());
  Retype(app->lengthBox, "12");
  EXPECT_TRUE(app->IsDirty());
  Saved();
  EXPECT_FALSE(app->IsDirty());
  Retype(app->lengthBox, "13");
  EXPECT_TRUE(app->IsDirty());
  Undo();
  EXPECT_FALSE(app->IsDirty());
}

TEST_F(MosaUndoTest, CtrlZWithATextBoxFocusedUndoesTheDemoEditAndTypesNothing) {
  Retype(app->lengthBox, "12");
  // Makes sure the keys really go to the text box; otherwise the test would pass without covering
  // the case.
  ASSERT_EQ(Orka::App::GetFocusedControl(), app->lengthBox);
  Undo();
  EXPECT_EQ(app->FindGroup("main")->length, 60.0);
  EXPECT_EQ(app->lengthBox->text, "60");
  Key('Z');  // without Ctrl: an ordinary key
  EXPECT_EQ(app->FindGroup("main")->length, 60.0);
  // The title still names the earlier undo, so the plain Z started no history command.
  EXPECT_EQ(Title(), "Undo: Length of group main");
}

TEST_F(MosaUndoTest, ACtrlLetGoWhileAMessageShowedIsUp) {
  Retype(app->lengthBox, "12");
  // Sent on its own instead of through Chord, so Ctrl stays down while the message opens.
  framework.Send(Kind::kKeyDown, VK::kControl);
  Show(app->groupsButton);
  // "main" already exists, so creating it brings up the message instead of a group and adds no
  // step to the history.
  Retype(app->groupNameBox, "main");
  Click(app->createGroupButton);  // "Already exists"
  ASSERT_NE(app->GetModalControl(), nullptr);
  framework.Send(Kind::kKeyUp, VK::kControl);  // only the message hears it
  Type("\r");  // Enter closes the message
  ASSERT_EQ(app->GetModalControl(), nullptr);
  // The editor's own controls never got the release of Ctrl. If it relied on having seen it, this
  // Z would undo the length of 12.
  Key('Z');
  EXPECT_EQ(app->FindGroup("main")->length, 12.0) << "a Z alone undoes nothing";
}

//-----------------------------------------------------------------------------
// [SECTION] What the user sees
//-----------------------------------------------------------------------------

TEST_F(MosaUndoTest, TheShownGroupThePreviewAndThePickedEffectStay) {
  // Works in a second group, because "main" is the default: an undo that fell back to it would go
  // unnoticed there.
  Show(app->groupsButton);
  Retype(app->groupNameBox, "intro");
  Click(app->createGroupButton);
  ASSERT_TRUE(Pick(app->groupList, "intro"));
  IEffect* effect = TimelineEffect();
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(app->FindGroup("intro")->effects.size(), 1u);
  app->EditParameters(effect);
  Click(app->playButton);
  ASSERT_TRUE(app->groupEditor->IsPlaying());

  const CEffectControl& box = *BoxOf(effect);
  // Copied because the undo rebuilds the boxes, after which the reference above must not be used.
  const float left = box.left;
  Drag(CentreX(box), CentreY(box), CentreX(box) + 0.2f, CentreY(box));
  ASSERT_NE(BoxOf(effect)->left, left);
  Undo();

  EXPECT_EQ(app->GetShownGroup(), app->FindGroup("intro"));
  EXPECT_TRUE(app->groupEditor->IsPlaying());
  EXPECT_EQ(app->playButton->text, "Pause");
  // The same effect, picked, with its parameters listed, and its box back.
  EXPECT_EQ(app->FindGroup("intro")->effects[0].get(), effect);
  // Compares addresses: the undo has to put the old values into the same effect, or the picked
  // effect and the listed parameters would point to one that is no longer in the group.
  EXPECT_EQ(app->currentEffect, effect);
  EXPECT_EQ(app->parameterSubject, effect);
  EXPECT_GT(app->parameterList->GetItemCount(), 0);
  ASSERT_NE(BoxOf(effect), nullptr);
  EXPECT_FLOAT_EQ(BoxOf(effect)->left, left);
  EXPECT_EQ(app->startBox->text, EffectTimeText(effect->start));
}

TEST_F(MosaUndoTest, AnUndoneEffectLeavesNoBoxNoPickAndNoParameters) {
  IEffect* effect = TimelineEffect();
  app->EditParameters(effect);
  ASSERT_EQ(app->currentEffect, effect);
  // Undo the click that rounded its times, then its creation.
  while (app->History().CanUndo()) Undo();
  EXPECT_TRUE(app->FindGroup("main")->effects.empty());
  EXPECT_TRUE(app->groupEditor->panel->children.empty());
  EXPECT_EQ(app->currentEffect, nullptr);
  EXPECT_EQ(app->parameterSubject, nullptr);
  EXPECT_EQ(app->parameterList->GetItemCount(), 0);
  Redo();
  ASSERT_EQ(app->FindGroup("main")->effects.size(), 1u);
  EXPECT_EQ(app->groupEditor->panel->children.size(), 1u);
}

TEST_F(MosaUndoTest, ThePickedTextureAndItsModifierRowStay) {
  TwoTextureModifiers();
  CTexture* texture = FindTexture("Timage");
  ClickRow(app->textureModifierList, 1);
  Click(app->textureUpButton);
  Undo();
  EXPECT_EQ(app->imageBrowser->pickedTexture, texture);
  // The selection stays on the row and not on the modifier: the ants were moved up to row 0, and
  // after the undo row 0 holds the file modifier again.
  EXPECT_EQ(app->textureModifierList->selectedIndex, 0);
  EXPECT_THAT(
      Rows(app->textureModifierList),
      ::testing::ElementsAre("Mosa::CTextureModifierFile", "Mosa::CTextureModifierAntInvasion"));
  EXPECT_EQ(app->imageBrowser->children.size(), 1u);
}

TEST_F(MosaUndoTest, CtrlZInTheMiddleOfADragUndoesWhatTheDragDidSoFar) {
  IEffect* effect = TimelineEffect();
  const double start = effect->start;
  const CEffectControl& box = *BoxOf(effect);
  // Copied because the drag goes on after the undo, when this box no longer exists.
  const float x = CentreX(box), y = CentreY(box);
  MoveTo(x, y);
  // The button is held without a release, so the undo arrives while the move is still open and has
  // to close it as a step first.
  framework.Send(Kind::kLeftButtonDown);
  MoveTo(x + 0.1f, y);
  Undo();  // the box being dragged goes with the timeline's rebuild
  EXPECT_EQ(Title(), "Undo: Move effect IEffect0");
  // Back to the time the document holds, a float.
  EXPECT_EQ(static_cast<float>(effect->start), static_cast<float>(start));
  MoveTo(x + 0.2f, y);
  framework.Send(Kind::kLeftButtonUp);
  EXPECT_EQ(static_cast<float>(effect->start), static_cast<float>(start))
      << "no box drags the effect any more";
  ASSERT_NE(BoxOf(effect), nullptr);
  // The part of the drag made before the undo was kept as a step, so redo brings back a later
  // start.
  Redo();
  EXPECT_GT(effect->start, start);
}

TEST_F(MosaUndoTest, AnUndoneEffectsNameCanBeTakenAgainAndARedoneOneKeepsItsOwn) {
  Pick(app->effectClassList, "Mosa::CEffectClearScreen");
  Retype(app->effectNameBox, "Black");
  Click(app->createEffectButton);
  Undo();
  // The name is still in the box, so this asks for "Black" again. It only works if the undo also
  // freed the name; otherwise a message would say it is taken.
  Click(app->createEffectButton);
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
  ASSERT_EQ(app->FindGroup("main")->effects.size(), 1u);
  EXPECT_EQ(app->FindGroup("main")->effects[0]->name, "Black");

  // Made by the timeline, undone and redone: the next click takes the
  // next name.
  ClickAt(0.5f, RowY(1));
  Undo();
  Redo();
  // The redone effect holds "IEffect0" again, so the next free name is "IEffect1". If naming went
  // back with the undo and stayed there, two effects would share a name.
  ClickAt(0.7f, RowY(2));
  std::vector<std::string> names;
  for (const auto& effect : app->FindGroup("main")->effects) names.push_back(effect->name);
  EXPECT_THAT(names, ::testing::ElementsAre("Black", "IEffect0", "IEffect1"));
}

//-----------------------------------------------------------------------------
// [SECTION] The sample demo
//-----------------------------------------------------------------------------

TEST_F(MosaUndoTest, TheSampleReadsBackToItsOwnBytesAndUndoesInPlace) {
  // Copied into the test's own folder, so saving and loading there leaves the sample itself
  // unchanged.
  for (const auto& entry : std::filesystem::directory_iterator(MOSA_BINARY_DIR "/sample"))
    std::filesystem::copy(entry.path(), entry.path().filename());
  app->LoadDemo("demo.dem");
  // Checked first because the comparisons below only mean something if writing a document that was
  // just read gives the same bytes.
  ASSERT_EQ(DemoDocumentBytes(*app->demo), FileBytes("demo.dem"))
      << "reading the document and writing it again gives its bytes";

  const std::string before = Saved();
  IEffect* effect = app->FindGroup("main")->effects[1].get();
  const CEffectControl& box = *BoxOf(effect);
  // Changes the start and the layer in one drag: 0.1 to the right and two rows, 0.04125, down.
  Drag(CentreX(box), CentreY(box), CentreX(box) + 0.1f, CentreY(box) + kRowHeight * 2);
  const std::string after = Saved();
  ASSERT_NE(after, before);
  Undo();
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(app->FindGroup("main")->effects[1].get(), effect);
  Redo();
  EXPECT_EQ(Saved(), after);
  EXPECT_THAT(services.debugOutput.debug,
              ::testing::Not(::testing::Contains(::testing::HasSubstr("read again"))));
}

TEST_F(MosaUndoTest, PlayingTheSampleIsNoEditAndAnEditWhilePlayingUndoesAlone) {
  for (const auto& entry : std::filesystem::directory_iterator(MOSA_BINARY_DIR "/sample"))
    std::filesystem::copy(entry.path(), entry.path().filename());
  app->LoadDemo("demo.dem");
  double t = 0.0;
  const auto play = [&](int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      services.timer.Advance(250);
      framework.Frame(t += 0.25);
    }
  };
  Click(app->playButton);
  play(20);
  // The music effect writes what it hears into its parameters, the clear
  // screens their random colours: the document changes as it plays, and
  // none of that is an edit.
  EXPECT_NE(DemoDocumentBytes(*app->demo), FileBytes("demo.dem"));
  EXPECT_EQ(app->History().UndoSteps(), 0u);
  EXPECT_FALSE(app->IsDirty());

  // A drag held over frames, while it plays, is one step named after it.
  IEffect* effect = app->FindGroup("main")->effects[1].get();
  const CEffectControl& box = *BoxOf(effect);
  const float left = box.left;
  const double start = effect->start;
  MoveTo(CentreX(box), CentreY(box));
  framework.Send(Kind::kLeftButtonDown);
  play(2);
  MoveTo(CentreX(box) + 0.05f, CentreY(box));
  play(2);
  MoveTo(CentreX(box) + 0.1f, CentreY(box));
  framework.Send(Kind::kLeftButtonUp);
  play(4);
  EXPECT_EQ(app->History().UndoSteps(), 1u);
  EXPECT_NE(effect->start, start);

  Undo();
  EXPECT_EQ(Title(), "Undo: Move effect " + effect->name);
  EXPECT_EQ(effect->start, start);
  EXPECT_FLOAT_EQ(BoxOf(effect)->left, left);
  play(4);
  EXPECT_EQ(app->History().UndoSteps(), 0u);
  EXPECT_EQ(app->History().RedoSteps(), 1u);
  Click(app->playButton);
}

class PlayerUndoTest : public EditorShellFixture {
 protected:
  PlayerUndoTest() : EditorShellFixture(false) {}
};

TEST_F(PlayerUndoTest, ThePlayerHasNoUndoAndItsClicksAndFramesAreNoEdits) {
  framework.Frame(0.0);
  services.timer.Advance(100);
  framework.Frame(0.1);
  ClickAt(0.5f, 0.5f);
  framework.Send(Kind::kKeyDown, VK::kControl);
  Key('Z');
  framework.Send(Kind::kKeyUp, VK::kControl);
  EXPECT_TRUE(services.windowTitle.titles.empty()) << "Ctrl+Z is no key of the player";
  EXPECT_EQ(app->History().UndoSteps(), 0u);
  EXPECT_FALSE(app->IsDirty());
}

}  // namespace
}  // namespace Mosa::Testing
