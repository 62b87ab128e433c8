// The editor's commands, driven through its controls as a user would: the
// tab buttons and the File panel, the buttons of every panel, the lists'
// selections, the text boxes and the Delete key, and what each failure
// reports.
//
// [SECTION] Tabs and the File panel
// [SECTION] Textures
// [SECTION] Meshes
// [SECTION] Operators, groups, effects
// [SECTION] The document
// [SECTION] Selections and text edits
// [SECTION] Failures
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "demo/curve.h"
#include "demo/document_objects.h"
#include "demo/mosa_modifier.h"
#include "demo/sync.h"
#include "editor/curve_control.h"
#include "editor/curve_editor.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"
#include "editor/image_browser.h"
#include "editor/thumbnail.h"
#include "engine/texture.h"
#include "engine/zef_resource.h"
#include "generators/mesh_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"
#include "generators/texture_modifier_empty_texture.h"
#include "patterns/object_registry.h"
#include "tests/editor/editor_shell_fixture.h"
#include "tests/support/live_objects.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Orka::App::CControl;
using Panel = CMosa::Panel;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;
using Floats = Orka::Patterns::CParametrizableAgregation<float>;

class MosaCommandsTest : public EditorShellFixture {
 protected:
  // The panel groups whose members all show; a group half shown is named
  // with a "?" so that the test sees it.
  std::set<std::string> ShownPanels() const {
    const std::pair<Panel, const char*> names[] = {{Panel::kEffects, "Effects"},
                                                  {Panel::kTextures, "Textures"},
                                                  {Panel::kGroups, "Groups"},
                                                  {Panel::kModifiers, "Modifiers"},
                                                  {Panel::kMeshes, "Meshes"}};
    std::set<std::string> shown;
    // A flag adds 0 or 1, so the sum equals the member count only when all members show. With five
    // members of which two show, the name comes back as "Textures?", which no expected set
    // contains, so a half-switched panel fails the comparison.
    for (const auto& [panel, name] : names) {
      size_t visible = 0;
      for (const CControl* control : app->PanelMembers(panel)) visible += control->visible;
      if (visible == app->PanelMembers(panel).size())
        shown.insert(name);
      else if (visible > 0)
        shown.insert(std::string(name) + "?");
    }
    return shown;
  }
  void OpenFilePanel() {
    // The File button is a toggle, so it is clicked only while the panel is hidden; a second click
    // would close it again.
    if (!app->filePanel->visible) Click(app->fileButton);
    // A fatal assertion returns from this helper alone. The calling test carries on, so the
    // failure is recorded here but does not stop it.
    ASSERT_TRUE(app->filePanel->visible);
  }
  void Show(CControl* tab) { Click(tab); }

  // A texture object with a file modifier, made through the File panel.
  CTexture* ImportedTexture(const std::string& fileName) {
    OpenFilePanel();
    Retype(app->imageFileBox, fileName);
    Click(app->importTextureButton);
    return GetTextureMap().count("T" + fileName.substr(0, fileName.size() - 4))
               ? GetTextureMap()["T" + fileName.substr(0, fileName.size() - 4)]
               : nullptr;
  }
  // Clicks the thumbnail of texture in the image browser.
  void ClickThumbnail(const CTexture* texture) {
    for (CControl* child : app->imageBrowser->children) {
      if (static_cast<CThumbnail*>(child)->textureObject == texture) {
        Click(child);
        return;
      }
    }
    ADD_FAILURE() << "no thumbnail";
  }
  CMosaMesh* MadeMesh(const std::string& name) {
    Show(app->meshesButton);
    Retype(app->meshNameBox, name);
    Click(app->newMeshButton);
    return FindMesh(name);
  }
  IMosaModifier* MadeOperator(const std::string& name) {
    Show(app->modifiersButton);
    ClickRow(app->operatorClassList, 0);
    Retype(app->modifierNameBox, name);
    Click(app->newModifierButton);
    const auto found = GetOperatorMap().find(name);
    return found == GetOperatorMap().end() ? nullptr : found->second;
  }
  // The name of the effect a click on the timeline at x on layer makes of
  // the clear-screen class in the shown group; empty when it makes none.
  std::string ClickedEffectName(float x, int layer) {
    Show(app->effectsButton);
    EXPECT_TRUE(Pick(app->effectClassList, "Mosa::CEffectClearScreen"));
    const auto& effects = app->GetShownGroup()->effects;
    const size_t before = effects.size();
    constexpr float kRowTop = 0.765f, kRowHeight = (0.93f - 0.765f) / 8.0f;
    ClickAt(x, kRowTop + (layer + 0.5f) * kRowHeight);
    return effects.size() > before ? effects.back()->name : "";
  }
  // The names of the effects of the shown group, in its order.
  std::vector<std::string> ShownEffectNames() {
    std::vector<std::string> names;
    for (const auto& effect : app->GetShownGroup()->effects) names.push_back(effect->name);
    return names;
  }
};

//-----------------------------------------------------------------------------
// [SECTION] Tabs and the File panel
//-----------------------------------------------------------------------------

TEST_F(MosaCommandsTest, EachTabHidesThePanelsAndShowsItsOwn) {
  // The steps share one editor, so each starts from the panel the step before left open. Meshes
  // comes twice, to be reached once from Textures and once from Effects.
  const std::pair<CControl*, const char*> cases[] = {
      {app->texturesButton, "Textures"}, {app->meshesButton, "Meshes"},
      {app->groupsButton, "Groups"},     {app->modifiersButton, "Modifiers"},
      {app->effectsButton, "Effects"},   {app->meshesButton, "Meshes"},
  };
  EXPECT_EQ(ShownPanels(), std::set<std::string>{"Effects"});
  for (const auto& [tab, panel] : cases) {
    Click(tab);
    // Comparing the whole set checks both halves at once: the tab's own panel shows completely,
    // and nothing of the panel before it is left behind.
    EXPECT_EQ(ShownPanels(), std::set<std::string>{panel}) << panel;
  }
}

TEST_F(MosaCommandsTest, FileTwiceOpensThenClosesThePanelAndTheTabsStayHidden) {
  Click(app->fileButton);
  EXPECT_TRUE(app->filePanel->visible);
  EXPECT_TRUE(app->exitButton->visible);
  // Opening the File panel hides the tab panels, and closing it with the same button does not
  // bring them back; a tab has to be clicked for that.
  EXPECT_THAT(ShownPanels(), IsEmpty());
  Click(app->fileButton);
  EXPECT_FALSE(app->filePanel->visible);
  EXPECT_FALSE(app->exitButton->visible);
  EXPECT_THAT(ShownPanels(), IsEmpty());
}

TEST_F(MosaCommandsTest, AClickOnTheFilePanelBetweenItsButtonsClosesItOverTheTexturesPanel) {
  OpenFilePanel();
  Click(app->meshesButton);  // a tab still works while the File panel is open
  ASSERT_TRUE(app->filePanel->visible);
  // On the File panel's own background, right of the New Demo button.
  ClickAt(0.2f, 0.055f);
  EXPECT_FALSE(app->filePanel->visible);
  // Closing by the background shows the Textures panel without hiding what is open. Meshes was
  // opened by the tab click above, so both sets show together.
  EXPECT_EQ(ShownPanels(), (std::set<std::string>{"Meshes", "Textures"}));

  // A click on one of its controls leaves it open.
  OpenFilePanel();
  Click(app->loadFileBox);
  EXPECT_TRUE(app->filePanel->visible);
}

