// The editor shell: building the controls, the panels, the commands of
// buttons, lists, boxes and keys, the object operations and the list
// refreshes. Playing is the playback session's, the undo history the edit
// recorder's; the frame here hands over to the session and draws the
// controls over what it rendered.
//
// [SECTION] Construction
// [SECTION] Building the controls
// [SECTION] Panels
// [SECTION] Commands
// [SECTION] Selections, text edits and keys
// [SECTION] Undo and redo
// [SECTION] The document
// [SECTION] Textures, meshes, operators, groups and effects
// [SECTION] Modifier stacks
// [SECTION] Parameters
// [SECTION] List refreshes
// [SECTION] The frame and drawing
#include "editor/mosa.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <type_traits>
#include <utility>

#include "app/input_routing.h"
#include "controls/button.h"
#include "controls/control_drawing.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "demo/curve.h"
#include "demo/demo_document.h"
#include "demo/document_objects.h"
#include "demo/mosa_modifier.h"
#include "demo/sync.h"
#include "demo/sync_client.h"
#include "demo/music_transport.h"
#include "editor/curve_control.h"
#include "editor/curve_editor.h"
#include "editor/demo_package.h"
#include "editor/effect_control.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"
#include "editor/image_browser.h"
#include "editor/my_thumbnail.h"
#include "editor/parameter_rows.h"
#include "editor/object_referrers.h"
#include "editor/scene_import.h"
#include "editor/subject_place.h"
#include "editor/sync_panel.h"
#include "editor/thumbnail.h"
#include "editor/timeline_layout.h"
#include "editor/unsaved_prompt.h"
#include "editor/web_export.h"
#include "generators/mesh_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"
#include "generators/texture_modifier_file.h"
#include "patterns/builder.h"
#include "patterns/object_registry.h"
#include "platform/framework.h"
#include "platform/memory.h"
#include "platform/services.h"

