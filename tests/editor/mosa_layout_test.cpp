// The editor's controls as OnCreateDevice builds them: order, rectangles,
// captions, ids, the class lists, the File panel's children, and what takes
// clicks after start-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/input_routing.h"
#include "demo/mosa_modifier.h"
#include "editor/curve_editor.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"
#include "editor/image_browser.h"
#include "editor/sync_panel.h"
#include "generators/mesh_modifier.h"
#include "generators/texture_modifier.h"
#include "tests/editor/editor_shell_fixture.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Orka::App::CControl;
using Orka::App::Controls::CButton;
using Orka::App::Controls::CTextBox;
using Orka::Zef::CRect;

// Marks a row whose control must have no handler entry. It has to differ from the real ids, and 0
// is one of them: the effect class list carries it.
constexpr int kNoId = -1;

// One row of the expected layout: which control it is, where it must stand, what it must say and
// which id its handler entry must carry. The control is only borrowed from the application.
struct LayoutRow {
  CControl* control;
  // In the order left, right, top, bottom: {0.1f, 0.2f, 0.25f, 0.275f} is 0.1 wide and 0.025 high.
  CRect rect;
  const char* text;  // caption or text; null for other controls
  int id;
};

// Holds the expected layout as one table, so that the order test and the click test go through the
// same controls. No test here asks for a frame, so they look at the controls as start-up left
// them.
class MosaLayoutTest : public EditorShellFixture {
 protected:
  // The rows stand in the order in which the controls must be created, so moving a row changes
  // what the order test expects. The pointers are read from the application afresh on each call.
  std::vector<LayoutRow> Layout() const {
    const CMosa& m = *app;
    // The edges of the File panel's seven lines, 0.03 apart. Line n runs from r[n] to r[n + 1],
    // which is why seven lines need eight edges; Load Demo and its file box share r[2] to r[3],
    // about 0.0917 to 0.1217.
    const float r[] = {0.03166667f, 0.06166667f, 0.09166667f, 0.12166667f,
                       0.15166667f, 0.18166667f, 0.21166667f, 0.24166667f};
    // Neither an id nor a place identifies a control: Load Demo and the four file name boxes all
    // carry 18, and the effect class list and the groups list have the same rectangle. Only the
    // pointer tells rows apart.
    return {
        {m.curveEditor, {0.3f, 1.0f, 0.725f, 1.0f}, nullptr, kNoId},
        {m.imageBrowser, {0.0f, 0.28f, 0.05f, 0.25f}, nullptr, kNoId},
        {m.newTextureButton, {0.0f, 0.1f, 0.25f, 0.275f}, "New Texture", 45},
        {m.textureNameBox, {0.1f, 0.2f, 0.25f, 0.275f}, "MyTexture", kNoId},
        {m.textureModifierList, {0.0f, 0.15f, 0.275f, 0.45f}, nullptr, 50},
        {m.textureModifierClassList, {0.15f, 0.3f, 0.275f, 0.45f}, nullptr, 51},
        {m.textureUpButton, {0.0f, 0.1f, 0.45f, 0.475f}, "Up", 46},
        {m.textureDownButton, {0.1f, 0.2f, 0.45f, 0.475f}, "Down", 47},
        {m.textureDeleteButton, {0.2f, 0.3f, 0.45f, 0.475f}, "Delete", 48},
        {m.scrollUpButton, {0.28f, 0.3f, 0.05f, 0.07f}, "U", 43},
        {m.scrollDownButton, {0.28f, 0.3f, 0.23f, 0.25f}, "D", 44},
        {m.meshList, {0.0f, 0.3f, 0.05f, 0.25f}, nullptr, 40},
        {m.newMeshButton, {0.0f, 0.1f, 0.25f, 0.275f}, "New Mesh", 36},
        {m.meshNameBox, {0.1f, 0.2f, 0.25f, 0.275f}, "MyMesh", kNoId},
        {m.meshModifierList, {0.0f, 0.15f, 0.275f, 0.45f}, nullptr, 41},
        {m.meshModifierClassList, {0.15f, 0.3f, 0.275f, 0.45f}, nullptr, 42},
        {m.meshUpButton, {0.0f, 0.1f, 0.45f, 0.475f}, "Up", 37},
        {m.meshDownButton, {0.1f, 0.2f, 0.45f, 0.475f}, "Down", 38},
        {m.meshDeleteButton, {0.2f, 0.3f, 0.45f, 0.475f}, "Delete", 39},
        {m.operatorClassList, {0.0f, 0.3f, 0.05f, 0.25f}, nullptr, 24},
        {m.newModifierButton, {0.0f, 0.1f, 0.25f, 0.275f}, "New Modifier", 25},
        {m.modifierNameBox, {0.1f, 0.2f, 0.25f, 0.275f}, "MyModifier", kNoId},
        {m.operatorList, {0.0f, 0.3f, 0.275f, 0.5f}, nullptr, 26},
        {m.deleteOperatorButton, {0.2f, 0.3f, 0.25f, 0.275f}, "Delete", 27},
        {m.effectClassList, {0.0f, 0.3f, 0.05f, 0.45f}, nullptr, 0},
        {m.createEffectButton, {0.0f, 0.1f, 0.45f, 0.475f}, "Create", 23},
        {m.effectNameBox, {0.1f, 0.2f, 0.45f, 0.475f}, "MyEffect", kNoId},
        {m.lengthBox, {0.3f, 0.425f, 0.7f, 0.725f}, "60", 33},
        {m.playButton, {0.425f, 0.55f, 0.7f, 0.725f}, "Play", 28},
        {m.curvesTimelineButton, {0.588f, 0.713f, 0.7f, 0.725f}, "Curves/Timeline", 5},
        {m.startBox, {0.75f, 0.875f, 0.7f, 0.725f}, "0", 34},
        {m.endBox, {0.875f, 1.0f, 0.7f, 0.725f}, "0", 35},
        {m.groupList, {0.0f, 0.3f, 0.05f, 0.45f}, nullptr, 30},
        {m.createGroupButton, {0.0f, 0.1f, 0.45f, 0.475f}, "Create Group", 31},
        {m.groupNameBox, {0.1f, 0.2f, 0.45f, 0.475f}, "MyGroup", 32},
        {m.groupEditor, {0.3f, 1.0f, 0.725f, 1.0f}, nullptr, 3},
        {m.parameterList, {0.0f, 0.3f, 0.5f, 0.93f}, nullptr, 2},
        {m.parameterBox, {0.0f, 0.3f, 0.93f, 0.96f}, "Edit Parameters Here", 4},
        {m.fileButton, {0.0f, 0.1f, 0.0f, 0.025f}, "File", 15},
        {m.meshesButton, {0.1f, 0.2f, 0.0f, 0.025f}, "Meshes", 13},
        {m.texturesButton, {0.0f, 0.1f, 0.025f, 0.05f}, "Textures", 11},
        {m.groupsButton, {0.1f, 0.2f, 0.025f, 0.05f}, "Groups", 29},
        {m.effectsButton, {0.2f, 0.3f, 0.025f, 0.05f}, "Effects", 12},
        {m.modifiersButton, {0.2f, 0.3f, 0.0f, 0.025f}, "Modifiers", 6},
        {m.filePanel, {0.0f, 0.25f, 0.025f, 0.2516667f}, nullptr, 14},
        {m.newDemoButton, {0.005f, 0.12f, r[0], r[1]}, "New Demo", 16},
        {m.buildDemoButton, {0.005f, 0.12f, r[1], r[2]}, "Build Demo", 17},
        {m.loadDemoButton, {0.005f, 0.12f, r[2], r[3]}, "Load Demo", 18},
        {m.loadFileBox, {0.12f, 0.245f, r[2], r[3]}, "demo.dem", 18},
        {m.saveDemoButton, {0.005f, 0.12f, r[3], r[4]}, "Save Demo", 19},
        {m.saveFileBox, {0.12f, 0.245f, r[3], r[4]}, "demo.dem", 18},
        {m.importSceneButton, {0.005f, 0.12f, r[4], r[5]}, "Import Scene", 20},
        {m.sceneFileBox, {0.12f, 0.245f, r[4], r[5]}, "scene.ksc", 18},
        {m.importTextureButton, {0.005f, 0.12f, r[5], r[6]}, "Import Texture", 21},
        {m.imageFileBox, {0.12f, 0.245f, r[5], r[6]}, "image.jpg", 18},
        {m.exitButton, {0.005f, 0.12f, r[6], r[7]}, "Exit", 22},
    };
  }
};