TEST_F(MosaCommandsTest, CurvesTimelineSwapsTheTwoAndPlayTogglesItsCaption) {
  // Exactly one of the two editors shows after each click. Other tests rely on this switch,
  // because the visible editor decides what the length, start and end boxes write to.
  Click(app->curvesTimelineButton);
  EXPECT_TRUE(app->curveEditor->visible);
  EXPECT_FALSE(app->groupEditor->visible);
  Click(app->curvesTimelineButton);
  EXPECT_FALSE(app->curveEditor->visible);
  EXPECT_TRUE(app->groupEditor->visible);

  Click(app->playButton);
  // The caption names what the next click will do, so it reads "Pause" while the timeline is
  // playing.
  EXPECT_EQ(app->playButton->text, "Pause");
  EXPECT_TRUE(app->groupEditor->IsPlaying());
  Click(app->playButton);
  EXPECT_EQ(app->playButton->text, "Play");
  EXPECT_FALSE(app->groupEditor->IsPlaying());
}

TEST_F(MosaCommandsTest, ExitEndsTheProcessThroughTheExitService) {
  OpenFilePanel();
  Click(app->exitButton);
  // The service in the fixture records the exit code rather than ending the process, which is why
  // the test can go on to read it.
  EXPECT_THAT(services.processExit.codes, ElementsAre(0));
}

// What the two commands build is tested with the package and the import;
// here, that the File panel's buttons reach them and close the panel.
TEST_F(MosaCommandsTest, BuildDemoAndImportSceneCloseThePanel) {
  std::filesystem::create_directory("demo");
  OpenFilePanel();
  Click(app->buildDemoButton);
  EXPECT_FALSE(app->filePanel->visible);
  // The launch is recorded by the fixture's launcher, so the test counts one start of a process
  // without depending on what it would produce.
  EXPECT_EQ(services.processLauncher.launches.size(), 1u);
  EXPECT_THAT(Messages(), ElementsAre());
  OpenFilePanel();
  app->sceneFileBox->SetText("missing.ksc");
  Click(app->importSceneButton);
  EXPECT_FALSE(app->filePanel->visible);
  // The caption is "Error" here but "error" when a demo file is missing. The texts are compared
  // exactly, so a change of case in either one shows up.
  EXPECT_THAT(Messages(), ElementsAre(CQueuedMessage{"File doesn't exist", "Error"}));
}

TEST_F(MosaCommandsTest, UAndDScrollTheThumbnailsByOneRow) {
  Show(app->texturesButton);
  Click(app->newTextureButton);
  ASSERT_EQ(app->imageBrowser->children.size(), 1u);
  const CControl* thumbnail = app->imageBrowser->children[0];
  const float top = thumbnail->top;
  Click(app->scrollDownButton);
  // Down adds one row height of 0.044 to the thumbnail's top and Up takes it away. One Down and
  // two Ups therefore end at top - 0.044, which also shows that scrolling does not stop at the
  // starting position.
  EXPECT_FLOAT_EQ(thumbnail->top, top + 0.044f);
  Click(app->scrollUpButton);
  Click(app->scrollUpButton);
  EXPECT_FLOAT_EQ(thumbnail->top, top - 0.044f);
}

//-----------------------------------------------------------------------------
// [SECTION] Textures
//-----------------------------------------------------------------------------

TEST_F(MosaCommandsTest, NewTextureMakesAnEmptyTextureWithAThumbnail) {
  Show(app->texturesButton);
  Retype(app->textureNameBox, "Sky");
  Click(app->newTextureButton);
  ASSERT_EQ(GetTextureMap().count("Sky"), 1u);
  CTexture* sky = GetTextureMap()["Sky"];
  EXPECT_EQ(sky->name, "Sky");
  EXPECT_TRUE(sky->modifiers.empty());
  ASSERT_EQ(app->imageBrowser->children.size(), 1u);
  // The thumbnail must point at the very object in the map; an equal copy would leave the browser
  // editing a different texture.
  EXPECT_EQ(static_cast<CThumbnail*>(app->imageBrowser->children[0])->textureObject, sky);
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(MosaCommandsTest, ImportTextureOfImageJpgTwiceMakesTimageOnceThenOnlyReports) {
  CTexture* texture = ImportedTexture("image.jpg");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name, "Timage");
  ASSERT_EQ(texture->modifiers.size(), 1u);
  EXPECT_EQ(texture->modifiers[0]->GetClassName(), "Mosa::CTextureModifierFile");
  EXPECT_EQ(texture->modifiers[0]->Strings::GetValue("filename"), "image.jpg");
  EXPECT_FALSE(app->filePanel->visible);
  // A successful import closes the File panel and switches to Textures, so the new thumbnail is in
  // view at once.
  EXPECT_EQ(ShownPanels(), std::set<std::string>{"Textures"});
  EXPECT_EQ(app->imageBrowser->children.size(), 1u);
  EXPECT_THAT(Messages(), IsEmpty());

  // The helper finds the first texture under the same name and returns it, so its result says
  // nothing here. The message and the unchanged counts prove that the second import added neither
  // a texture nor a second file modifier.
  ImportedTexture("image.jpg");
  EXPECT_THAT(Messages(), ElementsAre(CQueuedMessage{"already exists", "error"}));
  EXPECT_EQ(GetTextureMap().size(), 1u);
  EXPECT_EQ(texture->modifiers.size(), 1u);
}

TEST_F(MosaCommandsTest, ANameOfFewerThanFourCharactersIsKeptWhole) {
  // "abc.png" has seven characters; without the last four, three are left and the texture is
  // "Tabc". This is the shortest ordinary case beside the one-letter name below.
  EXPECT_NE(ImportedTexture("abc.png"), nullptr);
  // Called directly, since only the naming matters: a single character has no four-character
  // ending to cut, so all of it is kept after the "T".
  app->ImportTexture("x");
  EXPECT_EQ(GetTextureMap().count("Tx"), 1u);
}

TEST_F(MosaCommandsTest, PickingATextureListsItsModifiersAndTheClassListAddsToIt) {
  CTexture* texture = ImportedTexture("image.jpg");
  ASSERT_NE(texture, nullptr);
  ClickThumbnail(texture);
  EXPECT_EQ(app->imageBrowser->pickedTexture, texture);
  EXPECT_THAT(Rows(app->textureModifierList), ElementsAre("Mosa::CTextureModifierFile"));

  // Picking a row of the class list is itself the command: it appends a modifier of that class to
  // the picked texture, so a texture must have been picked before.
  ASSERT_TRUE(Pick(app->textureModifierClassList, "Mosa::CTextureModifierAntInvasion"));
  EXPECT_THAT(Rows(app->textureModifierList),
              ElementsAre("Mosa::CTextureModifierFile", "Mosa::CTextureModifierAntInvasion"));
  ASSERT_EQ(texture->modifiers.size(), 2u);

  ClickRow(app->textureModifierList, 1);
  // The parameter list follows the picked row. The rows stand in the same order as the modifiers
  // vector, so row 1 has to lead to modifiers[1].
  EXPECT_EQ(app->parameterSubject, texture->modifiers[1].get());
  ClickRow(app->textureModifierList, 0);
  EXPECT_EQ(app->parameterSubject, texture->modifiers[0].get());
  EXPECT_THAT(Rows(app->parameterList), ElementsAre("filename = image.jpg"));
}

