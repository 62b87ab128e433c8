// Mosa::CMosa: the editor application, the one application object of the
// program. It owns the current demo, builds the editor's controls when the
// device is created and is the handler of nearly all of them, turning their
// reports (under the ids of CMosa::Id) into commands on the demo. Its frame
// is its playback session's (CPlaybackSession); while editing, its edit
// recorder (CEditRecorder) makes undo steps of what input does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "base/demo_player.h"
#include "demo/demo.h"
#include "editor/dirty_title.h"
#include "editor/document_restore.h"
#include "editor/edit_recorder.h"
#include "editor/effect_file_copy.h"
#include "editor/group_editor_host.h"
#include "editor/image_browser_host.h"
#include "editor/message_box.h"
#include "editor/parameter_tools.h"
#include "editor/playback_session.h"
#include "editor/status_line.h"

namespace Orka::App {
class CControl;
namespace Controls {
class CButton;
class CList;
class CTextBox;
}  // namespace Controls
}  // namespace Orka::App

namespace Orka::Patterns {
class IVariableDescription;
template <class I>
class IBuilder;
}  // namespace Orka::Patterns

namespace Mosa {

class CCurveEditor;
class CSyncClient;
class CSyncPanel;
class CGroupEditor;
class CImageBrowser;
class CMosaMesh;
class CTexture;
class CThumbnail;
class CUnsavedPrompt;
class IMeshModifier;
class IMosaModifier;
class ITextureModifier;

class CMosa : public Orka::App::CApplication,
              public IDemoPlayer,
              public IGroupEditorHost,
              public IImageBrowserHost,
              private IPlaybackHost {
 public:
  // The ids under which the controls report to the application.
  enum Id : int {
    kIdEffectClasses = 0,
    kIdParameters = 2,
    kIdGroupEditor = 3,
    kIdParameterText = 4,
    kIdCurvesTimeline = 5,
    kIdModifiersTab = 6,
    kIdTexturesTab = 11,
    kIdEffectsTab = 12,
    kIdMeshesTab = 13,
    kIdFilePanel = 14,
    kIdFileTab = 15,
    kIdNewDemo = 16,
    kIdBuildDemo = 17,
    kIdLoadDemo = 18,  // also the file-name boxes of the File panel
    kIdSaveDemo = 19,
    kIdImportScene = 20,
    kIdImportTexture = 21,
    kIdExit = 22,
    kIdCreateEffect = 23,
    kIdOperatorClasses = 24,
    kIdNewModifier = 25,
    kIdOperators = 26,
    kIdDeleteOperator = 27,
    kIdPlay = 28,
    kIdGroupsTab = 29,
    kIdGroups = 30,
    kIdCreateGroup = 31,
    kIdGroupName = 32,
    kIdLength = 33,
    kIdStart = 34,
    kIdEnd = 35,
    kIdNewMesh = 36,
    kIdMeshModifierUp = 37,
    kIdMeshModifierDown = 38,
    kIdDeleteMeshModifier = 39,
    kIdMeshes = 40,
    kIdMeshModifiers = 41,
    kIdMeshModifierClasses = 42,
    kIdScrollUp = 43,
    kIdScrollDown = 44,
    kIdNewTexture = 45,
    kIdTextureModifierUp = 46,
    kIdTextureModifierDown = 47,
    kIdDeleteTextureModifier = 48,
    kIdTextureModifiers = 50,
    kIdTextureModifierClasses = 51,
    kIdExportWeb = 52,
    kIdSyncTab = 53,
  };

  // The panel groups that the tab buttons switch.
  enum class Panel { kEffects, kTextures, kGroups, kModifiers, kMeshes, kSync };

  // Starts with a fresh demo (one empty group "main") and registers itself
  // as the demo player. editing makes it the editor: the controls take
  // input and are drawn, the message boxes are the editor's own, and the
  // demo does not end the process.
  explicit CMosa(bool editing = false);
  // Releases the controls it built and gives the message-box service back;
  // messages nobody dismissed go to the debug output, so none is lost (a
  // framework error that ends the loop, say).
  ~CMosa() override;

  bool IsEditing() const { return session_.GetMode() == CPlaybackSession::Mode::kEditor; }
  // The playback options and frame timing (see CPlaybackSession).
  void RefuseEndlessDemo() { session_.RefuseEndlessDemo(); }
  void SetProfiler(CEffectProfiler* profiler) { session_.SetProfiler(profiler); }
  CEffectProfiler* GetProfiler() const { return session_.GetProfiler(); }
  const CCostStrip& GetCostStrip() const { return session_.GetCostStrip(); }
  void LoopDemo() { session_.LoopDemo(); }
  void StartAt(double seconds) { session_.StartAt(seconds); }
  // The player's clock stands still from its start, as after Space.
  void StartPaused() { session_.StartPaused(); }
  bool IsPlayerPaused() const { return session_.IsPlayerPaused(); }
  // Follows a sync tracker (not owned; null: none): see
  // CPlaybackSession::FollowTracker.
  void FollowTracker(CSyncClient* client) { session_.FollowTracker(client); }

  // CApplication and CHandler:
  void OnControlLeftDown(int id, float x, float y) override;
  void OnControlSelect(int id, int index) override;
  void OnKeyDown(int key) override;
  void OnKeyUp(int key) override;
  void OnLeftButtonDown(float x, float y) override;
  void OnLeftButtonUp(float x, float y) override;
  void OnRightButtonDown(float x, float y) override;
  void OnRightButtonUp(float x, float y) override;
  void OnMouseMove(float x, float y) override;
  void OnControlText(int id, std::string text) override;
  // The playback frame. The framework time and the statistics text are not
  // used; the result is always 0.
  int OnFrameRender(double time, const std::string& frameStats) override;
  // Builds the controls (once; a second device keeps them).
  void OnCreateDevice() override;
  bool ControlsTakeInput() const override { return IsEditing(); }
  // Lets the edit recorder take the document as the frames left it.
  void BeforeRouting(const Orka::Platform::WindowMessage& message) override;
  // The message box while it shows a message, else the unsaved-edits
  // question while it asks; null otherwise.
  Orka::App::CControl* GetModalControl() override;
  // Escape and the window's close button: at once when nothing is unsaved
  // (or in the player); otherwise the unsaved-edits question asks first and
  // the framework is told to close once the answer allows it.
  bool OnCloseRequest() override;

  // IDemoPlayer:
  double GetDemoTime() const override { return demoTime; }
  CDemo* GetDemo() const override { return demo.get(); }

  // IGroupEditorHost and IImageBrowserHost:
  // Creates a named effect in a group of the current demo (CDemo::AddEffect).
  IEffect* AddEffect(const std::string& className, const std::string& name,
                     const std::string& groupName, double start, double end,
                     int32_t layer) override;
  void SetCurrentEffect(IEffect* effect) override { currentEffect = effect; }
  IEffect* GetCurrentEffect() const override { return currentEffect; }
  // Writes start and end into the start and end boxes of the timeline row;
  // each box reports its text, which sets the current effect's window.
  void ShowEffectTimes(double start, double end) override;
  // The parameter list shows subject's parameters (none for null).
  void EditParameters(CModifier* subject) override;
  // Seeks every group of the demo to time t of shownGroup.
  void SeekPreview(double t, const CGroup* shownGroup) override;
  Orka::App::Controls::CList* GetEffectClassList() override { return effectClassList; }
  Orka::App::Controls::CTextBox* GetEffectNameBox() override { return effectNameBox; }
  void RefreshTextureModifierList() override;

  // Operations of the commands:
  // A group of the current demo, or null.
  CGroup* FindGroup(const std::string& name) const { return demo->FindGroup(name); }
  // The group the group editor shows; null when none (or no controls).
  CGroup* GetShownGroup() const;
  // The parameter list's drag, name picker and tool tip.
  const CParameterTools& ParameterTools() const { return parameterTools_; }
  // The preview time of the group editor: the clock minus the offset while
  // playing, the paused position otherwise; 0 without controls.
  double GetPreviewTime() const;

  // Commands:
  // Replaces the demo with the document in fileName (see Mosa::LoadDemo),
  // closes the File panel, shows "main" and refreshes every list. The
  // replaced demo stays alive, so whatever still points at its groups and
  // effects stays valid; the effect registry is emptied, so that its
  // effects' names are free for new effects.
  void LoadDemo(const std::string& fileName);
  // An empty demo, with every map of the demo, the object registry and the
  // effect registry emptied as a load does, and nothing picked.
  void NewDemo();
  // Writes the current demo to fileName; a failure is reported. The sync
  // tracks its parameters name are made, as after a load. The status line
  // says what was written ("Saved demo.dem (19 KB)").
  bool SaveDemo(const std::string& fileName);
  // Carries out proceed at once when the demo has no unsaved edits;
  // otherwise asks first, in the window, under the caption action: "Save"
  // saves to the File panel's save-file name and proceeds when that worked,
  // "Discard" proceeds, "Cancel" does nothing. Without the question box
  // (no controls) it proceeds.
  void ProceedUnlessUnsaved(const std::string& action, std::function<void()> proceed);
  // An empty texture object entered in the texture map and the image
  // browser; null (reported) when the name exists.
  CTexture* NewTexture(const std::string& name);
  // A texture "T<file name without its last four characters>" made of one
  // file modifier for fileName; reported when the file or the name is taken.
  void ImportTexture(const std::string& fileName);
  // An empty mesh object entered in the mesh map, made current; an existing
  // name makes no mesh current.
  void NewMesh(const std::string& name);
  void SetCurrentMesh(const std::string& name);
  // An operator of className entered in the operator map and the object
  // registry; null when the name exists or the class is unknown.
  IMosaModifier* NewModifier(const std::string& className, const std::string& name);
  // A new group of the current demo; reported when the name exists.
  void CreateGroup(const std::string& name);
  void RefreshParameterList();

  // Undo and redo:
  // An input was handled: what it changed in the demo, with what the open
  // action changed before it, becomes a step of the history; runKey as in
  // CEditHistory::Record.
  void RecordEdit(const std::string& runKey = {});
  // Brings the demo back to the state before the last step (after the next
  // one), keeping the shown group, the preview, and what is picked where it
  // still exists; the window title says "Undo: <edit>" or "Nothing to
  // undo" ("Redo: <edit>", "Nothing to redo"). False when there was
  // nothing to undo (redo).
  bool Undo();
  bool Redo();
  // Whether the demo has edits that no save or load has seen.
  bool IsDirty() const { return recorder_.IsDirty(); }
  // The history of the edits.
  const CEditHistory& History() const;

  // List refreshes:
  void RefreshMeshList();
  void RefreshMeshModifierList();
  void RefreshOperatorList();
  void RefreshGroupList();
  void RefreshImageBrowser();
  void RefreshCurveList();
  // Every list that shows the demo's objects, in the order a load refreshes
  // them: curves, operators, groups, meshes, mesh modifiers, the image
  // browser, texture modifiers.
  void RefreshDemoLists();

  // Panels:
  // F2: hides the panels on the left (tabs, panel groups, File panel,
  // parameters), leaving the preview, the timeline row and the timeline or
  // curve editor; again shows what was shown before.
  void TogglePanels();
  bool PanelsHidden() const { return !hiddenPanels_.empty(); }
  void ShowPanel(Panel panel);
  void HideAllPanels();
  // Hides the File panel and shows the Textures panel.
  void CloseFilePanel();
  // The controls of a panel group.
  const std::vector<Orka::App::CControl*>& PanelMembers(Panel panel) const;

  // Draws the control tree over the picture (in the toolkit's drawing
  // state): the visible roots in creation order, the open File panel over
  // them, the status line, and the message box or the unsaved-edits
  // question on top.
  void DrawControls();

  // The document the first frame loads.
  static constexpr const char* kDefaultDocument = CPlaybackSession::kDefaultDocument;

  std::unique_ptr<CDemo> demo;  // never null
  double demoTime = 0.0;        // seconds, written by the playback session

  // Selection state.
  CMosaMesh* currentMesh = nullptr;
  CModifier* parameterSubject = nullptr;
  Orka::Patterns::IVariableDescription* currentParameter = nullptr;
  IEffect* currentEffect = nullptr;

  // The messages the editor shows in its own window (the message-box
  // service while editing).
  CMessageBoxQueue messageBoxes;

  // The controls, in the order they are built; null before OnCreateDevice.
  CCurveEditor* curveEditor = nullptr;
  CImageBrowser* imageBrowser = nullptr;
  Orka::App::Controls::CButton* newTextureButton = nullptr;
  Orka::App::Controls::CTextBox* textureNameBox = nullptr;
  Orka::App::Controls::CList* textureModifierList = nullptr;
  Orka::App::Controls::CList* textureModifierClassList = nullptr;
  Orka::App::Controls::CButton* textureUpButton = nullptr;
  Orka::App::Controls::CButton* textureDownButton = nullptr;
  Orka::App::Controls::CButton* textureDeleteButton = nullptr;
  Orka::App::Controls::CButton* scrollUpButton = nullptr;
  Orka::App::Controls::CButton* scrollDownButton = nullptr;
  Orka::App::Controls::CList* meshList = nullptr;
  Orka::App::Controls::CButton* newMeshButton = nullptr;
  Orka::App::Controls::CTextBox* meshNameBox = nullptr;
  Orka::App::Controls::CList* meshModifierList = nullptr;
  Orka::App::Controls::CList* meshModifierClassList = nullptr;
  Orka::App::Controls::CButton* meshUpButton = nullptr;
  Orka::App::Controls::CButton* meshDownButton = nullptr;
  Orka::App::Controls::CButton* meshDeleteButton = nullptr;
  Orka::App::Controls::CList* operatorClassList = nullptr;
  Orka::App::Controls::CButton* newModifierButton = nullptr;
  Orka::App::Controls::CTextBox* modifierNameBox = nullptr;
  Orka::App::Controls::CList* operatorList = nullptr;
  Orka::App::Controls::CButton* deleteOperatorButton = nullptr;
  Orka::App::Controls::CList* effectClassList = nullptr;
  Orka::App::Controls::CButton* createEffectButton = nullptr;
  Orka::App::Controls::CTextBox* effectNameBox = nullptr;
  Orka::App::Controls::CTextBox* lengthBox = nullptr;
  Orka::App::Controls::CButton* playButton = nullptr;
  Orka::App::Controls::CButton* curvesTimelineButton = nullptr;
  Orka::App::Controls::CTextBox* startBox = nullptr;
  Orka::App::Controls::CTextBox* endBox = nullptr;
  Orka::App::Controls::CList* groupList = nullptr;
  Orka::App::Controls::CButton* createGroupButton = nullptr;
  Orka::App::Controls::CTextBox* groupNameBox = nullptr;
  CGroupEditor* groupEditor = nullptr;
  Orka::App::Controls::CList* parameterList = nullptr;
  Orka::App::Controls::CTextBox* parameterBox = nullptr;
  Orka::App::Controls::CButton* fileButton = nullptr;
  Orka::App::Controls::CButton* meshesButton = nullptr;
  Orka::App::Controls::CButton* texturesButton = nullptr;
  Orka::App::Controls::CButton* groupsButton = nullptr;
  Orka::App::Controls::CButton* effectsButton = nullptr;
  Orka::App::Controls::CButton* modifiersButton = nullptr;
  // The Sync tab and its panel: the sync tracks with their values, and keys
  // set by hand (built after the layout above, before the File panel).
  Orka::App::Controls::CButton* syncButton = nullptr;
  std::unique_ptr<CSyncPanel> syncPanel;
  Orka::App::CControl* filePanel = nullptr;
  Orka::App::Controls::CButton* newDemoButton = nullptr;
  Orka::App::Controls::CButton* buildDemoButton = nullptr;
  Orka::App::Controls::CButton* exportWebButton = nullptr;
  Orka::App::Controls::CButton* loadDemoButton = nullptr;
  Orka::App::Controls::CTextBox* loadFileBox = nullptr;
  Orka::App::Controls::CButton* saveDemoButton = nullptr;
  Orka::App::Controls::CTextBox* saveFileBox = nullptr;
  Orka::App::Controls::CButton* importSceneButton = nullptr;
  Orka::App::Controls::CTextBox* sceneFileBox = nullptr;
  Orka::App::Controls::CButton* importTextureButton = nullptr;
  Orka::App::Controls::CTextBox* imageFileBox = nullptr;
  Orka::App::Controls::CButton* exitButton = nullptr;
  // The editor's own message box, built after the layout's controls.
  CMessageBox* messageBox = nullptr;
  // The save, discard or cancel question, built after the message box.
  CUnsavedPrompt* unsavedPrompt = nullptr;
  // What the last command did or what last went wrong, above the timeline
  // row (drawn while editing).
  CStatusLine statusLine;

  // The controls of the layout that are no child of another, in creation
  // order (the File panel among them, its buttons not).
  const std::vector<Orka::App::CControl*>& Roots() const { return roots_; }

 private:
  // Registers control with the application under id and keeps it among the
  // roots (or not, for the File panel's children).
  template <class Control>
  Control* Build(Control* control, int id, bool root = true);
  // The Effects panel's "Create": an effect of the picked class named by the
  // name box over the shown group's whole length, on layer 0.
  void CreateEffectFromPanel();
  void DeleteOperator();
  // Moves the modifier picked in a modifier list one place (-1 up, +1 down)
  // or removes it; the list and the parameter list follow.
  template <class Modifier>
  void MoveModifier(std::vector<std::unique_ptr<Modifier>>& modifiers,
                    Orka::App::Controls::CList* list, int step);
  template <class Modifier>
  void RemoveModifier(std::vector<std::unique_ptr<Modifier>>& modifiers,
                      Orka::App::Controls::CList* list);
  CTexture* PickedTexture() const;
  // Reads a number from a text box; false when the text does not begin
  // with one.
  static bool ReadNumber(const std::string& text, double* value);
  // The timeline shows group, and the length box its length.
  void ShowInTimeline(CGroup* group);
  void SwapCurvesAndTimeline();
  // The length, start and end boxes show the values they edit now.
  void ShowBoxValues();
  // What a recorded step deleted, on the status line (with who still
  // refers to it).
  void SayDeletions(const std::vector<std::string>& changes);
  // Says text on the status line.
  void Say(const std::string& text, CStatusLine::Kind kind = CStatusLine::Kind::kNote);
  // Forgets the parameter list's subject when it is going away.
  void ForgetSubject(const CModifier* subject);
  // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z; true when key was one of them (or Ctrl
  // or Shift).
  bool OnHistoryKey(int key);
  // Undo or redo through the recorder; the window title says done and the
  // edit's name, or nothing.
  bool StepThroughHistory(bool (CEditRecorder::*step)(std::string*), const char* done,
                          const char* nothing);
  // Makes next the edited demo, keeping the replaced one alive, with a new
  // history.
  void ReplaceDemo(std::unique_ptr<CDemo> next);
  // After a load, "New Demo", an undo or redo, or the player's reload:
  // destroys the replaced demos and what edits took out, unless what the
  // editor shows or has picked (the timeline's group and boxes, the picked
  // effect, parameter subject, mesh, texture and curve, the thumbnails)
  // points into them, and the document objects nothing uses any more
  // (demo/document_objects.h). demoReplaced: a whole demo went, whose freed
  // memory is handed back to the system.
  void ReleaseUnused(bool demoReplaced);
  // Brings the demo to a state of the history and the controls with it.
  void RestoreState(const std::string& document);
  // The demo alone: in place, or read whole when that cannot be.
  void RestoreDocument(const std::string& document);
  // The sync tracks' keys of an undo state (see CSyncPanel::StateOf).
  void RestoreSyncKeys(std::string_view keys);

  // IPlaybackHost:
  CDemo& PlayingDemo() override { return *demo; }
  // The first frame's load; in the editor a folder without the document
  // says on the status line that this is a new demo.
  void LoadDocument(const std::string& fileName) override;
  void TakeReloadedDemo(std::unique_ptr<CDemo> reloaded) override;
  bool HasPreview() const override { return groupEditor != nullptr; }
  CGroup* PreviewedGroup() const override { return GetShownGroup(); }
  double AdvancePreview() override;
  double PreviewTime() const override { return GetPreviewTime(); }
  bool IsPreviewPlaying() const override;
  void SeekPreviewTo(double t) override;
  bool HoldPreviewAtEnd(bool loop) override;
  void TogglePreview() override;

  bool controlsBuilt_ = false;
  // Set while the application itself writes the parameter box or the
  // length box to show a value, whose echo is then no edit.
  bool echoing_ = false;
  // The player session: the clock, the frame, the playback keys.
  CPlaybackSession session_;
  // Undo tracking. The player makes no edits, so its history stays empty.
  CEditRecorder recorder_;
  // The editor's message boxes in place of the platform's, while editing.
  std::unique_ptr<CScopedMessageBoxes> ownMessageBoxes_;
  // While editing: errors of the debug output also on the status line, the
  // unsaved mark on the window title, the installed effect file copied into
  // a demo folder without one. Each is given back at the end.
  std::unique_ptr<CStatusErrors> statusErrors_;
  Orka::Platform::DebugOutput* previousDebugOutput_ = nullptr;
  std::unique_ptr<CDirtyTitle> dirtyTitle_;
  Orka::Platform::WindowTitle* previousTitle_ = nullptr;
  std::unique_ptr<CScopedEffectFileCopy> effectFileCopy_;
  // The controls F2 hid, to be shown again; empty while the panels show.
  std::vector<Orka::App::CControl*> hiddenPanels_;
  // What the editor made, replaced or took out (demos, texture and mesh
  // objects, modifiers): kept alive, since effects, thumbnails and the
  // parameter list may still point at them.
  CRestoredObjects kept_;
  std::unique_ptr<Orka::Patterns::IBuilder<CThumbnail>> thumbnailBuilder_;
  std::vector<Orka::App::CControl*> roots_;
  std::vector<Orka::App::CControl*> panels_[6];
  // Drags of numeric rows, the name picker and the tool tip.
  CParameterTools parameterTools_;
};

}  // namespace Mosa