// Works in three passes: the table must name 56 different controls, the control list must hold
// them in row order, and each control must match its own row.
TEST_F(MosaLayoutTest, TheFiftySixControlsComeInOrderWithTheirPlacesTextsAndIds) {
  const std::vector<LayoutRow> layout = Layout();
  ASSERT_EQ(layout.size(), 56u);
  std::set<CControl*> ours;
  for (const LayoutRow& row : layout) {
    // Ends the test at a null member, because the pointers are dereferenced further down.
    ASSERT_NE(row.control, nullptr);
    ours.insert(row.control);
  }
  // A set drops duplicates, so a control entered in two rows would leave fewer than 56 here
  // although the table still has 56 rows.
  ASSERT_EQ(ours.size(), 56u);

  // Creation order is the control list's order (composite controls add
  // their own parts between them).
  std::vector<CControl*> created;
  for (CControl* control : Orka::App::GetControlList().Items()) {
    if (ours.count(control)) created.push_back(control);
  }
  std::vector<CControl*> expected;
  for (const LayoutRow& row : layout) expected.push_back(row.control);
  // Comparing the whole vectors also catches a control that is absent from the list or stands in
  // it twice, not just a wrong order.
  EXPECT_EQ(created, expected);

  for (size_t i = 0; i < layout.size(); ++i) {
    const LayoutRow& row = layout[i];
    // Counts from 1, so a failure at i = 0 is reported as "row 1", the curve editor.
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const CControl& control = *row.control;
    EXPECT_EQ((CRect{control.left, control.right, control.top, control.bottom}), row.rect);
    // A row without a text checks nothing here. A row with one must be a button or a text box; any
    // other control fails instead of being passed over.
    if (row.text) {
      if (const auto* button = dynamic_cast<const CButton*>(&control))
        EXPECT_EQ(button->text, row.text);
      else if (const auto* box = dynamic_cast<const CTextBox*>(&control))
        EXPECT_EQ(box->text, row.text);
      else
        ADD_FAILURE() << "no caption or text";
    }
    if (row.id == kNoId) {
      EXPECT_TRUE(control.handlers.empty());
    } else {
      // Must end the test on a mismatch, since the next lines index handlers[0].
      ASSERT_EQ(control.handlers.size(), 1u);
      // The application is cast to its CHandler base so that the comparison is between handler
      // pointers.
      EXPECT_EQ(control.handlers[0].handler, static_cast<Orka::App::CHandler*>(app.get()));
      EXPECT_EQ(control.handlers[0].id, row.id);
    }
  }
  // Setting the texts told nobody: no command ran.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MosaLayoutTest, ClassListsShowTheRegisteredNamesInRegistryOrder) {
  using Orka::Patterns::IBuilder;
  // Both sides come from the running program, so these four comparisons keep holding when a class
  // is registered; the fixed count and names below do not and need updating then.
  EXPECT_EQ(Rows(app->effectClassList), IBuilder<IEffect>::RegisteredNames());
  EXPECT_EQ(Rows(app->textureModifierClassList), IBuilder<ITextureModifier>::RegisteredNames());
  EXPECT_EQ(Rows(app->meshModifierClassList), IBuilder<IMeshModifier>::RegisteredNames());
  EXPECT_EQ(Rows(app->operatorClassList), IBuilder<IMosaModifier>::RegisteredNames());
  EXPECT_EQ(app->effectClassList->GetItemCount(), 14);
  // Index 2 is the third row, so this pins a position in the registry's order and not just the
  // presence of the name.
  EXPECT_EQ(app->effectClassList->items[2].text, "Mosa::CEffectCamera");
  EXPECT_THAT(Rows(app->operatorClassList), ElementsAre("Mosa::CModifierOperate"));
  // The groups list shows the fresh demo's group; the timeline shows it.
  EXPECT_THAT(Rows(app->groupList), ElementsAre("main"));
  // Compares pointers: the timeline must show the demo's own group, not another one with the same
  // name.
  EXPECT_EQ(app->groupEditor->panel->group, app->FindGroup("main"));
}