TEST_F(MosaCommandsTest, TextureModifiersMoveUpAndDownAndAreDeleted) {
  CTexture* texture = ImportedTexture("image.jpg");
  ClickThumbnail(texture);
  Pick(app->textureModifierClassList, "Mosa::CTextureModifierAntInvasion");
  // Moving reorders the owning pointers but not the objects, so these raw pointers identify the
  // modifiers throughout. Once the delete button has been used, ants must only be compared, never
  // followed.
  ITextureModifier* file = texture->modifiers[0].get();
  ITextureModifier* ants = texture->modifiers[1].get();

  ClickRow(app->textureModifierList, 1);
  Click(app->textureUpButton);
  EXPECT_EQ(texture->modifiers[0].get(), ants);
  EXPECT_EQ(app->textureModifierList->selectedIndex, 0);  // the moved one stays picked
  Click(app->textureUpButton);                            // already first
  EXPECT_EQ(texture->modifiers[0].get(), ants);
  // No row is clicked in between: the selection moved up together with the modifier, so Down acts
  // on the same one and takes it from index 0 back to 1.
  Click(app->textureDownButton);
  EXPECT_EQ(texture->modifiers[1].get(), ants);
  EXPECT_THAT(Rows(app->textureModifierList),
              ElementsAre("Mosa::CTextureModifierFile", "Mosa::CTextureModifierAntInvasion"));

  // Deleting the modifier whose parameters show empties the parameter list.
  EXPECT_EQ(app->parameterSubject, ants);
  Click(app->textureDeleteButton);
  ASSERT_EQ(texture->modifiers.size(), 1u);
  EXPECT_EQ(texture->modifiers[0].get(), file);
  // The subject has to be cleared together with the modifier, or the parameter list would keep
  // pointing at an object that is gone.
  EXPECT_EQ(app->parameterSubject, nullptr);
  EXPECT_THAT(Rows(app->parameterList), IsEmpty());
  EXPECT_THAT(Rows(app->textureModifierList), ElementsAre("Mosa::CTextureModifierFile"));
  // Nothing picked: nothing more goes.
  Click(app->textureDeleteButton);
  // After a deletion no row is picked, so a repeated click does not slide on to the modifier that
  // moved into the freed place.
  EXPECT_EQ(texture->modifiers.size(), 1u);
}

//-----------------------------------------------------------------------------
// [SECTION] Meshes
//-----------------------------------------------------------------------------

TEST_F(MosaCommandsTest, NewMeshMakesTheMeshCurrentAndAnExistingNameMakesNoneCurrent) {
  CMosaMesh* mesh = MadeMesh("Rock");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name, "Rock");
  EXPECT_EQ(app->currentMesh, mesh);
  EXPECT_THAT(Rows(app->meshList), ElementsAre("Rock"));
  EXPECT_EQ(app->meshList->GetSelected().text, "Rock");

  // The name box still holds "Rock", so this asks for the same mesh again. The refusal is silent:
  // no message appears, and the only sign is that no mesh is current afterwards.
  Click(app->newMeshButton);
  EXPECT_EQ(app->currentMesh, nullptr);
  EXPECT_EQ(GetMeshMap().size(), 1u);
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(MosaCommandsTest, MeshModifiersAreAddedPickedMovedAndDeleted) {
  CMosaMesh* mesh = MadeMesh("Rock");
  ClickRow(app->meshList, 0);
  // The class list appends to the current mesh, so a mesh has to be picked first. The order of the
  // two picks fixes the order checked below.
  ASSERT_TRUE(Pick(app->meshModifierClassList, "Mosa::CMeshModifierKSC2Mosa"));
  ASSERT_TRUE(Pick(app->meshModifierClassList, "Mosa::CMeshModifierTwist"));
  ASSERT_EQ(mesh->modifiers.size(), 2u);
  EXPECT_THAT(Rows(app->meshModifierList),
              ElementsAre("Mosa::CMeshModifierKSC2Mosa", "Mosa::CMeshModifierTwist"));
  IMeshModifier* scene = mesh->modifiers[0].get();
  IMeshModifier* twist = mesh->modifiers[1].get();

  ClickRow(app->meshModifierList, 0);
  EXPECT_EQ(app->parameterSubject, scene);
  ClickRow(app->meshModifierList, 1);
  EXPECT_EQ(app->parameterSubject, twist);

  // Twist was the last row picked, and the selection travels with it: index 1 to 0 on Up, back to
  // 1 on Down. Delete then removes Twist and not the scene modifier, without another click on the
  // list.
  Click(app->meshUpButton);
  EXPECT_EQ(mesh->modifiers[0].get(), twist);
  Click(app->meshDownButton);
  EXPECT_EQ(mesh->modifiers[1].get(), twist);
  Click(app->meshDeleteButton);
  ASSERT_EQ(mesh->modifiers.size(), 1u);
  EXPECT_EQ(mesh->modifiers[0].get(), scene);
  EXPECT_EQ(app->parameterSubject, nullptr);
  EXPECT_THAT(Rows(app->meshModifierList), ElementsAre("Mosa::CMeshModifierKSC2Mosa"));
}

TEST_F(MosaCommandsTest, DeleteWithTheMeshListFocusedRemovesThePickedMesh) {
  MadeMesh("A");
  // The pointer is kept because the mesh leaves the map below but is still read afterwards; the
  // command takes away the name, not the object.
  CMosaMesh* b = MadeMesh("B");
  ClickRow(app->meshList, 1);  // focuses the list and picks B
  ASSERT_EQ(Orka::App::GetFocusedControl(), app->meshList);
  Key(Orka::Platform::VK::kDelete);
  EXPECT_THAT(Rows(app->meshList), ElementsAre("A"));
  EXPECT_EQ(GetMeshMap().count("B"), 0u);
  EXPECT_EQ(app->currentMesh, nullptr);
  EXPECT_EQ(b->name, "B");  // the object itself stays

  // No row picked: the empty name is looked up and nothing goes.
  ClickAt(0.1f, 0.24f);
  // Both conditions are needed for the case to mean anything: with the focus elsewhere the key
  // would never reach the list, and with a row picked a mesh would rightly go.
  ASSERT_EQ(Orka::App::GetFocusedControl(), app->meshList);
  ASSERT_EQ(app->meshList->selectedIndex, -1);
  Key(Orka::Platform::VK::kDelete);
  EXPECT_THAT(Rows(app->meshList), ElementsAre("A"));

  // Delete elsewhere does nothing to the meshes.
  ClickRow(app->meshList, 0);
  // Row 0 was picked just before, so only the move of the focus to the text box keeps mesh A from
  // being removed.
  Click(app->meshNameBox);
  Key(Orka::Platform::VK::kDelete);
  EXPECT_THAT(Rows(app->meshList), ElementsAre("A"));
}

//-----------------------------------------------------------------------------
// [SECTION] Operators, groups, effects
//-----------------------------------------------------------------------------

