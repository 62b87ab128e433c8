// Mosa::CMosa: the editor application, the one application object of the
// program. It owns the current demo and the demo clock, builds the editor's
// controls when the device is created and is the handler of nearly all of
// them: every control reports to it under a fixed id (CMosa::Id), and it
// turns those reports into commands on the demo (load, save, new demo,
// textures, meshes, operators, groups, effects, parameter editing, panel
// switching, the preview's play and pause).
//
// Its per-frame operation is the playback frame: the first frame loads
// "demo.dem"; after that the player advances the demo time with the
// millisecond timer, ends the process once the demo time passes the length
// of "main" (or, looping, starts "main" again) and renders the demo. The editor (editing) renders the group the
// group editor shows at the preview time instead (the music plays only
// while the preview does), never ends with the demo,
// and draws the control tree over the picture, with the editor's message
// boxes on top. Without editing no input reaches the controls.
//
// The playback keys (CPlaybackKeys) pause, resume and seek the player's
// demo clock, with the music following, or the editor's preview; F1 shows
// the playback overlay over everything, in either.
//
// [SECTION] index of mosa.cpp: construction, building the controls, panels,
// commands, selections, text edits, keys, undo and redo, the document,
// textures, meshes, operators, groups and effects, parameters, list
// refreshes, the frame and drawing.
//
// Undo and redo: every edit of the demo, wherever in the editor it is made,
// becomes one step of the edit history (CEditHistory), which keeps the
// demo's document before and after each step. The editor looks at the
// document after each input it hears and after each frame: what input
// changed is an edit, what a frame changed (an effect writing what it
// measures into its parameters) is not. A press and everything until its
// release (a drag) is one step, so is a key, and so are the characters
// typed in a row into one box. Ctrl+Z goes back one step, Ctrl+Y or
// Ctrl+Shift+Z forward, also while a text box has the focus; the window
// title says what was undone or redone. Loading a demo or "New Demo"
// starts a new history.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "base/demo_player.h"
#include "demo/demo.h"
#include "demo/effect_profiler.h"
#include "editor/cost_strip.h"
#include "editor/document_restore.h"
#include "editor/edit_history.h"
#include "editor/group_editor_host.h"
#include "editor/image_browser_host.h"
#include "editor/message_box.h"
#include "editor/playback_keys.h"
#include "editor/playback_overlay.h"
#include "editor/preview_clock.h"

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
class CGroupEditor;
class CSyncClient;
class CImageBrowser;
class CMosaMesh;
class CTexture;
class CThumbnail;
class IMeshModifier;
class IMosaModifier;
class ITextureModifier;