TEST_F(MosaLayoutTest, TheFilePanelHoldsItsElevenControlsInItsOwnOrderThenExportWeb) {
  const CMosa& m = *app;
  EXPECT_THAT(m.filePanel->children,
              ElementsAre(m.newDemoButton, m.saveDemoButton, m.loadDemoButton, m.exitButton,
                          m.buildDemoButton, m.importSceneButton, m.importTextureButton,
                          m.imageFileBox, m.sceneFileBox, m.loadFileBox, m.saveFileBox,
                          m.exportWebButton));
  // "Export Web" sits in free space of the panel, beside "Build Demo".
  const CControl& web = *m.exportWebButton;
  ASSERT_EQ(web.handlers.size(), 1u);
  EXPECT_EQ(web.handlers[0].id, CMosa::kIdExportWeb);
  EXPECT_GE(web.left, m.filePanel->left);
  EXPECT_LE(web.right, m.filePanel->right);
  for (const CControl* other : m.filePanel->children) {
    if (other == &web) continue;
    const bool apart = web.right <= other->left || other->right <= web.left ||
                       web.bottom <= other->top || other->bottom <= web.top;
    EXPECT_TRUE(apart) << "overlaps a control at " << other->left << ", " << other->top;
  }
  // The roots are the layout's controls but the File panel's children,
  // and the Sync tab with the six controls of its panel.
  EXPECT_EQ(m.Roots().size(), 45u + 7u);
  ASSERT_NE(m.syncPanel, nullptr);
  EXPECT_EQ(std::count(m.Roots().begin(), m.Roots().end(), m.syncButton), 1);
  EXPECT_EQ(std::count(m.Roots().begin(), m.Roots().end(), m.syncPanel->statusLine), 1);
  EXPECT_EQ(m.Roots().back(), m.filePanel);
}