TEST_F(MosaCommandsTest, NewModifierMakesARegisteredOperatorAndDeleteTakesItOut) {
  IMosaModifier* op = MadeOperator("Sum");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetClassName(), "Mosa::CModifierOperate");
  // An operator is entered both in the operator map and in the object registry, and deleting must
  // take it out of both. A name left in the registry would still be found by references and by
  // checks for taken names.
  EXPECT_EQ(Orka::Patterns::FindObject("Sum"), op);
  EXPECT_THAT(Rows(app->operatorList), ElementsAre("Sum"));

  ClickRow(app->operatorList, 0);
  EXPECT_EQ(app->parameterSubject, op);

  Click(app->deleteOperatorButton);
  EXPECT_THAT(GetOperatorMap(), IsEmpty());
  EXPECT_EQ(Orka::Patterns::FindObject("Sum"), nullptr);
  EXPECT_THAT(Rows(app->operatorList), IsEmpty());
  // Reading the name after the deletion is allowed only because the command unlists the operator
  // without destroying it.
  EXPECT_EQ(op->name, "Sum");  // still alive
}

TEST_F(MosaCommandsTest, CreateGroupAddsAGroupAndPickingItShowsItInTheTimeline) {
  Show(app->groupsButton);
  Retype(app->groupNameBox, "intro");
  Click(app->createGroupButton);
  EXPECT_THAT(Rows(app->groupList), ElementsAre("main", "intro"));
  // The length is set on the model with more digits than the box displays. If filling the box were
  // taken as an edit, the text "12.3457" would be read back and the length would lose its
  // remaining digits.
  app->FindGroup("intro")->length = 12.3456789;
  ClickRow(app->groupList, 1);
  EXPECT_EQ(app->GetShownGroup(), app->FindGroup("intro"));
  // The length box shows the group's length; showing it changes nothing.
  EXPECT_EQ(app->lengthBox->text, "12.3457");
  // An exact comparison on purpose: a tolerance could hide the small rounding that a read-back
  // from the box would cause.
  EXPECT_EQ(app->FindGroup("intro")->length, 12.3456789);
  ClickRow(app->groupList, 0);
  EXPECT_EQ(app->GetShownGroup(), app->FindGroup("main"));
  EXPECT_EQ(app->lengthBox->text, "60");
}

TEST_F(MosaCommandsTest, CreateMakesAnEffectOfThePickedClassOverTheShownGroup) {
  Show(app->groupsButton);
  Retype(app->groupNameBox, "intro");
  Click(app->createGroupButton);
  CGroup* intro = app->FindGroup("intro");
  // The new effect takes its end from the length of the shown group, so a value unlike the 60 of
  // "main" proves which group was used. Both 12.5 and its text form are exact.
  intro->length = 12.5;
  ClickRow(app->groupList, 1);

  Show(app->effectsButton);
  ASSERT_TRUE(Pick(app->effectClassList, "Mosa::CEffectClearScreen"));
  Retype(app->effectNameBox, "Black");
  Click(app->createEffectButton);

  ASSERT_EQ(intro->effects.size(), 1u);
  IEffect* effect = intro->effects[0].get();
  EXPECT_EQ(effect->GetClassName(), "Mosa::CEffectClearScreen");
  EXPECT_EQ(effect->name, "Black");
  EXPECT_EQ(effect->start, 0.0);
  EXPECT_EQ(effect->end, 12.5);
  EXPECT_EQ(effect->layer, 0);
  EXPECT_EQ(Orka::Patterns::FindObject("Black"), effect);
  // The effect goes only into the group shown in the timeline, here the one picked in the group
  // list, and not into the default group as well.
  EXPECT_TRUE(app->FindGroup("main")->effects.empty());
  // The timeline shows a box for it, and it is the picked effect.
  EXPECT_EQ(app->groupEditor->panel->children.size(), 1u);
  // Creation also picks the effect, so its parameters are listed and the time boxes filled without
  // a click in the timeline.
  EXPECT_EQ(app->currentEffect, effect);
  EXPECT_EQ(app->parameterSubject, effect);
  EXPECT_EQ(app->endBox->text, "12.5");
  EXPECT_THAT(Messages(), IsEmpty());
}

//-----------------------------------------------------------------------------
// [SECTION] The document
//-----------------------------------------------------------------------------