class CMosa : public Orka::App::CApplication,
              public IDemoPlayer,
              public IGroupEditorHost,
              public IImageBrowserHost {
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
  };

  // The panel groups that the tab buttons switch.
  enum class Panel { kEffects, kTextures, kGroups, kModifiers, kMeshes };

  // Starts with a fresh demo (one empty group "main") and registers itself
  // as the demo player. editing makes it the editor: the controls take
  // input and are drawn, the message boxes are the editor's own, and the
  // demo does not end the process.
  explicit CMosa(bool editing = false);
  // Releases the controls it built and gives the message-box service back;
  // messages nobody dismissed go to the debug output, so none is lost (a
  // framework error that ends the loop, say).
  ~CMosa() override;

  bool IsEditing() const { return editing_; }
  // For output that must end (offline rendering without a frame limit):
  // the player refuses a demo that would play for ever (no group "main",
  // or one of no finite length) once it is loaded, with a line on the
  // debug output, and ends the process with exit code 1.
  void RefuseEndlessDemo() { refuseEndless_ = true; }
  // Times every playback frame with profiler (not owned; null: none), and
  // while editing the frames of the playing preview, which feed the
  // timeline's cost strip. The editor times its preview with a profiler of
  // its own unless given one.
  void SetProfiler(CEffectProfiler* profiler);
  CEffectProfiler* GetProfiler() const { return profiler_; }
  const CCostStrip& GetCostStrip() const { return costStrip_; }
  // The player starts again at 0 when "main" is over instead of ending (the
  // music with it); the editor's preview starts again at the end of the
  // shown group.
  void LoopDemo() { loop_ = true; }
  // Playback begins at seconds, a number of at least 0: the player's demo
  // time (a start past the end of "main" is refused, as an endless demo is),
  // or the editor's preview.
  void StartAt(double seconds) { startTime_ = seconds; }
  // Whether the player's demo clock stands still (Space).
  bool IsPlayerPaused() const { return !playerClock_.IsPlaying(); }
  // Follows a sync tracker (not owned; null: none): every frame the client
  // moves the player's clock, or the editor's preview, as the tracker
  // seeks and pauses, and the window title says how the connection is.
  // The player then does not end with "main": it stops at its end.
  void FollowTracker(CSyncClient* client);

  // --- CApplication and CHandler --------------------------------------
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
  bool ControlsTakeInput() const override { return editing_; }
  // The message box while it shows a message; null otherwise.
  Orka::App::CControl* GetModalControl() override;

  // --- IDemoPlayer ---------------------------------------------------------
  double GetDemoTime() const override { return demoTime; }
  CDemo* GetDemo() const override { return demo.get(); }

  // --- IGroupEditorHost and IImageBrowserHost ----------------------------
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

  // --- Operations of the commands ------------------------------------------
  // A group of the current demo, or null.
  CGroup* FindGroup(const std::string& name) const { return demo->FindGroup(name); }
  // The group the group editor shows; null when none (or no controls).
  CGroup* GetShownGroup() const;
  // The preview time of the group editor: the clock minus the offset while
  // playing, the paused position otherwise; 0 without controls.
  double GetPreviewTime() const;

  // --- Commands --------------------------------------------------------------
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
  // tracks its parameters name are made, as after a load.
  bool SaveDemo(const std::string& fileName);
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

  // --- Undo and redo --------------------------------------------------------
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
  bool IsDirty() const { return history.IsDirty(); }

  CEditHistory history;

  // --- List refreshes ---------------------------------------------------------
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

  // --- Panels ---------------------------------------------------------------
  void ShowPanel(Panel panel);
  void HideAllPanels();
  // Hides the File panel and shows the Textures panel.
  void CloseFilePanel();
  // The controls of a panel group.
  const std::vector<Orka::App::CControl*>& PanelMembers(Panel panel) const;

  // Draws the control tree over the picture (in the toolkit's drawing
  // state): the visible roots in creation order, the open File panel over
  // them and the message box on top.
  void DrawControls();

  // The document the first frame loads.
  static constexpr const char* kDefaultDocument = "demo.dem";

  std::unique_ptr<CDemo> demo;  // never null
  double demoTime = 0.0;        // seconds, written by the playback frame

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
  Orka::App::CControl* filePanel = nullptr;
  Orka::App::Controls::CButton* newDemoButton = nullptr;
  Orka::App::Controls::CButton* buildDemoButton = nullptr;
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
  void TogglePreview();
  // The timeline shows group, and the length box its length.
  void ShowInTimeline(CGroup* group);
  void SwapCurvesAndTimeline();
  // The length, start and end boxes show the values they edit now.
  void ShowBoxValues();
  // Forgets the parameter list's subject when it is going away.
  void ForgetSubject(const CModifier* subject);
  // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z; true when key was one of them. Keeps
  // track of the Ctrl and Shift keys.
  bool OnHistoryKey(int key);
  // Undo or redo through step; the window title says done and the edit's
  // name, or nothing.
  bool StepThroughHistory(const std::string* (CEditHistory::*step)(std::string*),
                          const char* done, const char* nothing);
  // A new, empty history from the demo as it stands.
  void StartHistory();
  // Makes next the edited demo, keeping the replaced one alive, with a new
  // history.
  void ReplaceDemo(std::unique_ptr<CDemo> next);
  // Actions: what input does from a press to its release, or one key. An
  // action opens at a press or at the first input that edits, notes the
  // document after each input, and on its end records a step from the
  // document before it to the one after, when input changed anything.
  void BeginAction();
  void NoteInput();
  void EndAction(const std::string& runKey = {});
  // After a frame's rendering: what it changed is the demo's own doing.
  void NoteFrame();
  // Brings the demo to a state of the history and the controls with it.
  void RestoreState(const std::string& document);
  void Playback();
  // The player's document changed on disk: the demo read again replaces
  // the one playing, at the same demo time; one that does not read whole
  // leaves it playing.
  void FollowDocumentChange();
  // The profiler, if any, starts timing a frame at the demo time.
  void BeginProfiledFrame();
  void RefuseIfEndless();
  void EditorFrame();
  // The playback keys (CPlaybackKeys): in the player they drive the demo
  // clock, in the editor the preview, unless a text box has the focus
  // (whatever it types is its own). True when key was one of them.
  bool OnPlaybackKey(int key);
  // The first frame's part of playback: the start time, and the play length
  // an offline render shows its progress against.
  void BeginPlayback();
  // The player's demo clock, the demo and its music go to t.
  void SeekPlayer(double t);
  // The tracker's frame: the client's poll, the title, the stop at the end.
  void FollowTrackerFrame();
  class CTrackerClock;

  bool editing_ = false;
  bool controlsBuilt_ = false;
  // Set while the application itself writes the parameter box or the
  // length box to show a value, whose echo is then no edit.
  bool echoing_ = false;
  bool firstFrame_ = true;
  uint64_t documentVersion_ = 0;  // of kDefaultDocument on disk when loaded
  bool refuseEndless_ = false;
  // Frame timing: the profiler in use, the editor's own one, the costs the
  // timeline shows, and the number of the next frame timed.
  CEffectProfiler* profiler_ = nullptr;
  std::unique_ptr<CEffectProfiler> ownProfiler_;
  CCostStrip costStrip_;
  uint64_t profiledFrames_ = 0;
  bool loop_ = false;
  double startTime_ = 0.0;
  // The player's demo clock: it follows the millisecond timer from the
  // first drawn frame on, playing unless paused.
  CPreviewClock playerClock_;
  CSyncClient* syncClient_ = nullptr;
  std::unique_ptr<CTrackerClock> trackerClock_;
  uint64_t syncStatusShown_ = 0;
  CPlaybackKeys playbackKeys_;
  CPlaybackOverlay overlay_;
  // The message-box service in use before the editor put its own in place.
  Orka::Platform::MessageBoxes* previousMessageBoxes_ = nullptr;
  // Demos replaced by loads, kept until the application ends.
  std::vector<std::unique_ptr<CDemo>> replacedDemos_;
  // Texture and mesh objects the editor made, and the modifiers it took out
  // of their stacks: kept alive, since effects, thumbnails and the
  // parameter list may still point at them.
  std::vector<std::unique_ptr<CTexture>> madeTextures_;
  std::vector<std::unique_ptr<CMosaMesh>> madeMeshes_;
  std::vector<std::unique_ptr<ITextureModifier>> removedTextureModifiers_;
  std::vector<std::unique_ptr<IMeshModifier>> removedMeshModifiers_;
  // What restores of history states made and took out.
  CRestoredObjects restored_;
  // The document after the last input or frame the editor looked at.
  std::string latest_;
  // The open action: the document before it, whether input changed it,
  // and the changes frames made meanwhile.
  bool actionOpen_ = false;
  bool restoring_ = false;  // while RestoreState brings the controls back
  bool actionEdited_ = false;
  std::string actionStart_;
  std::set<std::string> drift_;
  bool controlDown_ = false;
  bool shiftDown_ = false;
  std::unique_ptr<Orka::Patterns::IBuilder<CThumbnail>> thumbnailBuilder_;
  std::vector<Orka::App::CControl*> roots_;
  std::vector<Orka::App::CControl*> panels_[5];
};

}  // namespace Mosa