TEST_F(MosaLayoutTest, AfterStartUpOnlyTheEffectsPanelAmongThePanelsTakesClicks) {
  const CMosa& m = *app;
  // The complete list of controls that must take a click. The loop checks both ways, so a control
  // left out of this set is required to refuse one.
  const std::set<const CControl*> active = {
      m.effectClassList, m.createEffectButton, m.effectNameBox,
      // the timeline row, the group editor, the parameters, the tabs, U and D
      m.lengthBox, m.playButton, m.curvesTimelineButton, m.startBox, m.endBox, m.groupEditor,
      m.parameterList, m.parameterBox, m.fileButton, m.meshesButton, m.texturesButton,
      m.groupsButton, m.effectsButton, m.modifiersButton, m.scrollUpButton, m.scrollDownButton};
  for (const LayoutRow& row : Layout()) {
    const CControl* control = row.control;
    // The centre of the control's own rectangle. The effect class list and the groups list are
    // both tried at (0.15, 0.25), and only the first may answer yes.
    const float x = (control->left + control->right) * 0.5f;
    const float y = (control->top + control->bottom) * 0.5f;
    EXPECT_EQ(Orka::App::TakesPointer(*control, x, y), active.count(control) == 1)
        << "id " << row.id << " " << (row.text ? row.text : "");
  }
  // The curve editor has the same rectangle as the group editor, which is the one in the active
  // set.
  EXPECT_FALSE(m.curveEditor->visible);
  EXPECT_FALSE(m.filePanel->visible);
}

}  // namespace
}  // namespace Mosa::Testing