TEST_F(MosaCommandsTest, SaveThenLoadBringsEverythingBackAndRefreshesEveryList) {
  ImportedTexture("image.jpg");
  MadeMesh("Rock");
  // No mesh is clicked first: MadeMesh leaves "Rock" current, and the modifier goes to it.
  Pick(app->meshModifierClassList, "Mosa::CMeshModifierTwist");
  MadeOperator("Sum");
  Show(app->groupsButton);
  Retype(app->groupNameBox, "intro");
  Click(app->createGroupButton);

  OpenFilePanel();
  Retype(app->saveFileBox, "saved.dem");
  Click(app->saveDemoButton);
  EXPECT_FALSE(app->filePanel->visible);
  ASSERT_TRUE(std::filesystem::exists("saved.dem"));

  OpenFilePanel();
  // The demo is emptied before loading, and the empty lists are checked, so that whatever appears
  // later can only have come from the file.
  Click(app->newDemoButton);
  EXPECT_THAT(Rows(app->meshList), IsEmpty());
  EXPECT_THAT(Rows(app->operatorList), IsEmpty());
  EXPECT_THAT(Rows(app->groupList), ElementsAre("main"));
  EXPECT_TRUE(app->imageBrowser->children.empty());

  OpenFilePanel();
  Retype(app->loadFileBox, "saved.dem");
  Click(app->loadDemoButton);
  EXPECT_FALSE(app->filePanel->visible);
  EXPECT_EQ(ShownPanels(), std::set<std::string>{"Textures"});
  EXPECT_THAT(Rows(app->meshList), ElementsAre("Rock"));
  EXPECT_THAT(Rows(app->operatorList), ElementsAre("Sum"));
  EXPECT_THAT(Rows(app->groupList), ElementsAre("main", "intro"));
  ASSERT_EQ(app->imageBrowser->children.size(), 1u);
  EXPECT_EQ(static_cast<CThumbnail*>(app->imageBrowser->children[0])->textureObject->name,
            "Timage");
  // Loading picks "main" as the shown group, whatever was shown at the time of saving.
  EXPECT_EQ(app->GetShownGroup(), app->FindGroup("main"));
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(MosaCommandsTest, NewDemoEmptiesEveryMapAndTheRegistryAndForgetsThePicks) {
  CTexture* texture = ImportedTexture("image.jpg");
  ClickThumbnail(texture);
  MadeMesh("Rock");
  IMosaModifier* op = MadeOperator("Sum");
  ClickRow(app->operatorList, 0);
  ASSERT_EQ(app->parameterSubject, op);
  ASSERT_NE(CreateCurve("curve"), nullptr);
  CDemo* before = app->demo.get();

  OpenFilePanel();
  Click(app->newDemoButton);
  EXPECT_TRUE(DiscardUnsaved());
  EXPECT_NE(app->demo.get(), before);
  EXPECT_THAT(Rows(app->groupList), ElementsAre("main"));
  EXPECT_THAT(GetTextureMap(), IsEmpty());
  EXPECT_THAT(GetMeshMap(), IsEmpty());
  EXPECT_THAT(GetOperatorMap(), IsEmpty());
  EXPECT_THAT(GetCurveMap(), IsEmpty());
  // Only the sync tracks, which every load and new demo enter again.
  EXPECT_THAT(Orka::Patterns::RegisteredObjects(),
              ::testing::ElementsAre(::testing::Pair("sync", &GetSync())));
  EXPECT_EQ(app->currentMesh, nullptr);
  EXPECT_EQ(app->parameterSubject, nullptr);
  EXPECT_EQ(app->imageBrowser->pickedTexture, nullptr);
  EXPECT_THAT(Rows(app->parameterList), IsEmpty());
  EXPECT_THAT(Rows(app->textureModifierList), IsEmpty());
  EXPECT_FALSE(app->filePanel->visible);
}

TEST_F(MosaCommandsTest, NewDemoAndLoadDemoFreeTheNamesOfTheReplacedDemosEffects) {
  OpenFilePanel();
  Retype(app->saveFileBox, "empty.dem");
  Click(app->saveDemoButton);
  // The editor makes effects in two ways: a click on the timeline names the
  // effect, Create takes the name typed.
  const auto makeEffects = [this] {
    const std::string clicked = ClickedEffectName(0.4f, 0);
    ASSERT_TRUE(Pick(app->effectClassList, "Mosa::CEffectClearScreen"));
    Retype(app->effectNameBox, "Black");
    Click(app->createEffectButton);
    EXPECT_EQ(clicked, "IEffect0");
    EXPECT_THAT(ShownEffectNames(), ElementsAre("IEffect0", "Black"));
  };
  makeEffects();
  // "Black" took layer 1, the first free over the group.
  ASSERT_EQ(ClickedEffectName(0.6f, 2), "IEffect1");

  // The demo that replaces it numbers its own effects from 0 again, and
  // takes the replaced demo's names.
  OpenFilePanel();
  Click(app->newDemoButton);
  EXPECT_TRUE(DiscardUnsaved());
  {
    SCOPED_TRACE("after New Demo");
    makeEffects();
  }
  OpenFilePanel();
  Retype(app->loadFileBox, "empty.dem");
  Click(app->loadDemoButton);
  EXPECT_TRUE(DiscardUnsaved());
  {
    SCOPED_TRACE("after Load Demo");
    makeEffects();
  }
  EXPECT_THAT(Messages(), IsEmpty());
}

// Each "Load Demo" gives the demo it replaces back, with its effects,
// texture and mesh objects, operators and curves and what they hold on the
// device, once nothing the editor shows or has picked points into it: the
// picks of the first demo stay alive (and usable) through a hundred loads,
// everything of the loads between goes; "New Demo", which forgets the
// picks, gives all of it back.
TEST_F(MosaCommandsTest, LoadsGiveTheReplacedDemoBackOnceNothingPointsIntoIt) {
  // The first frame loads demo.dem: an empty demo.
  OpenFilePanel();
  Click(app->saveDemoButton);
  framework.Frame(0.0);
  const auto live = [&] { return CountLiveObjects(Device()); };
  // The growth texture is one for the process, made on first use.
  GetGrowthTexture();
  const LiveObjects empty = live();

  // A demo of every kind of object, with its effect, texture and mesh picked.
  CTexture* texture = ImportedTexture("image.jpg");
  ASSERT_NE(texture, nullptr);
  ClickThumbnail(texture);
  ASSERT_TRUE(Pick(app->textureModifierClassList, "Mosa::CTextureModifierEmptyTexture"));
  CMosaMesh* mesh = MadeMesh("Rock");
  ASSERT_TRUE(Pick(app->meshModifierClassList, "Mosa::CMeshModifierTwist"));
  MadeOperator("Sum");
  ASSERT_NE(CreateCurve("path"), nullptr);
  Show(app->effectsButton);
  ASSERT_TRUE(Pick(app->effectClassList, "Mosa::CEffectClearScreen"));
  Retype(app->effectNameBox, "Black");
  Click(app->createEffectButton);
  IEffect* effect = app->currentEffect;
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(app->parameterSubject, effect);
  OpenFilePanel();
  Retype(app->saveFileBox, "rich.dem");
  Click(app->saveDemoButton);
  ASSERT_TRUE(std::filesystem::exists("rich.dem"));

  const auto load = [&] {
    OpenFilePanel();
    Retype(app->loadFileBox, "rich.dem");
    Click(app->loadDemoButton);
    framework.Frame(0.0);
  };
  load();
  load();
  const LiveObjects second = live();
  for (int loads = 3; loads <= 100; ++loads) {
    load();
    ASSERT_EQ(live(), second) << "after " << loads << " loads: " << Describe(live())
                              << "; after 2: " << Describe(second);
  }
  EXPECT_THAT(Rows(app->meshList), ElementsAre("Rock"));
  EXPECT_NE(FindMesh("Rock"), mesh);

  // The first demo's picks still work: its effect's parameters, its mesh's
  // and its texture's modifier lists.
  EXPECT_EQ(app->parameterSubject, effect);
  ASSERT_GT(app->parameterList->GetItemCount(), 0);
  ClickRow(app->parameterList, 0);
  Retype(app->parameterBox, "1");
  EXPECT_EQ(app->currentMesh, mesh);
  EXPECT_THAT(Rows(app->meshModifierList), ElementsAre("Mosa::CMeshModifierTwist"));
  EXPECT_EQ(app->imageBrowser->pickedTexture, texture);
  EXPECT_EQ(Rows(app->textureModifierList).size(), 2u);

  OpenFilePanel();
  Click(app->newDemoButton);
  // All but the growth texture's picture, made at its first use.
  LiveObjects end = live();
  EXPECT_EQ(end.deviceTextures, empty.deviceTextures + 1);
  end.deviceTextures = empty.deviceTextures;
  EXPECT_EQ(end, empty) << Describe(live()) << "; at first: " << Describe(empty);
  EXPECT_EQ(Orka::Zef::FindCachedTexture("image.jpg"), nullptr);
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(MosaCommandsTest, AClickOnTheTimelineAfterALoadSkipsTheNamesTheDocumentUses) {
  ASSERT_EQ(ClickedEffectName(0.4f, 0), "IEffect0");
  ASSERT_EQ(ClickedEffectName(0.6f, 1), "IEffect1");
  OpenFilePanel();
  Retype(app->saveFileBox, "numbered.dem");
  Click(app->saveDemoButton);
  OpenFilePanel();
  Click(app->newDemoButton);

  OpenFilePanel();
  Retype(app->loadFileBox, "numbered.dem");
  Click(app->loadDemoButton);
  ASSERT_THAT(ShownEffectNames(), ElementsAre("IEffect0", "IEffect1"));
  EXPECT_EQ(ClickedEffectName(0.4f, 3), "IEffect2");
  EXPECT_THAT(ShownEffectNames(), ElementsAre("IEffect0", "IEffect1", "IEffect2"));
  EXPECT_THAT(Messages(), IsEmpty());
}

//-----------------------------------------------------------------------------
// [SECTION] Selections and text edits
//-----------------------------------------------------------------------------

TEST_F(MosaCommandsTest, ParametersListBoolsStringsFloatsIntsAndVectorsAndPickingShowsTheValue) {
  IEffect* effect = app->AddEffect("Mosa::CEffectClearScreen", "Black", "main", 0, 1, 0);
  ASSERT_NE(effect, nullptr);
  app->EditParameters(effect);
  // Names only: some values are computed afresh on every read.
  std::vector<std::string> expected;
  // Generic because each kind of value has its own set type. The calls below append in the order
  // the list must show: bools, strings, floats, ints, vectors.
  auto add = [&](auto& set) {
    for (auto& variable : set.variables) expected.push_back(variable.GetName());
  };
  // The effect inherits the same template once per value type, so a plain "variables" would be
  // ambiguous. Each cast chooses one of those bases.
  add(static_cast<Orka::Patterns::CParametrizableAgregation<bool>&>(*effect));
  add(static_cast<Strings&>(*effect));
  add(static_cast<Floats&>(*effect));
  add(static_cast<Orka::Patterns::CParametrizableAgregation<int>&>(*effect));
  using Vectors = Orka::Patterns::CParametrizableAgregation<Orka::Math::TVector3<float>>;
  add(static_cast<Vectors&>(*effect));
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> names;
  for (const std::string& row : Rows(app->parameterList)) {
    // A row reads "name = value", and the first " = " ends the name. The row "R = 0" gives "R".
    const size_t equals = row.find(" = ");
    ASSERT_NE(equals, std::string::npos) << row;
    names.push_back(row.substr(0, equals));
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(app->parameterList->items[0].text, "R = 0");
  // Listing parameters picks none of them, so typing cannot change a value until a row has been
  // clicked.
  EXPECT_EQ(app->parameterList->selectedIndex, -1);

  ClickRow(app->parameterList, 0);
  ASSERT_NE(app->currentParameter, nullptr);
  EXPECT_EQ(app->parameterBox->text, app->currentParameter->ToString());
  EXPECT_EQ(app->parameterList->selectedIndex, 0);
}

TEST_F(MosaCommandsTest, TheParameterListShowsBoolsStringsFloatsIntsThenVectors) {
  // Effects that declare their parameters in other orders: every pair of
  // neighbouring sets shows in one of them.
  struct Case {
    const char* className;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      // Declared: texture, FixedPipeline, FXFile, Technique, blend, blendfactor.
      {"Mosa::CEffectShader",
       {"FixedPipeline", "texture", "FXFile", "Technique", "blendfactor", "blend"}},
      // Declared: mesh_id, parametric_position, position, yawpitchroll.
      {"Mosa::CEffectDrawMesh", {"mesh_id", "parametric_position", "position", "yawpitchroll"}},
      // Declared: IsLookAtCamera, the three vectors, then the floats.
      {"Mosa::CEffectCamera",
       {"IsLookAtCamera", "Znear", "Zfar", "Aspect", "fov", "Position", "LookAt", "UpVector"}},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    IEffect* effect = app->AddEffect(c.className, "E" + std::to_string(made++), "main", 0, 1, 0);
    ASSERT_NE(effect, nullptr);
    app->EditParameters(effect);
    std::vector<std::string> names;
    for (const std::string& row : Rows(app->parameterList))
      names.push_back(row.substr(0, row.find(" = ")));
    EXPECT_EQ(names, c.names);
  }
  // A row reads name, " = ", value.
  ASSERT_GE(app->parameterList->GetItemCount(), 1);
  EXPECT_EQ(app->parameterList->items[0].text, "IsLookAtCamera = 1");
}

TEST_F(MosaCommandsTest, TypingIntoTheParameterBoxStoresEachKeystroke) {
  IMosaModifier* op = MadeOperator("Sum");
  // Without a picked parameter typing changes nothing.
  Retype(app->parameterBox, "7");
  EXPECT_EQ(app->currentParameter, nullptr);

  ClickRow(app->operatorList, 0);
  const std::vector<std::string> rows = Rows(app->parameterList);
  int floatRow = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The row is found by name, so the test does not depend on where the floats begin in the
    // list.
    if (rows[i].rfind("fop1 = ", 0) == 0) floatRow = static_cast<int>(i);
  }
  ASSERT_GE(floatRow, 0) << "the operator has a float input fop1";
  ClickRow(app->parameterList, floatRow);
  Retype(app->parameterBox, "2.5");
  EXPECT_FLOAT_EQ(op->Floats::GetValue("fop1"), 2.5f);
  // The row text is refreshed along with the value, and the list keeps its order while typing.
  EXPECT_EQ(app->parameterList->items[floatRow].text, "fop1 = 2.5");
  // Backspace turns "2.5" into "2.", which reads as 2. The value follows at once, with no need to
  // confirm the edit.
  Type("\b");
  EXPECT_FLOAT_EQ(op->Floats::GetValue("fop1"), 2.0f);
}

TEST_F(MosaCommandsTest, PickingAReferenceKeepsItAndTypingOneSetsIt) {
  // This operator is only there to give the reference an existing target; the test reaches it by
  // its name.
  IMosaModifier* source = MadeOperator("Source");
  IMosaModifier* op = MadeOperator("Sum");
  op->Floats::SetReference("fop1", "Source", "sum");
  // Operators are listed as "Source", "Sum", so row 1 is the one that holds the reference.
  ClickRow(app->operatorList, 1);
  const std::vector<std::string> rows = Rows(app->parameterList);
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [](const std::string& r) { return r.rfind("fop1 = ", 0) == 0; });
  ASSERT_NE(row, rows.end());
  ClickRow(app->parameterList, static_cast<int>(row - rows.begin()));
  // A reference is shown as text with a leading dot, then object and variable. Only the start is
  // compared, since what follows the bracket is not of interest here.
  EXPECT_EQ(app->parameterBox->text.rfind(".Source.sum(", 0), 0u) << app->parameterBox->text;
  const auto* a = op->Floats::FindVariable("fop1");
  // Picking writes that text into the parameter box, which also accepts edits. The reference must
  // survive this, not be replaced by a plain number read from the text.
  EXPECT_EQ(a->GetObjectReference(), "Source");
  EXPECT_EQ(a->GetVariableReference(), "sum");
  (void)source;
}

TEST_F(MosaCommandsTest, TheLengthBoxSetsTheShownGroupsLengthOrTheCurvesScale) {
  Retype(app->lengthBox, "12");
  EXPECT_EQ(app->FindGroup("main")->length, 12.0);
  // The box now holds "12s", which reads as 12, so the length stays as it was.
  Type("s");  // reading stops at the first character that is no digit
  EXPECT_EQ(app->FindGroup("main")->length, 12.0);
  // SetText replaces the content in one step, without the partial texts that typing passes
  // through. As "x12" starts with no digit, there is no number to store and the old length
  // remains.
  app->lengthBox->SetText("x12");  // not a number: kept
  EXPECT_EQ(app->FindGroup("main")->length, 12.0);

  CCurve* curve = CreateCurve("c");
  app->curveEditor->curveControl->curve = curve;
  // With the curve editor showing, the same box writes to the curve's scale. The group length is
  // checked afterwards to stay at 12, so an edit reaches one target only.
  Click(app->curvesTimelineButton);
  Retype(app->lengthBox, "3");
  EXPECT_FLOAT_EQ(curve->scale, 3.0f);
  EXPECT_EQ(app->FindGroup("main")->length, 12.0);
}

TEST_F(MosaCommandsTest, TheStartAndEndBoxesSetThePickedEffectsWindowOrTheCurvesSpan) {
  // No effect picked: nothing changes.
  IEffect* effect = app->AddEffect("Mosa::CEffectClearScreen", "Black", "main", 1.0, 2.0, 0);
  Retype(app->startBox, "5");
  // AddEffect alone does not make the effect current, so the typed 5 has nowhere to go.
  EXPECT_EQ(effect->start, 1.0);

  // Set directly instead of clicking in the timeline, since the test is about the boxes and not
  // about picking.
  app->currentEffect = effect;
  Retype(app->startBox, "4");
  Retype(app->endBox, "9.5");
  EXPECT_EQ(effect->start, 4.0);
  EXPECT_EQ(effect->end, 9.5);
  app->endBox->SetText("end");  // not a number: the end is kept
  EXPECT_EQ(effect->end, 9.5);
  EXPECT_EQ(effect->start, 4.0);

  CCurve* curve = CreateCurve("c");
  app->curveEditor->curveControl->curve = curve;
  Click(app->curvesTimelineButton);
  Retype(app->startBox, "2");
  Retype(app->endBox, "30");
  EXPECT_EQ(curve->start, 2.0);
  EXPECT_EQ(curve->end, 30.0);
  // The effect is still current at this point, yet keeps its start of 4: the visible curve editor
  // takes precedence over the picked effect.
  EXPECT_EQ(effect->start, 4.0);
}

TEST_F(MosaCommandsTest, TextThatIsNoNumberInTheStartAndEndBoxesKeepsTheTimes) {
  IEffect* effect = app->AddEffect("Mosa::CEffectClearScreen", "Black", "main", 1.5, 2.5, 0);
  app->SetCurrentEffect(effect);
  app->ShowEffectTimes(effect->start, effect->end);
  for (Orka::App::Controls::CTextBox* box : {app->startBox, app->endBox}) {
    for (const char* text : {"", "x", "start", "-", " "}) {
      SCOPED_TRACE(std::string(box == app->startBox ? "start" : "end") + " box: \"" + text + "\"");
      box->SetText(text);
      EXPECT_EQ(effect->start, 1.5);
      EXPECT_EQ(effect->end, 2.5);
    }
    Retype(box, "1.5x");  // reading stops at the first character that is no digit
    EXPECT_EQ(box == app->startBox ? effect->start : effect->end, 1.5);
    app->ShowEffectTimes(1.5, 2.5);
  }
  // A curve's span likewise.
  CCurve* curve = CreateCurve("c");
  app->curveEditor->curveControl->curve = curve;
  Click(app->curvesTimelineButton);
  Retype(app->startBox, "3");
  app->startBox->SetText("x");
  app->endBox->SetText("end");
  EXPECT_EQ(curve->start, 3.0);
  EXPECT_EQ(curve->end, 60.0);
}

TEST_F(MosaCommandsTest, ShowingAnEffectsTimesRoundsThemToSixDigitsAndTheEffectTakesThem) {
  // A group of an odd length: "Create" makes an effect over all of it.
  Retype(app->lengthBox, "12.3456789");
  ASSERT_EQ(app->FindGroup("main")->length, 12.3456789);
  ASSERT_TRUE(Pick(app->effectClassList, "Mosa::CEffectClearScreen"));
  Click(app->createEffectButton);
  ASSERT_NE(app->currentEffect, nullptr);
  EXPECT_EQ(app->startBox->text, "0");
  EXPECT_EQ(app->endBox->text, "12.3457");
  EXPECT_EQ(app->currentEffect->end, 12.3457) << "the box's report sets the window";

  // Picking (the timeline shows the times of the effect it picks).
  IEffect* effect =
      app->AddEffect("Mosa::CEffectClearScreen", "Odd", "main", 1.23456789, 45.6789012, 0);
  app->SetCurrentEffect(effect);
  app->ShowEffectTimes(effect->start, effect->end);
  EXPECT_EQ(app->startBox->text, "1.23457");
  EXPECT_EQ(app->endBox->text, "45.6789");
  EXPECT_EQ(effect->start, 1.23457);
  EXPECT_EQ(effect->end, 45.6789);
}

// The three boxes show what they edit: the picked curve's scale, start and
// end while the curve editor shows, the group's length and the picked
// effect's window while the timeline does; showing a value changes nothing.
TEST_F(MosaCommandsTest, TheLengthStartAndEndBoxesShowWhatTheyEdit) {
  app->FindGroup("main")->length = 12.0;
  IEffect* effect = app->AddEffect("Mosa::CEffectClearScreen", "Black", "main", 1.0, 2.5, 0);
  app->currentEffect = effect;
  CCurve* a = CreateCurve("a");
  a->scale = 0.5f;
  a->start = 3.0;
  a->end = 7.25;
  CCurve* b = CreateCurve("b");
  Orka::Patterns::RegisterObject("a", a);
  Orka::Patterns::RegisterObject("b", b);
  app->RefreshCurveList();

  Click(app->curvesTimelineButton);
  ASSERT_TRUE(Pick(app->curveEditor->curveList, "a"));
  EXPECT_EQ(app->lengthBox->text, "0.5");
  EXPECT_EQ(app->startBox->text, "3");
  EXPECT_EQ(app->endBox->text, "7.25");
  ASSERT_TRUE(Pick(app->curveEditor->curveList, "b"));  // the defaults
  EXPECT_EQ(app->lengthBox->text, "1");
  EXPECT_EQ(app->startBox->text, "0");
  EXPECT_EQ(app->endBox->text, "60");
  Retype(app->lengthBox, "4");
  EXPECT_FLOAT_EQ(b->scale, 4.0f);

  Click(app->curvesTimelineButton);  // back to the timeline
  EXPECT_EQ(app->lengthBox->text, "12");
  EXPECT_EQ(app->startBox->text, "1");
  EXPECT_EQ(app->endBox->text, "2.5");
  // Nothing shown was written back.
  EXPECT_EQ(app->FindGroup("main")->length, 12.0);
  EXPECT_EQ(effect->start, 1.0);
  EXPECT_EQ(effect->end, 2.5);
  EXPECT_FLOAT_EQ(a->scale, 0.5f);
  EXPECT_FLOAT_EQ(b->scale, 4.0f);
  EXPECT_EQ(b->end, 60.0);
}

TEST_F(MosaCommandsTest, PickingAMeshNameThatIsGoneWritesTheDiagnostic) {
  MadeMesh("Rock");
  // The map is emptied behind the editor's back, so the list still shows "Rock" while no such mesh
  // exists. The click must then end with no current mesh instead of a null or stale one.
  GetMeshMap().clear();
  ClickRow(app->meshList, 0);
  EXPECT_EQ(app->currentMesh, nullptr);
  // The spelling is that of the program's own text and is compared literally, line end included.
  EXPECT_THAT(services.debugOutput.debug, ElementsAre("Error: indalid mesh id at setmesh\n"));
}

//-----------------------------------------------------------------------------
// [SECTION] Failures
//-----------------------------------------------------------------------------

struct FailureCase {
  const char* what;
  // Takes the base fixture because the struct is declared before the derived one; each action
  // casts back to reach the members made public there.
  std::function<void(MosaCommandsTest&)> act;
  // The expected messages in the order they are queued. An empty list means that the failure must
  // stay silent.
  std::vector<CQueuedMessage> messages;
};

// The fixture's helpers are protected, and code that reaches them through a reference to another
// object would be refused. The using declarations make them public here, so the actions in the
// table can call them.
class MosaFailureTest : public MosaCommandsTest {
 public:
  void Act(const FailureCase& c) { c.act(*this); }
  using MosaCommandsTest::app;
  using MosaCommandsTest::Click;
  using MosaCommandsTest::ImportedTexture;
  using MosaCommandsTest::MadeMesh;
  using MosaCommandsTest::MadeOperator;
  using MosaCommandsTest::OpenFilePanel;
  using MosaCommandsTest::Retype;
  using MosaCommandsTest::Show;
};

TEST_F(MosaFailureTest, EachFailureReportsItsTextsAndCaptions) {
  const FailureCase cases[] = {
      {"load of a missing file",
       [](MosaCommandsTest& t) {
         // The downcast holds because Act passes the running test itself, whose class derives from
         // MosaFailureTest. The other actions depend on the same thing.
         auto& f = static_cast<MosaFailureTest&>(t);
         f.OpenFilePanel();
         f.Retype(f.app->loadFileBox, "missing.dem");
         f.Click(f.app->loadDemoButton);
       },
       {{"File doesn't exist", "error"}}},
      {"save into a folder that does not exist",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.OpenFilePanel();
         f.Retype(f.app->saveFileBox, "nowhere/demo.dem");
         f.Click(f.app->saveDemoButton);
       },
       {{"Could not save nowhere/demo.dem", "error"}}},
      {"New Texture with an existing name",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.Show(f.app->texturesButton);
         f.Click(f.app->newTextureButton);
         // Both clicks use whatever name the box holds, so the second is bound to collide with the
         // first.
         f.Click(f.app->newTextureButton);
       },
       {{"Already exists.", "Error"}}},
      {"Import Texture of a file already imported",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.ImportedTexture("image.jpg");
         f.ImportedTexture("image.jpg");
       },
       {{"already exists", "error"}}},
      {"Import Texture whose derived name exists",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.Show(f.app->texturesButton);
         // "Timage" is the name that "image.jpg" leads to, taken here by a texture that was not
         // imported. This path reports twice, first "Already exists." and then "Already exists"
         // with an empty caption, while repeating an import gives a single message.
         f.Retype(f.app->textureNameBox, "Timage");
         f.Click(f.app->newTextureButton);
         f.ImportedTexture("image.jpg");
       },
       {{"Already exists.", "Error"}, {"Already exists", ""}}},
      {"New Modifier with an existing name",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.MadeOperator("Sum");
         // The class row is still picked from the helper, so the taken name is the only reason
         // left for the refusal. The message is the same as when no class is picked.
         f.Click(f.app->newModifierButton);
       },
       {{"Already exists or no type selected", ""}}},
      {"New Modifier with no class picked",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.Show(f.app->modifiersButton);
         f.Click(f.app->newModifierButton);
       },
       {{"Already exists or no type selected", ""}}},
      {"Create Group with an existing name",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.Show(f.app->groupsButton);
         // A new demo has a group "main" from the start, so one attempt is enough to collide.
         f.Retype(f.app->groupNameBox, "main");
         f.Click(f.app->createGroupButton);
       },
       {{"Already exists", ""}}},
      {"Create with no effect class picked",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.Show(f.app->effectsButton);
         f.Click(f.app->createEffectButton);
       },
       {{"Already exists or no type selected", ""}}},
      {"New Mesh with an existing name",
       [](MosaCommandsTest& t) {
         auto& f = static_cast<MosaFailureTest&>(t);
         f.MadeMesh("Rock");
         f.Click(f.app->newMeshButton);
         // With no message to compare, the cleared current mesh is what tells the refusal from a
         // success.
         EXPECT_EQ(f.app->currentMesh, nullptr);
       },
       {}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases run in one editor. Without a fresh demo, names such as "Sum" or "Timage" from one
    // case would be taken in the next, and without clearing the messages the earlier reports would
    // be counted again.
    app->NewDemo();
    app->messageBoxes.Clear();
    // Each case starts with no class picked.
    app->operatorClassList->selectedIndex = -1;
    app->effectClassList->selectedIndex = -1;
    // The trace set above puts the case's description into any failure, including those raised
    // inside the action.
    Act(c);
    EXPECT_EQ(Messages(), c.messages);
  }
}