namespace Mosa {

namespace Platform = Orka::Platform;
namespace Patterns = Orka::Patterns;
using Orka::App::CControl;
using Orka::App::Controls::CButton;
using Orka::App::Controls::CList;
using Orka::App::Controls::CTextBox;
using Orka::Zef::CRect;

namespace {

// The rows of the File panel: row k spans kFileRows[k] to kFileRows[k + 1].
constexpr float kFileRows[] = {0.03166667f, 0.06166667f, 0.09166667f, 0.12166667f,
                               0.15166667f, 0.18166667f, 0.21166667f, 0.24166667f};

// row runs from 0 to 6, because the table needs one more edge than there are rows. Row 2 spans
// 0.0917 to 0.1217.
CRect FileRow(float left, float right, int row) {
  return CRect{left, right, kFileRows[row], kFileRows[row + 1]};
}

// Tells Build to register no handler, for controls whose reports this object does not need.
constexpr int kNoId = -1;

// How long a deletion that left references without a target is told
// before the errors of those references take the status line.
constexpr uint32_t kDeletionHoldMs = 4000;

// Hides and shows the panels.
constexpr int kPanelsKey = Orka::Platform::VK::kF1 + 1;  // F2

// "19 KB" for a file of about 19 kibibytes, "640 bytes" below one.
std::string SizeText(uintmax_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  return std::to_string((bytes + 512) / 1024) + " KB";
}

CTextBox* MakeTextBox(const CRect& rect, const char* text) {
  auto* box = new CTextBox(rect);
  box->SetText(text);  // before any handler is registered: nobody is told
  return box;
}

// A list showing the registered names of I's builders, in registry order.
template <class I>
CList* MakeClassList(const CRect& rect) {
  // The rows carry no data: a row's text is the class name, which is later handed to CreateByName
  // or to the demo to make an object.
  auto* list = new CList(rect);
  for (const std::string& name : Patterns::IBuilder<I>::RegisteredNames())
    list->AddItem(name, nullptr);
  return list;
}

constexpr const char* kAlreadyExists = "Already exists";
constexpr const char* kExistsOrNoType = "Already exists or no type selected";
constexpr const char* kParameterBoxPrompt = "Edit Parameters Here";

void ShowMessage(const std::string& text, const std::string& caption) {
  // While the editor runs this reaches its own queue and returns at once; the caller goes on
  // before the user has read the message.
  Platform::GetMessageBoxes().Show(text, caption);
}

// Whether the map holds object under its own name.
template <class Object>
bool InMap(const std::map<std::string, Object*>& map, const Object* object,
           const std::string& name) {
  // The pointers are compared, not just the names: an object that was taken out of the map, or
  // whose name now belongs to another object, does not count. A null object gives false.
  const auto found = map.find(name);
  return object && found != map.end() && found->second == object;
}

// The variables of one parameter set as rows of the parameter list.
template <class T>
void AddParameterRows(CList& list, Patterns::CParametrizableAgregation<T>& set) {
  for (Patterns::CVariableDescription<T>& variable : set.variables) {
    Patterns::IVariableDescription* description = &variable;
    list.AddItem(ParameterRowText(variable), description);
  }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Construction
//-----------------------------------------------------------------------------

CMosa::CMosa(bool editing)
    : demo(std::make_unique<CDemo>()),
      session_(editing ? CPlaybackSession::Mode::kEditor : CPlaybackSession::Mode::kPlayer, *this,
               demoTime),
      // The undo history keeps the sync tracks' keys with the document.
      recorder_([this] { return CSyncPanel::StateOf(DemoDocumentBytes(*demo), GetSync()); },
                [this](const std::string& state) {
                  std::string_view keys;
                  RestoreState(std::string(CSyncPanel::DocumentOf(state, &keys)));
                  RestoreSyncKeys(keys);
                  ReleaseUnused(false);
                }) {
  SetDemoPlayer(this);
  if (!editing) return;
  ownMessageBoxes_ = std::make_unique<CScopedMessageBoxes>(messageBoxes);
  previousDebugOutput_ = &Platform::GetDebugOutput();
  statusErrors_ = std::make_unique<CStatusErrors>(*previousDebugOutput_, statusLine);
  Platform::SetDebugOutput(statusErrors_.get());
  previousTitle_ = &Platform::GetWindowTitle();
  dirtyTitle_ = std::make_unique<CDirtyTitle>(*previousTitle_, [this] { return IsDirty(); });
  Platform::SetWindowTitle(dirtyTitle_.get());
  effectFileCopy_ = std::make_unique<CScopedEffectFileCopy>(statusLine);
  recorder_.onStep = [this](const std::vector<std::string>& changes) { SayDeletions(changes); };
}

CMosa::~CMosa() {
  // Controls report to this object: none may outlive it.
  if (unsavedPrompt) unsavedPrompt->Release();
  if (messageBox) messageBox->Release();
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) (*it)->Release();
  roots_.clear();
  ownMessageBoxes_.reset();
  effectFileCopy_.reset();
  // The services go back to what they were, unless someone replaced them
  // meanwhile.
  if (dirtyTitle_ && &Platform::GetWindowTitle() == dirtyTitle_.get())
    Platform::SetWindowTitle(previousTitle_);
  if (statusErrors_ && &Platform::GetDebugOutput() == statusErrors_.get())
    Platform::SetDebugOutput(previousDebugOutput_);
  for (const CQueuedMessage& message : messageBoxes.Pending())
    Platform::DebugString(message.caption + ": " + message.text + "\n");
  if (GetDemoPlayer() == this) SetDemoPlayer(nullptr);
}

CControl* CMosa::GetModalControl() {
  CControl* modal = messageBox && messageBox->Update() ? messageBox : nullptr;
  if (!modal && unsavedPrompt && unsavedPrompt->IsAsking()) modal = unsavedPrompt;
  return modal;
}

//-----------------------------------------------------------------------------
// [SECTION] Building the controls
//-----------------------------------------------------------------------------

template <class Control>
Control* CMosa::Build(Control* control, int id, bool root) {
  // Roots are drawn by DrawControls and released by the destructor. A control built with root
  // false must be given to a parent, which then owns and draws it.
  if (id != kNoId) control->AddHandler(this, id);
  if (root) roots_.push_back(control);
  return control;
}

void CMosa::OnCreateDevice() {
  if (controlsBuilt_) return;
  controlsBuilt_ = true;
  using P = Panel;
  auto member = [&](P panel, CControl* control) {
    panels_[static_cast<int>(panel)].push_back(control);
  };

  curveEditor = Build(new CCurveEditor(CRect{0.3f, 1.0f, 0.725f, 1.0f}), kNoId);
  curveEditor->SetVisible(false);
  curveEditor->onShownCurveChanged = [this] { ShowBoxValues(); };

  thumbnailBuilder_ = std::make_unique<Patterns::CBuilder<CThumbnail, CMyThumbnail>>();
  imageBrowser = Build(
      new CImageBrowser(CRect{0.0f, 0.28f, 0.05f, 0.25f}, thumbnailBuilder_.get(), this), kNoId);
  newTextureButton =
      Build(new CButton(CRect{0.0f, 0.1f, 0.25f, 0.275f}, "New Texture"), kIdNewTexture);
  textureNameBox = Build(MakeTextBox(CRect{0.1f, 0.2f, 0.25f, 0.275f}, "MyTexture"), kNoId);
  textureModifierList = Build(new CList(CRect{0.0f, 0.15f, 0.275f, 0.45f}), kIdTextureModifiers);
  textureModifierClassList =
      Build(MakeClassList<ITextureModifier>(CRect{0.15f, 0.3f, 0.275f, 0.45f}),
            kIdTextureModifierClasses);
  textureUpButton =
      Build(new CButton(CRect{0.0f, 0.1f, 0.45f, 0.475f}, "Up"), kIdTextureModifierUp);
  textureDownButton =
      Build(new CButton(CRect{0.1f, 0.2f, 0.45f, 0.475f}, "Down"), kIdTextureModifierDown);
  textureDeleteButton =
      Build(new CButton(CRect{0.2f, 0.3f, 0.45f, 0.475f}, "Delete"), kIdDeleteTextureModifier);
  for (CControl* control :
       std::initializer_list<CControl*>{imageBrowser, newTextureButton, textureNameBox,
                                        textureModifierList, textureModifierClassList,
                                        textureUpButton, textureDownButton, textureDeleteButton})
    member(P::kTextures, control);

  scrollUpButton = Build(new CButton(CRect{0.28f, 0.3f, 0.05f, 0.07f}, "U"), kIdScrollUp);
  scrollDownButton = Build(new CButton(CRect{0.28f, 0.3f, 0.23f, 0.25f}, "D"), kIdScrollDown);

  meshList = Build(new CList(CRect{0.0f, 0.3f, 0.05f, 0.25f}), kIdMeshes);
  newMeshButton = Build(new CButton(CRect{0.0f, 0.1f, 0.25f, 0.275f}, "New Mesh"), kIdNewMesh);
  meshNameBox = Build(MakeTextBox(CRect{0.1f, 0.2f, 0.25f, 0.275f}, "MyMesh"), kNoId);
  meshModifierList = Build(new CList(CRect{0.0f, 0.15f, 0.275f, 0.45f}), kIdMeshModifiers);
  meshModifierClassList = Build(MakeClassList<IMeshModifier>(CRect{0.15f, 0.3f, 0.275f, 0.45f}),
                                kIdMeshModifierClasses);
  meshUpButton = Build(new CButton(CRect{0.0f, 0.1f, 0.45f, 0.475f}, "Up"), kIdMeshModifierUp);
  meshDownButton =
      Build(new CButton(CRect{0.1f, 0.2f, 0.45f, 0.475f}, "Down"), kIdMeshModifierDown);
  meshDeleteButton =
      Build(new CButton(CRect{0.2f, 0.3f, 0.45f, 0.475f}, "Delete"), kIdDeleteMeshModifier);
  for (CControl* control : std::initializer_list<CControl*>{
           meshList, newMeshButton, meshNameBox, meshModifierList, meshModifierClassList,
           meshUpButton, meshDownButton, meshDeleteButton})
    member(P::kMeshes, control);

  operatorClassList =
      Build(MakeClassList<IMosaModifier>(CRect{0.0f, 0.3f, 0.05f, 0.25f}), kIdOperatorClasses);
  newModifierButton =
      Build(new CButton(CRect{0.0f, 0.1f, 0.25f, 0.275f}, "New Modifier"), kIdNewModifier);
  modifierNameBox = Build(MakeTextBox(CRect{0.1f, 0.2f, 0.25f, 0.275f}, "MyModifier"), kNoId);
  operatorList = Build(new CList(CRect{0.0f, 0.3f, 0.275f, 0.5f}), kIdOperators);
  deleteOperatorButton =
      Build(new CButton(CRect{0.2f, 0.3f, 0.25f, 0.275f}, "Delete"), kIdDeleteOperator);
  for (CControl* control : std::initializer_list<CControl*>{
           operatorClassList, newModifierButton, modifierNameBox, operatorList,
           deleteOperatorButton})
    member(P::kModifiers, control);

  effectClassList =
      Build(MakeClassList<IEffect>(CRect{0.0f, 0.3f, 0.05f, 0.45f}), kIdEffectClasses);
  createEffectButton =
      Build(new CButton(CRect{0.0f, 0.1f, 0.45f, 0.475f}, "Create"), kIdCreateEffect);
  effectNameBox = Build(MakeTextBox(CRect{0.1f, 0.2f, 0.45f, 0.475f}, "MyEffect"), kNoId);
  for (CControl* control :
       std::initializer_list<CControl*>{effectClassList, createEffectButton, effectNameBox})
    member(P::kEffects, control);

  lengthBox = Build(MakeTextBox(CRect{0.3f, 0.425f, 0.7f, 0.725f}, "60"), kIdLength);
  playButton = Build(new CButton(CRect{0.425f, 0.55f, 0.7f, 0.725f}, "Play"), kIdPlay);
  curvesTimelineButton =
      Build(new CButton(CRect{0.588f, 0.713f, 0.7f, 0.725f}, "Curves/Timeline"), kIdCurvesTimeline);
  startBox = Build(MakeTextBox(CRect{0.75f, 0.875f, 0.7f, 0.725f}, "0"), kIdStart);
  endBox = Build(MakeTextBox(CRect{0.875f, 1.0f, 0.7f, 0.725f}, "0"), kIdEnd);

  groupList = Build(new CList(CRect{0.0f, 0.3f, 0.05f, 0.45f}), kIdGroups);
  createGroupButton =
      Build(new CButton(CRect{0.0f, 0.1f, 0.45f, 0.475f}, "Create Group"), kIdCreateGroup);
  groupNameBox = Build(MakeTextBox(CRect{0.1f, 0.2f, 0.45f, 0.475f}, "MyGroup"), kIdGroupName);
  for (CControl* control :
       std::initializer_list<CControl*>{groupList, createGroupButton, groupNameBox})
    member(P::kGroups, control);
  for (CControl* control : PanelMembers(P::kGroups)) control->SetVisible(false);

  groupEditor = Build(new CGroupEditor(CRect{0.3f, 1.0f, 0.725f, 1.0f}, this), kIdGroupEditor);
  groupEditor->costs = &session_.GetCostStrip();
  groupEditor->panel->ShowGroup(FindGroup("main"));
  RefreshGroupList();

  parameterList = Build(new CList(CRect{0.0f, 0.3f, 0.5f, 0.93f}), kIdParameters);
  parameterBox =
      Build(MakeTextBox(CRect{0.0f, 0.3f, 0.93f, 0.96f}, kParameterBoxPrompt), kIdParameterText);
  parameterTools_.Attach(parameterList, parameterBox);

  fileButton = Build(new CButton(CRect{0.0f, 0.1f, 0.0f, 0.025f}, "File"), kIdFileTab);
  meshesButton = Build(new CButton(CRect{0.1f, 0.2f, 0.0f, 0.025f}, "Meshes"), kIdMeshesTab);
  texturesButton = Build(new CButton(CRect{0.0f, 0.1f, 0.025f, 0.05f}, "Textures"), kIdTexturesTab);
  groupsButton = Build(new CButton(CRect{0.1f, 0.2f, 0.025f, 0.05f}, "Groups"), kIdGroupsTab);
  effectsButton = Build(new CButton(CRect{0.2f, 0.3f, 0.025f, 0.05f}, "Effects"), kIdEffectsTab);
  modifiersButton =
      Build(new CButton(CRect{0.2f, 0.3f, 0.0f, 0.025f}, "Modifiers"), kIdModifiersTab);

  syncButton = Build(new CButton(CRect{0.3f, 0.4f, 0.0f, 0.025f}, "Sync"), kIdSyncTab);
  syncPanel = std::make_unique<CSyncPanel>(GetSync());
  for (CControl* control : syncPanel->Build()) {
    roots_.push_back(control);
    member(P::kSync, control);
  }

  filePanel = Build(new CControl(CRect{0.0f, 0.25f, 0.025f, 0.2516667f}), kIdFilePanel);
  constexpr bool kChild = false;
  newDemoButton = Build(new CButton(FileRow(0.005f, 0.12f, 0), "New Demo"), kIdNewDemo, kChild);
  buildDemoButton =
      Build(new CButton(FileRow(0.005f, 0.12f, 1), "Build Demo"), kIdBuildDemo, kChild);
  loadDemoButton = Build(new CButton(FileRow(0.005f, 0.12f, 2), "Load Demo"), kIdLoadDemo, kChild);
  loadFileBox = Build(MakeTextBox(FileRow(0.12f, 0.245f, 2), "demo.dem"), kIdLoadDemo, kChild);
  saveDemoButton = Build(new CButton(FileRow(0.005f, 0.12f, 3), "Save Demo"), kIdSaveDemo, kChild);
  saveFileBox = Build(MakeTextBox(FileRow(0.12f, 0.245f, 3), "demo.dem"), kIdLoadDemo, kChild);
  importSceneButton =
      Build(new CButton(FileRow(0.005f, 0.12f, 4), "Import Scene"), kIdImportScene, kChild);
  sceneFileBox = Build(MakeTextBox(FileRow(0.12f, 0.245f, 4), "scene.ksc"), kIdLoadDemo, kChild);
  importTextureButton =
      Build(new CButton(FileRow(0.005f, 0.12f, 5), "Import Texture"), kIdImportTexture, kChild);
  imageFileBox = Build(MakeTextBox(FileRow(0.12f, 0.245f, 5), "image.jpg"), kIdLoadDemo, kChild);
  exitButton = Build(new CButton(FileRow(0.005f, 0.12f, 6), "Exit"), kIdExit, kChild);
  exportWebButton =
      Build(new CButton(FileRow(0.125f, 0.24f, 1), "Export Web"), kIdExportWeb, kChild);
  for (CControl* child : std::initializer_list<CControl*>{
           newDemoButton, saveDemoButton, loadDemoButton, exitButton, buildDemoButton,
           importSceneButton, importTextureButton, imageFileBox, sceneFileBox, loadFileBox,
           saveFileBox, exportWebButton})
    filePanel->AddChild(child);
  filePanel->SetVisible(false);

  HideAllPanels();
  ShowPanel(P::kEffects);

  // Last, so that they are the newest controls: the editor's message box
  // and its unsaved-edits question.
  messageBox = new CMessageBox(CMessageBox::kRect, &messageBoxes);
  unsavedPrompt = new CUnsavedPrompt();
}

//-----------------------------------------------------------------------------
// [SECTION] Panels
//-----------------------------------------------------------------------------

const std::vector<CControl*>& CMosa::PanelMembers(Panel panel) const {
  return panels_[static_cast<int>(panel)];
}

void CMosa::ShowPanel(Panel panel) {
  // Hides nothing itself; to switch panels, call HideAllPanels first.
  for (CControl* control : PanelMembers(panel)) control->SetVisible(true);
}

void CMosa::HideAllPanels() {
  for (const auto& members : panels_) {
    for (CControl* control : members) control->SetVisible(false);
  }
}

// Opening the File panel hid the others, so closing it brings the Textures panel back.
void CMosa::CloseFilePanel() {
  if (filePanel) filePanel->SetVisible(false);
  ShowPanel(Panel::kTextures);
}

void CMosa::TogglePanels() {
  if (!controlsBuilt_) return;
  if (PanelsHidden()) {
    for (CControl* control : hiddenPanels_) control->SetVisible(true);
    hiddenPanels_.clear();
    return;
  }
  // Everything left of the preview; the timeline row and the timeline (or
  // curve editor) stay.
  const std::initializer_list<const CControl*> staying = {
      groupEditor, curveEditor, lengthBox, playButton, curvesTimelineButton, startBox, endBox};
  for (CControl* root : roots_) {
    if (!root->visible || std::find(staying.begin(), staying.end(), root) != staying.end())
      continue;
    root->SetVisible(false);
    hiddenPanels_.push_back(root);
  }
  // A hidden box must not go on taking the keys.
  const CControl* focused = Orka::App::GetFocusedControl();
  for (const CControl* hidden = focused; hidden; hidden = hidden->parent) {
    if (!hidden->visible) {
      Orka::App::MoveFocus(nullptr);
      break;
    }
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Commands
//-----------------------------------------------------------------------------

void CMosa::OnControlLeftDown(int id, float x, float y) {
  if (!controlsBuilt_) return;
  switch (id) {
    case kIdCurvesTimeline: SwapCurvesAndTimeline(); break;
    case kIdModifiersTab: HideAllPanels(); ShowPanel(Panel::kModifiers); break;
    case kIdTexturesTab: HideAllPanels(); ShowPanel(Panel::kTextures); break;
    case kIdEffectsTab: HideAllPanels(); ShowPanel(Panel::kEffects); break;
    case kIdMeshesTab: HideAllPanels(); ShowPanel(Panel::kMeshes); break;
    case kIdGroupsTab: HideAllPanels(); ShowPanel(Panel::kGroups); break;
    case kIdSyncTab: HideAllPanels(); ShowPanel(Panel::kSync); break;
    case kIdFileTab:
      filePanel->SetVisible(!filePanel->visible);
      HideAllPanels();
      break;
    case kIdFilePanel:
      if (!filePanel->ChildAt(x, y)) CloseFilePanel();
      break;
    case kIdNewDemo:
      CloseFilePanel();
      ProceedUnlessUnsaved("New Demo", [this] {
        NewDemo();
        Say("New demo");
      });
      break;
    case kIdBuildDemo:
      if (BuildDemo(DemoPackageSettings::FromEnvironment()))
        Say(std::string("Built ") + kArchiveFolder + "/" + kArchiveName);
      else
        Say("Demo build failed (" + Platform::GetWindowTitle().Get() + ")",
            CStatusLine::Kind::kError);
      CloseFilePanel();
      break;
    case kIdExportWeb:
      Platform::GetMessageBoxes().Show(CWebExport::ExportWorkingFolder(IsDirty()), "Export Web");
      CloseFilePanel();
      break;
    case kIdLoadDemo:
      ShowPanel(Panel::kTextures);
      filePanel->SetVisible(false);
      ProceedUnlessUnsaved("Load Demo", [this] {
        const std::string fileName = loadFileBox->text;
        LoadDemo(fileName);
        Say("Loaded " + fileName);
      });
      break;
    case kIdSaveDemo:
      SaveDemo(saveFileBox->text);
      CloseFilePanel();
      break;
    case kIdImportScene: {
      const std::string fileName = sceneFileBox->text;
      const SceneImportNames names(fileName);
      const bool existed = FindGroup(names.group) != nullptr;
      ImportScene(*this, fileName);
      if (const CGroup* group = FindGroup(names.group); group && !existed)
        Say("Imported " + fileName + " as group " + group->name + " (" +
            std::to_string(group->effects.size()) + " effects)");
      else if (existed)
        Say("Not imported: group " + names.group + " exists already", CStatusLine::Kind::kError);
      else
        Say("Could not import " + fileName, CStatusLine::Kind::kError);
      CloseFilePanel();
      break;
    }
    case kIdImportTexture:
      ImportTexture(imageFileBox->text);
      CloseFilePanel();
      break;
    case kIdExit:
      ProceedUnlessUnsaved("Exit", [] { Platform::GetProcessExit().Exit(0); });
      break;
    case kIdCreateEffect: CreateEffectFromPanel(); break;
    case kIdNewModifier:
      if (!NewModifier(operatorClassList->GetSelected().text, modifierNameBox->text))
        ShowMessage(kExistsOrNoType, "");
      else
        RefreshOperatorList();
      break;
    case kIdDeleteOperator: DeleteOperator(); break;
    case kIdPlay: TogglePreview(); break;
    case kIdCreateGroup: CreateGroup(groupNameBox->text); break;
    case kIdNewMesh: NewMesh(meshNameBox->text); break;
    case kIdMeshModifierUp:
    case kIdMeshModifierDown:
      if (currentMesh && InMap(GetMeshMap(), currentMesh, currentMesh->name))
        MoveModifier(currentMesh->modifiers, meshModifierList, id == kIdMeshModifierUp ? -1 : 1);
      break;
    case kIdDeleteMeshModifier:
      if (currentMesh && InMap(GetMeshMap(), currentMesh, currentMesh->name))
        RemoveModifier(currentMesh->modifiers, meshModifierList);
      else
        RefreshMeshModifierList();
      break;
    case kIdScrollUp: imageBrowser->ScrollUp(); break;
    case kIdScrollDown: imageBrowser->ScrollDown(); break;
    case kIdNewTexture: NewTexture(textureNameBox->text); break;
    case kIdTextureModifierUp:
    case kIdTextureModifierDown:
      if (CTexture* texture = PickedTexture())
        MoveModifier(texture->modifiers, textureModifierList,
                     id == kIdTextureModifierUp ? -1 : 1);
      break;
    case kIdDeleteTextureModifier:
      if (CTexture* texture = PickedTexture())
        RemoveModifier(texture->modifiers, textureModifierList);
      break;
    default: break;
  }
}

void CMosa::SwapCurvesAndTimeline() {
  curveEditor->SetVisible(!curveEditor->visible);
  groupEditor->SetVisible(!groupEditor->visible);
  parameterTools_.ClosePicker();
  ShowBoxValues();
}

void CMosa::ShowBoxValues() {
  // The length, start and end boxes edit the shown curve's scale, start and
  // end while the curve editor shows, and the group's length and the picked
  // effect's times otherwise; they show what they edit. Showing is no edit.
  echoing_ = true;
  if (curveEditor->visible) {
    if (const CCurve* curve = curveEditor->curveControl->curve) {
      lengthBox->SetText(EffectTimeText(curve->scale));
      startBox->SetText(EffectTimeText(curve->start));
      endBox->SetText(EffectTimeText(curve->end));
    }
  } else {
    if (const CGroup* group = GetShownGroup()) lengthBox->SetText(EffectTimeText(group->length));
    if (currentEffect) {
      startBox->SetText(EffectTimeText(currentEffect->start));
      endBox->SetText(EffectTimeText(currentEffect->end));
    }
  }
  echoing_ = false;
}

void CMosa::TogglePreview() {
  if (playButton->text == "Play") {
    groupEditor->Play();
    playButton->text = "Pause";
  } else {
    groupEditor->Pause();
    playButton->text = "Play";
  }
  // The music stops or plays on at once, not a frame later.
  GetMusicTransport().Hold(!groupEditor->IsPlaying());
}

//-----------------------------------------------------------------------------
// [SECTION] Selections, text edits and keys
//-----------------------------------------------------------------------------

void CMosa::OnControlSelect(int id, int index) {
  if (!controlsBuilt_) return;
  switch (id) {
    case kIdParameters: {
      currentParameter =
          static_cast<Patterns::IVariableDescription*>(parameterList->GetItem(index).data);
      if (currentParameter) {
        // The box shows the value; its echo must not write it back (a
        // reference's text form carries its value and would not read back
        // as the same reference).
        echoing_ = true;
        parameterBox->SetText(currentParameter->ToString());
        echoing_ = false;
      }
      parameterTools_.ParameterPicked(currentParameter, demo.get(), parameterSubject);
      break;
    }
    case kIdOperators: {
      const auto& operators = GetOperatorMap();
      const auto found = operators.find(operatorList->GetItem(index).text);
      EditParameters(found != operators.end() ? found->second : nullptr);
      break;
    }
    case kIdGroups: ShowInTimeline(FindGroup(groupList->GetItem(index).text)); break;
    case kIdMeshes: SetCurrentMesh(meshList->GetItem(index).text); break;
    case kIdMeshModifiers: {
      meshModifierList->GetItem(index);
      CMosaMesh* mesh = FindMesh(meshList->GetSelected().text);
      const bool valid = mesh && index >= 0 && index < static_cast<int>(mesh->modifiers.size());
      EditParameters(valid ? mesh->modifiers[index].get() : nullptr);
      break;
    }
    case kIdMeshModifierClasses: {
      const std::string className = meshModifierClassList->GetItem(index).text;
      CMosaMesh* mesh = FindMesh(meshList->GetSelected().text);
      if (!mesh) break;
      if (IMeshModifier* modifier = Patterns::IBuilder<IMeshModifier>::CreateByName(className)) {
        mesh->AddModifier(modifier);
        RefreshMeshModifierList();
      }
      break;
    }
    case kIdTextureModifiers: {
      textureModifierList->GetItem(index);
      CTexture* texture = imageBrowser->pickedTexture;
      if (!texture) break;
      const bool valid = index >= 0 && index < static_cast<int>(texture->modifiers.size());
      EditParameters(valid ? texture->modifiers[index].get() : nullptr);
      break;
    }
    case kIdTextureModifierClasses: {
      const std::string className = textureModifierClassList->GetItem(index).text;
      CTexture* texture = PickedTexture();
      if (!texture) break;
      if (ITextureModifier* modifier =
              Patterns::IBuilder<ITextureModifier>::CreateByName(className)) {
        texture->AddModifier(modifier);
        RefreshTextureModifierList();
      }
      break;
    }
    default: break;
  }
}

bool CMosa::ReadNumber(const std::string& text, double* value) {
  // Reads the number at the start and ignores the rest: "12 s" gives 12. Empty text or plain words
  // return false and leave value untouched, so a half-typed box keeps the old setting.
  std::istringstream in(text);
  double read = 0.0;
  if (!(in >> read)) return false;
  *value = read;
  return true;
}

void CMosa::OnControlText(int id, std::string text) {
  if (!controlsBuilt_) return;
  const bool curvesShown = curveEditor->visible;
  CCurve* curve = curveEditor->curveControl ? curveEditor->curveControl->curve : nullptr;
  double value = 0.0;
  switch (id) {
    case kIdParameterText:
      if (echoing_ || !parameterSubject || !currentParameter) break;
      currentParameter->FromString(text);
      RefreshParameterList();
      parameterTools_.BoxTyped(text);
      break;
    case kIdLength:
      if (echoing_ || !ReadNumber(lengthBox->text, &value)) break;
      if (curvesShown) {
        if (curve) curve->scale = static_cast<float>(value);
      } else if (CGroup* group = GetShownGroup()) {
        group->length = value;
        groupEditor->panel->Relayout();
      }
      break;
    case kIdStart:
    case kIdEnd:
      if (echoing_) break;
      if (curvesShown) {
        CTextBox* box = id == kIdStart ? startBox : endBox;
        if (curve && ReadNumber(box->text, &value))
          (id == kIdStart ? curve->start : curve->end) = value;
      } else if (currentEffect) {
        if (ReadNumber(startBox->text, &value)) currentEffect->start = value;
        if (ReadNumber(endBox->text, &value)) currentEffect->end = value;
        groupEditor->panel->Relayout();
      }
      break;
    default: break;
  }
  // A value typed into a box: the characters typed into one box for one
  // subject in a row are one step.
  const CControl* focused = Orka::App::GetFocusedControl();
  const bool typed = focused && (focused == parameterBox || focused == lengthBox ||
                                 focused == startBox || focused == endBox);
  if (typed && !echoing_) {
    std::ostringstream run;
    run << "box " << id << ' ' << static_cast<const void*>(currentParameter) << ' '
        << static_cast<const void*>(currentEffect) << ' ' << static_cast<const void*>(curve);
    RecordEdit(run.str());
  }
}

void CMosa::OnKeyDown(int key) {
  if (session_.OnKey(key)) return;
  if (!controlsBuilt_ || OnHistoryKey(key)) return;
  // Ctrl+C, Ctrl+V, Ctrl+D: the timeline's clipboard, unless a box types.
  const bool typing = dynamic_cast<CTextBox*>(Orka::App::GetFocusedControl()) != nullptr;
  if (key == kPanelsKey && !typing) {
    TogglePanels();
    return;
  }
  if (Orka::App::HeldModifierKeys().control && !typing) groupEditor->OnShortcut(key);
  if (key == Platform::VK::kDelete && Orka::App::GetFocusedControl() == meshList) {
    auto& meshes = GetMeshMap();
    const auto found = meshes.find(meshList->GetSelected().text);
    if (found != meshes.end()) {
      // The object stays alive (effects may name it); it is no longer current.
      if (found->second == currentMesh) currentMesh = nullptr;
      meshes.erase(found);
      RefreshMeshList();
      RefreshMeshModifierList();
    }
  }
  // What a key does to a text box reaches the demo through the box's
  // report (OnControlText), where typing runs are told apart; Return and
  // Tab end the run, so that typing on is the next step.
  if (dynamic_cast<CTextBox*>(Orka::App::GetFocusedControl())) {
    if (key == Platform::VK::kReturn || key == Platform::VK::kTab) recorder_.EndRun();
    return;
  }
  recorder_.Record();
  recorder_.EndRun();
}

void CMosa::OnKeyUp(int key) { session_.OnKeyUp(key); }

void CMosa::BeforeRouting(const Platform::WindowMessage& message) {
  recorder_.BeforeInput(message.kind != Platform::WindowMessage::Kind::kMouseMove);
}

void CMosa::OnLeftButtonDown(float x, float y) {
  // A press and what follows until the release (a drag) are one step.
  recorder_.BeginAction();
  recorder_.NoteInput();
  parameterTools_.Press(x, y);
}

void CMosa::OnRightButtonDown(float, float) {
  // As a left press, for undo; the parameter tools take left presses only.
  recorder_.BeginAction();
  recorder_.NoteInput();
}

void CMosa::OnMouseMove(float x, float y) {
  parameterTools_.Move(x, y);
  if (recorder_.IsActionOpen()) recorder_.NoteInput();
}

void CMosa::OnLeftButtonUp(float, float) {
  parameterTools_.Release();
  recorder_.NoteInput();
  recorder_.EndAction();
  recorder_.EndRun();
}

void CMosa::OnRightButtonUp(float x, float y) { OnLeftButtonUp(x, y); }

//-----------------------------------------------------------------------------
// [SECTION] Undo and redo
//-----------------------------------------------------------------------------

bool CMosa::OnHistoryKey(int key) {
  // The player's keys are its own: nothing to undo there.
  if (!IsEditing()) return false;
  switch (CEditRecorder::ChordOf(key, Orka::App::HeldModifierKeys())) {
    case CEditRecorder::Chord::kNone: return false;
    case CEditRecorder::Chord::kModifier: return true;
    case CEditRecorder::Chord::kUndo: Undo(); return true;
    case CEditRecorder::Chord::kRedo: Redo(); return true;
  }
  return false;
}

void CMosa::RecordEdit(const std::string& runKey) {
  recorder_.Record(runKey);
}

bool CMosa::Undo() {
  return StepThroughHistory(&CEditRecorder::Undo, "Undo: ", "Nothing to undo");
}

bool CMosa::Redo() {
  return StepThroughHistory(&CEditRecorder::Redo, "Redo: ", "Nothing to redo");
}

bool CMosa::StepThroughHistory(bool (CEditRecorder::*step)(std::string*), const char* done,
                               const char* nothing) {
  std::string label;
  const bool stepped = (recorder_.*step)(&label);
  // The title is set after the restore, which may retitle nothing itself.
  Platform::GetWindowTitle().Set(stepped ? done + label : nothing);
  return stepped;
}

const CEditHistory& CMosa::History() const { return recorder_.History(); }

void CMosa::RestoreDocument(const std::string& document) {
  if (RestoreDocumentInPlace(*demo, document, kept_)) return;
  Platform::DebugString("Undo: the state is read again as a whole document\n");
  kept_.demos.push_back(std::move(demo));
  demo = ReadDocumentState(document);
}

void CMosa::RestoreState(const std::string& document) {
  // The recorder hears no edit from what the controls report meanwhile.
  if (!controlsBuilt_) {
    RestoreDocument(document);
    return;
  }
  // What the user sees and has picked, by name.
  const CGroup* shown = GetShownGroup();
  const std::string shownGroup = shown ? shown->name : "main";
  const std::string effectName = currentEffect ? currentEffect->name : "";
  const CSubjectPlace subject = PlaceOf(parameterSubject);
  // The parameter by its row ("name = value"): the row's place and name.
  int parameterRow = -1;
  for (int row = 0; currentParameter && row < parameterList->GetItemCount(); ++row) {
    if (parameterList->items[row].data == currentParameter) parameterRow = row;
  }
  const auto nameOfRow = [&](int row) {
    const std::string& text = parameterList->items[row].text;
    return text.substr(0, text.find(" = "));
  };
  const std::string parameterName = parameterRow >= 0 ? nameOfRow(parameterRow) : "";
  const std::string textureKey = KeyOf(GetTextureMap(), imageBrowser->pickedTexture);
  const std::string meshKey = KeyOf(GetMeshMap(), currentMesh);
  CCurveControl* curveControl = curveEditor->curveControl;
  const std::string curveKey = KeyOf(GetCurveMap(), curveControl ? curveControl->curve : nullptr);
  const int textureRow = textureModifierList->selectedIndex;
  const int meshRow = meshModifierList->selectedIndex;

  RestoreDocument(document);

  // The timeline's boxes are made again from the group's effects.
  CGroup* group = FindGroup(shownGroup);
  groupEditor->panel->ShowGroup(nullptr);
  ShowInTimeline(group ? group : FindGroup("main"));
  currentEffect = FindDemoEffect(*demo, effectName);
  if (currentEffect) {
    // Shown as an echo: the boxes' report would round the restored times.
    echoing_ = true;
    ShowEffectTimes(currentEffect->start, currentEffect->end);
    echoing_ = false;
  }
  imageBrowser->pickedTexture = FindInMap(GetTextureMap(), textureKey);
  currentMesh = FindInMap(GetMeshMap(), meshKey);
  if (curveControl) curveControl->SetCurve(FindInMap(GetCurveMap(), curveKey));
  RefreshDemoLists();
  if (textureRow >= 0 && textureRow < textureModifierList->GetItemCount())
    textureModifierList->GetItem(textureRow);
  if (meshRow >= 0 && meshRow < meshModifierList->GetItemCount())
    meshModifierList->GetItem(meshRow);

  EditParameters(SubjectAt(*demo, subject));
  currentParameter = nullptr;
  if (parameterRow < 0 || !parameterSubject) return;
  // The same row when it still names the parameter, else the first that does.
  int row = parameterRow < parameterList->GetItemCount() && nameOfRow(parameterRow) == parameterName
                ? parameterRow
                : -1;
  for (int k = 0; row < 0 && k < parameterList->GetItemCount(); ++k) {
    if (nameOfRow(k) == parameterName) row = k;
  }
  if (row >= 0) OnControlSelect(kIdParameters, row);
}

//-----------------------------------------------------------------------------
// [SECTION] The document
//-----------------------------------------------------------------------------

void CMosa::LoadDemo(const std::string& fileName) {
  // The replaced demo's music stops; the loaded one's music effect opens
  // the audio system anew and plays by the new demo's clock.
  GetMusicTransport().Release();
  // The tracks start again from their files, as the demo from its
  // document; with a tracker, its keys stay.
  if (IsEditing() && !session_.GetTracker()) {
    for (size_t i = 0; i < GetSync().TrackCount(); ++i) GetSync().ReadTrackFile(i);
  }
  if (syncPanel) syncPanel->ForgetKeyed();
  ReplaceDemo(Mosa::LoadDemo(fileName));
  if (controlsBuilt_) {
    filePanel->SetVisible(false);
    ShowInTimeline(FindGroup("main"));
    RefreshDemoLists();
  }
  ReleaseUnused(true);
}

void CMosa::LoadDocument(const std::string& fileName) {
  std::error_code error;
  const bool there = std::filesystem::exists(fileName, error);
  LoadDemo(fileName);
  // Not there at all: an empty folder to make a demo in, not a failure. A
  // file that is there but refused (a FIFO, a device) keeps its error.
  if (IsEditing() && !there) {
    Say("A new demo: no " + fileName + " here yet; File, \"Save Demo\" writes it");
  }
}

void CMosa::RestoreSyncKeys(std::string_view keys) {
  std::vector<std::string> changed;
  GetSync().RestoreKeysState(keys, &changed);
  // Keys an undo changed are written by the next save, as keys set anew.
  if (syncPanel) {
    for (const std::string& name : changed) syncPanel->NoteKeyed(name);
  }
}

void CMosa::ReplaceDemo(std::unique_ptr<CDemo> next) {
  // The replaced demo stays alive while widgets may still point into it
  // (ReleaseUnused), but its effects' names are free.
  GetEffectRegistry().clear();
  kept_.demos.push_back(std::move(demo));
  demo = std::move(next);
  recorder_.Start();
}

void CMosa::NewDemo() {
  GetMusicTransport().Release();
  GetOperatorMap().clear();
  GetMeshMap().clear();
  GetTextureMap().clear();
  GetCurveMap().clear();
  Patterns::ClearObjects();
  EnterSyncTracks();
  ReplaceDemo(std::make_unique<CDemo>());

  // Nothing of the old demo stays picked.
  currentMesh = nullptr;
  currentEffect = nullptr;
  parameterSubject = nullptr;
  currentParameter = nullptr;
  if (controlsBuilt_) {
    imageBrowser->pickedTexture = nullptr;
    if (curveEditor->curveControl) curveEditor->curveControl->curve = nullptr;
    ShowInTimeline(FindGroup("main"));
    RefreshDemoLists();
    RefreshParameterList();
  }
  ReleaseUnused(true);
}

namespace {

// Whether demo holds one of the effects or groups.
bool HoldsAny(const CDemo& demo, const std::set<const CModifier*>& effects,
              const std::set<const CGroup*>& groups) {
  for (const auto& group : demo.groups) {
    if (groups.count(group.get())) return true;
    for (const EffectPtr& effect : group->effects) {
      if (effects.count(effect.get())) return true;
    }
  }
  for (const EffectPtr& effect : demo.unlistedEffects) {
    if (effects.count(effect.get())) return true;
  }
  return false;
}

}  // namespace

void CMosa::ReleaseUnused(bool demoReplaced) {
  // What the editor shows and has picked. Loads and undos leave picks as
  // they are; whatever they point at stays alive until they move on.
  std::set<const CModifier*> effects{currentEffect, parameterSubject};
  std::set<const CGroup*> groups;
  DocumentObjectUsers users;
  users.meshes.push_back(currentMesh);
  users.parametrizables.push_back(parameterSubject);
  if (controlsBuilt_) {
    users.textures.push_back(imageBrowser->pickedTexture);
    for (const CControl* child : imageBrowser->children)
      users.textures.push_back(static_cast<const CThumbnail*>(child)->textureObject);
    if (const CCurveControl* curveControl = curveEditor->curveControl)
      users.parametrizables.push_back(curveControl->curve);
    if (CGroupEditorPanel* panel = groupEditor->panel) {
      groups.insert(panel->group);
      for (const CControl* child : panel->children) {
        if (const auto* box = dynamic_cast<const CEffectControl*>(child)) effects.insert(box->effect);
      }
    }
  }
  effects.erase(nullptr);
  groups.erase(nullptr);
  const size_t demos = kept_.demos.size();
  std::erase_if(kept_.demos, [&](const std::unique_ptr<CDemo>& old) {
    return !HoldsAny(*old, effects, groups);
  });
  std::erase_if(kept_.groups,
                [&](const std::unique_ptr<CGroup>& group) { return !groups.count(group.get()); });
  const auto unpicked = [&](const auto& modifier) { return modifier.get() != parameterSubject; };
  std::erase_if(kept_.textureModifiers, unpicked);
  std::erase_if(kept_.meshModifiers, unpicked);
  ReleaseUnusedDocumentObjects(users);
  // A whole demo leaves its memory in holes of the heap.
  if (demoReplaced || kept_.demos.size() != demos) Platform::ReturnFreedMemory();
}

bool CMosa::SaveDemo(const std::string& fileName) {
  RecordEdit();
  errno = 0;
  if (Mosa::SaveDemo(fileName, *demo)) {
    recorder_.MarkClean();
    // Tracks the saved demo names for the first time are made (and asked
    // of a tracker) now, as a load would make them; the tracks keyed here
    // are written to their files.
    EnterSyncTracks();
    bool tracksWritten = true;
    if (syncPanel) {
      for (const std::string& name : syncPanel->TakeKeyedTracks()) {
        const std::optional<size_t> index = GetSync().FindTrack(name);
        if (index && !WriteSyncTrackFile(SyncTrackFileName(name), GetSync().Track(*index))) {
          syncPanel->NoteKeyed(name);
          tracksWritten = false;
        }
      }
    }
    // The document is saved all the same; the tracks are tried again by
    // the next save.
    if (!tracksWritten) ShowMessage("Could not save every sync track", "error");
    std::error_code failure;
    const uintmax_t bytes = std::filesystem::file_size(fileName, failure);
    const std::string saved =
        "Saved " + fileName + (failure ? std::string() : " (" + SizeText(bytes) + ")");
    if (tracksWritten)
      Say(saved);
    else
      Say(saved + "; could not save every sync track", CStatusLine::Kind::kError);
    return true;
  }
  // Why, for the error output and the status line.
  const int why = errno;
  const std::string reason = why ? ": " + std::string(std::strerror(why)) : std::string();
  Platform::ErrorString("Could not save " + fileName + reason + "\n");
  ShowMessage("Could not save " + fileName, "error");
  Say("Could not save " + fileName + reason, CStatusLine::Kind::kError);
  return false;
}

void CMosa::ProceedUnlessUnsaved(const std::string& action, std::function<void()> proceed) {
  // An edit made by a command the recorder has not seen yet counts.
  RecordEdit();
  if (!IsDirty() || !unsavedPrompt) {
    proceed();
    return;
  }
  unsavedPrompt->Ask(action, [this, proceed = std::move(proceed)](CUnsavedPrompt::Answer answer) {
    switch (answer) {
      case CUnsavedPrompt::Answer::kSave:
        if (saveFileBox && SaveDemo(saveFileBox->text)) proceed();
        break;
      case CUnsavedPrompt::Answer::kDiscard: proceed(); break;
      case CUnsavedPrompt::Answer::kCancel: break;
    }
  });
}

bool CMosa::OnCloseRequest() {
  if (!IsEditing()) return true;
  // Asked already: the question stays until it is answered.
  if (unsavedPrompt && unsavedPrompt->IsAsking()) return false;
  RecordEdit();
  if (!IsDirty() || !unsavedPrompt) return true;
  ProceedUnlessUnsaved("Exit", [] {
    if (Platform::Framework* framework = Platform::GetFramework()) framework->Close();
  });
  return false;
}

void CMosa::Say(const std::string& text, CStatusLine::Kind kind) {
  statusLine.Say(text, kind);
}

void CMosa::SayDeletions(const std::vector<std::string>& changes) {
  bool referred = false;
  const std::string text = DescribeDeletions(*demo, changes, &referred);
  if (text.empty()) return;
  if (!referred) {
    Say(text);
    return;
  }
  // The frames that follow report the references left without a target;
  // who refers to the deleted object stays readable first.
  statusLine.Hold(text, CStatusLine::Kind::kError, kDeletionHoldMs);
}

//-----------------------------------------------------------------------------
// [SECTION] Textures, meshes, operators, groups and effects
//-----------------------------------------------------------------------------

CTexture* CMosa::NewTexture(const std::string& name) {
  auto& textures = GetTextureMap();
  if (textures.count(name)) {
    ShowMessage("Already exists.", "Error");
    return nullptr;
  }
  auto texture = std::make_unique<CTexture>();
  texture->name = name;
  textures.emplace(name, texture.get());
  if (imageBrowser) imageBrowser->AddThumbnail(texture.get(), "");
  return KeepDocumentObject(std::move(texture));
}

void CMosa::ImportTexture(const std::string& fileName) {
  if (FindFileTexture(fileName)) {
    ShowMessage("already exists", "error");
    return;
  }
  const std::string stem = fileName.size() < 4 ? fileName : fileName.substr(0, fileName.size() - 4);
  CTexture* texture = NewTexture("T" + stem);
  if (!texture) {
    ShowMessage(kAlreadyExists, "");
    return;
  }
  if (ITextureModifier* file =
          Patterns::IBuilder<ITextureModifier>::CreateByName(CTextureModifierFile::kClassName)) {
    file->Patterns::CParametrizableAgregation<std::string>::SetValue("filename", fileName);
    texture->AddModifier(file);
  }
  RefreshImageBrowser();
  Say("Imported texture " + texture->name + " from " + fileName);
}

void CMosa::NewMesh(const std::string& name) {
  auto& meshes = GetMeshMap();
  if (meshes.count(name)) {
    currentMesh = nullptr;
    RefreshMeshModifierList();
    return;
  }
  auto mesh = std::make_unique<CMosaMesh>();
  mesh->name = name;
  meshes.emplace(name, mesh.get());
  currentMesh = KeepDocumentObject(std::move(mesh));
  RefreshMeshList();
  RefreshMeshModifierList();
}

void CMosa::SetCurrentMesh(const std::string& name) {
  currentMesh = FindMesh(name);
  if (!currentMesh) Platform::DebugString("Error: indalid mesh id at setmesh\n");
  // Also without a mesh: the list must not show a stack nothing edits.
  RefreshMeshModifierList();
}

IMosaModifier* CMosa::NewModifier(const std::string& className, const std::string& name) {
  // A name the registry holds already (an effect, a curve) would not be
  // reachable by references.
  if (Patterns::FindObject(name)) return nullptr;
  // CreateOperator gives null when it makes nothing; only an operator that was made is registered,
  // which is what lets parameters refer to it by name.
  IMosaModifier* created = CreateOperator(className, name);
  if (created) Patterns::RegisterObject(name, created);
  return created;
}

void CMosa::DeleteOperator() {
  auto& operators = GetOperatorMap();
  const auto found = operators.find(operatorList->GetSelected().text);
  if (found == operators.end()) return;
  // The operator itself stays alive: parameters that refer to it read the
  // zero value from now on, as for any unknown object.
  IMosaModifier* removed = found->second;
  operators.erase(found);
  Patterns::UnregisterObject(removed);
  RefreshOperatorList();
}

void CMosa::CreateGroup(const std::string& name) {
  // AddGroup gives null for a name in use, and the list then needs no refresh.
  if (!demo->AddGroup(name)) {
    ShowMessage(kAlreadyExists, "");
    return;
  }
  RefreshGroupList();
}

IEffect* CMosa::AddEffect(const std::string& className, const std::string& name,
                          const std::string& groupName, double start, double end,
                          int32_t layer) {
  return demo->AddEffect(className, name, groupName, start, end, layer);
}

void CMosa::CreateEffectFromPanel() {
  const std::string className = effectClassList->GetSelected().text;
  CGroup* group = GetShownGroup();
  IEffect* effect = nullptr;
  // On the first layer free over the group, under the next free name.
  if (group && !className.empty() && demo->FindGroup(group->name) == group)
    effect = AddEffect(className, FreeEffectName(effectNameBox->text), group->name, 0.0,
                       group->length, std::max(0, FirstFreeLayer(*group, 0.0, group->length)));
  if (!effect) {
    ShowMessage(kExistsOrNoType, "");
    return;
  }
  groupEditor->panel->ShowNewEffect(effect);
}

void CMosa::ShowEffectTimes(double start, double end) {
  if (!controlsBuilt_) return;
  // Each box reports when its text is set, and both are read then. For a moment the current effect
  // gets the new start with the end box's old text; setting the second box puts the end right.
  startBox->SetText(EffectTimeText(start));
  endBox->SetText(EffectTimeText(end));
}

void CMosa::SeekPreview(double t, const CGroup* shownGroup) { demo->SeekAll(t, shownGroup); }

void CMosa::ShowInTimeline(CGroup* group) {
  // A null group empties the strip and leaves the length box as it is.
  groupEditor->panel->ShowGroup(group);
  // The length box shows the group's length (while it edits lengths); the
  // box's echo is no edit, so showing never rounds the length.
  if (group && !curveEditor->visible) {
    echoing_ = true;
    lengthBox->SetText(EffectTimeText(group->length));
    echoing_ = false;
  }
}

CGroup* CMosa::GetShownGroup() const {
  // Null before the timeline is built and while it shows no group.
  return groupEditor && groupEditor->panel ? groupEditor->panel->group : nullptr;
}

double CMosa::GetPreviewTime() const { return groupEditor ? groupEditor->PreviewTime() : 0.0; }

//-----------------------------------------------------------------------------
// [SECTION] Modifier stacks
//-----------------------------------------------------------------------------

CTexture* CMosa::PickedTexture() const {
  CTexture* texture = imageBrowser ? imageBrowser->pickedTexture : nullptr;
  // Edits go through this check, so a texture that is still picked but has left the map is not
  // changed.
  return texture && InMap(GetTextureMap(), texture, texture->name) ? texture : nullptr;
}

template <class Modifier>
void CMosa::MoveModifier(std::vector<std::unique_ptr<Modifier>>& modifiers, CList* list,
                         int step) {
  const int index = list->selectedIndex;
  const int target = index + step;
  const int count = static_cast<int>(modifiers.size());
  // Rejects an unpicked list (-1) and moves past either end: the first modifier cannot go up, as
  // its target would be -1.
  if (index < 0 || index >= count || target < 0 || target >= count) return;
  // Only the owning pointers trade places. The modifiers keep their addresses, so the one whose
  // parameters are shown stays valid.
  std::swap(modifiers[index], modifiers[target]);
  // The list handed in tells which stack this is.
  if (list == meshModifierList)
    RefreshMeshModifierList();
  else
    RefreshTextureModifierList();
  list->GetItem(target);  // the moved modifier stays picked
}

template <class Modifier>
void CMosa::RemoveModifier(std::vector<std::unique_ptr<Modifier>>& modifiers, CList* list) {
  const int index = list->selectedIndex;
  if (index >= 0 && index < static_cast<int>(modifiers.size())) {
    std::unique_ptr<Modifier> removed = std::move(modifiers[index]);
    modifiers.erase(modifiers.begin() + index);
    ForgetSubject(removed.get());
    if constexpr (std::is_same_v<Modifier, IMeshModifier>)
      kept_.meshModifiers.push_back(std::move(removed));
    else
      kept_.textureModifiers.push_back(std::move(removed));
  }
  if (list == meshModifierList)
    RefreshMeshModifierList();
  else
    RefreshTextureModifierList();
}

void CMosa::ForgetSubject(const CModifier* subject) {
  // Other subjects stay shown, so deleting one modifier does not disturb editing another.
  if (parameterSubject != subject) return;
  parameterSubject = nullptr;
  currentParameter = nullptr;
  RefreshParameterList();
}

//-----------------------------------------------------------------------------
// [SECTION] Parameters
//-----------------------------------------------------------------------------

void CMosa::EditParameters(CModifier* subject) {
  if (subject != parameterSubject && currentParameter) {
    // The picked parameter belongs to the object shown before: the box
    // would otherwise go on showing its value and typing would change it
    // while the list shows another object.
    currentParameter = nullptr;
    if (parameterBox) {
      echoing_ = true;
      parameterBox->SetText(kParameterBoxPrompt);
      echoing_ = false;
    }
  }
  parameterSubject = subject;
  RefreshParameterList();
}

void CMosa::RefreshParameterList() {
  if (!parameterList) return;
  parameterTools_.ListRemade();
  parameterList->Clear();
  if (parameterSubject) {
    CModifier& subject = *parameterSubject;
    AddParameterRows<bool>(*parameterList, subject);
    AddParameterRows<std::string>(*parameterList, subject);
    AddParameterRows<float>(*parameterList, subject);
    AddParameterRows<int>(*parameterList, subject);
    AddParameterRows<Orka::Math::TVector3<float>>(*parameterList, subject);
  }
  parameterList->selectedIndex = -1;
}

//-----------------------------------------------------------------------------
// [SECTION] List refreshes
//-----------------------------------------------------------------------------

void CMosa::RefreshMeshList() {
  if (!meshList) return;
  meshList->Clear();
  int currentRow = -1;
  for (const auto& [name, mesh] : GetMeshMap()) {
    if (!mesh) continue;
    const int count = meshList->AddItem(name, nullptr);
    // AddItem returns the new number of rows, so the row just added is one less.
    if (mesh == currentMesh) currentRow = count - 1;
  }
  // The current mesh stays picked, so its stack is what the class list adds to.
  if (currentRow >= 0) meshList->GetItem(currentRow);
}

void CMosa::RefreshMeshModifierList() {
  if (!meshModifierList) return;
  meshModifierList->Clear();
  if (!currentMesh) return;
  // Rows follow the stack one to one; selecting, moving and removing use the row number as the
  // position in the stack.
  for (const auto& modifier : currentMesh->modifiers)
    meshModifierList->AddItem(modifier->GetClassName(), modifier.get());
}

void CMosa::RefreshTextureModifierList() {
  if (!textureModifierList) return;
  // Cleared before the check, so without a picked texture the list is empty.
  textureModifierList->Clear();
  CTexture* texture = imageBrowser ? imageBrowser->pickedTexture : nullptr;
  if (!texture) return;
  for (const auto& modifier : texture->modifiers)
    textureModifierList->AddItem(modifier->GetClassName(), modifier.get());
}

void CMosa::RefreshOperatorList() {
  if (!operatorList) return;
  operatorList->Clear();
  for (const auto& [name, op] : GetOperatorMap()) {
    if (op) operatorList->AddItem(name, op);
  }
}

void CMosa::RefreshGroupList() {
  if (!groupList) return;
  groupList->Clear();
  int shownRow = -1;
  const CGroup* shown = GetShownGroup();
  for (const auto& group : demo->groups) {
    const int count = groupList->AddItem(group->name, group.get());
    // Compared by address, since the timeline holds the group itself.
    if (group.get() == shown) shownRow = count - 1;
  }
  // The row of the group the timeline shows stays picked.
  if (shownRow >= 0) groupList->GetItem(shownRow);
}

void CMosa::RefreshImageBrowser() {
  if (imageBrowser) imageBrowser->Refresh();
}

void CMosa::RefreshDemoLists() {
  RefreshCurveList();
  RefreshOperatorList();
  RefreshGroupList();
  RefreshMeshList();
  RefreshMeshModifierList();
  RefreshImageBrowser();
  RefreshTextureModifierList();
}

void CMosa::RefreshCurveList() {
  // Callable before the controls exist, like the other refreshes.
  if (curveEditor) curveEditor->RefreshCurveList();
}

//-----------------------------------------------------------------------------
// [SECTION] The frame and drawing
//-----------------------------------------------------------------------------

int CMosa::OnFrameRender(double, const std::string&) {
  session_.Frame();
  // What the frame changed in the demo is its own doing, no edit.
  recorder_.FrameDone();
  if (dirtyTitle_) dirtyTitle_->Refresh();
  if (syncPanel && syncPanel->trackList->visible) {
    // Set Key and Delete Key act on the row the preview shows.
    syncPanel->cursorTime = GetPreviewTime();
    const CSyncClient* tracker = session_.GetTracker();
    syncPanel->Refresh(syncPanel->cursorTime, tracker ? tracker->StatusText() : "");
  }
  if (IsEditing()) DrawControls();
  session_.DrawOverlay();
  return 0;
}

void CMosa::TakeReloadedDemo(std::unique_ptr<CDemo> reloaded) {
  kept_.demos.push_back(std::move(demo));
  demo = std::move(reloaded);
  // The player's controls take clicks unseen: they show the demo playing.
  if (controlsBuilt_) {
    ShowInTimeline(FindGroup("main"));
    RefreshDemoLists();
  }
  ReleaseUnused(true);
}

double CMosa::AdvancePreview() { return groupEditor ? groupEditor->AdvancePreview() : 0.0; }

bool CMosa::IsPreviewPlaying() const { return groupEditor && groupEditor->IsPlaying(); }

void CMosa::SeekPreviewTo(double t) {
  if (groupEditor) groupEditor->SeekPreview(t);
}

bool CMosa::HoldPreviewAtEnd(bool loop) {
  // Past the end of its group the preview holds there with "Play" again,
  // or, looping, starts over.
  if (!groupEditor || groupEditor->HoldAtEnd(loop) != CGroupEditor::PreviewEnd::kStopped)
    return false;
  playButton->text = "Play";
  return true;
}

void CMosa::DrawControls() {
  if (!GetDevice() || !controlsBuilt_) return;
  // The roots in creation order with the File panel last, so that it lies
  // over the panels when open; the message box over everything.
  std::vector<CControl*> order;
  order.reserve(roots_.size() + 1);
  for (CControl* root : roots_) {
    if (root != filePanel) order.push_back(root);
  }
  order.push_back(filePanel);
  Orka::App::DrawControls(order);
  {
    Orka::App::CControlDrawingScope scope;
    statusLine.Draw();
  }
  parameterTools_.Draw(currentParameter, demoTime, GetModalControl() != nullptr);
  if (CControl* modal = GetModalControl()) Orka::App::DrawControls(std::span<CControl* const>(&modal, 1));
}

}  // namespace Mosa