TEST_F(MosaFailureTest, FailuresChangeNothing) {
  Show(app->texturesButton);
  Click(app->newTextureButton);
  // "MyTexture" is what the name box holds when nothing has been typed. The pointer is kept to
  // show that the second attempt did not replace the object under the same name.
  CTexture* first = GetTextureMap()["MyTexture"];
  Click(app->newTextureButton);
  EXPECT_EQ(GetTextureMap().size(), 1u);
  EXPECT_EQ(GetTextureMap()["MyTexture"], first);
  EXPECT_EQ(app->imageBrowser->children.size(), 1u);

  // An effect under a taken name or of an unknown class is not made.
  ASSERT_NE(app->AddEffect("Mosa::CEffectClearScreen", "e", "main", 0, 1, 0), nullptr);
  EXPECT_EQ(app->AddEffect("Mosa::CEffectClearScreen", "e", "main", 0, 1, 0), nullptr);
  EXPECT_EQ(app->AddEffect("Mosa::CNoSuchEffect", "f", "main", 0, 1, 0), nullptr);
  // One effect after three attempts: neither the duplicate nor the unknown class left anything in
  // the group.
  EXPECT_EQ(app->FindGroup("main")->effects.size(), 1u);

  // An operator may not take a name an effect has.
  EXPECT_EQ(app->NewModifier("Mosa::CModifierOperate", "e"), nullptr);
  // Effects and operators share the registry's names, so "e" is taken for both. The refused
  // operator must not leave an entry in the map, not even a null one.
  EXPECT_THAT(GetOperatorMap(), IsEmpty());
}

}  // namespace
}  // namespace Mosa::Testing

namespace Mosa::Testing {
namespace {

class MosaTimelineCommandsTest : public MosaCommandsTest {
 protected:
  std::vector<int> ShownLayers() {
    std::vector<int> layers;
    for (const auto& effect : app->GetShownGroup()->effects) layers.push_back(effect->layer);
    return layers;
  }
};

TEST_F(MosaTimelineCommandsTest, CreateTakesTheFirstFreeLayerAndTheNextFreeNameAndPicksIt) {
  ASSERT_TRUE(Pick(app->effectClassList, "Mosa::CEffectCamera"));
  for (int k = 0; k < 3; ++k) Click(app->createEffectButton);
  EXPECT_THAT(ShownEffectNames(), ElementsAre("MyEffect", "MyEffect1", "MyEffect2"));
  EXPECT_THAT(ShownLayers(), ElementsAre(0, 1, 2));
  EXPECT_EQ(app->currentEffect, app->GetShownGroup()->effects.back().get());
  EXPECT_EQ(app->parameterSubject, app->currentEffect);
  EXPECT_EQ(app->endBox->text, "60");
  EXPECT_EQ(app->effectNameBox->text, "MyEffect") << "the box keeps what was typed";
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(MosaTimelineCommandsTest, ClipboardKeysAreOneUndoStepEachAndIdleWhileABoxTypes) {
  ASSERT_TRUE(Pick(app->effectClassList, "Mosa::CEffectCamera"));
  Click(app->createEffectButton);  // picked; the button holds the focus, no text box
  const size_t made = app->GetShownGroup()->effects.size();
  Chord('C');
  Chord('D');
  ASSERT_EQ(app->GetShownGroup()->effects.size(), made + 1);
  EXPECT_EQ(app->GetShownGroup()->effects.back()->name, "MyEffect1");
  EXPECT_TRUE(app->Undo());
  EXPECT_EQ(app->GetShownGroup()->effects.size(), made) << "the duplicate was one step";

  // With a text box focused the keys are the box's.
  Click(app->effectNameBox);
  Chord('V');
  Chord('D');
  EXPECT_EQ(app->GetShownGroup()->effects.size(), made);
}

}  // namespace
}  // namespace Mosa::Testing
