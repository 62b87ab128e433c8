// Mosa::CEditRecorder: turns what input does to the demo into steps of the
// edit history (CEditHistory), and undoes and redoes them.
//
// An action is what input does from a press to its release (a drag), or
// one key, or the characters typed in a row into one box. The recorder
// looks at the document only where edits are made: when input arrives
// (BeforeRouting) and after it was heard (NoteInput); never in a frame, so
// a frame costs the same whatever the document's size. What frames change
// between inputs (an effect writing what it measures into its parameters)
// is the demo's own doing: the next input takes the document as it stands
// then, and such changes within an action stay out of the action's name.
//
// Ctrl+Z goes back one step, Ctrl+Y or Ctrl+Shift+Z forward.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/input_routing.h"
#include "editor/edit_history.h"

namespace Mosa {

class CEditRecorder {
 public:
  // The demo's document as a save writes it now.
  using DocumentFn = std::function<std::string()>;
  // Brings the demo (and whatever shows it) to a document of the history.
  using RestoreFn = std::function<void(const std::string&)>;

  CEditRecorder(DocumentFn document, RestoreFn restore);

  // Told of every step input records, with the step's named changes (see
  // DocumentChanges); not of undo and redo.
  std::function<void(const std::vector<std::string>& changes)> onStep;

  // A new, empty history from the document as it stands (a load, a new demo).
  void Start();

  // A frame was rendered: the document may have changed by itself.
  void FrameDone() { framesSinceLook_ = true; }
  // Input arrives. mayEdit: it can change the demo (anything but a pointer
  // move with no button down). Takes the document as the frames left it.
  void BeforeInput(bool mayEdit);

  // A press (or the first input that edits) opens an action; NoteInput
  // looks at the document after each input of it; EndAction records a step
  // from the document before the action to the one after, when input
  // changed anything; runKey as in CEditHistory::Record.
  void BeginAction();
  void NoteInput();
  void EndAction(const std::string& runKey = {});
  // NoteInput and EndAction: an input that is an action of its own.
  void Record(const std::string& runKey = {});
  void EndRun() { history_.EndRun(); }
  bool IsActionOpen() const { return actionOpen_; }

  // What a key means to the history.
  enum class Chord { kNone, kModifier, kUndo, kRedo };
  // key pressed with held down (as the input routing tracks them, message
  // boxes or not): Z with Ctrl is undo, Y or Shift+Z with Ctrl is redo.
  static Chord ChordOf(int key, const Orka::App::CModifierKeys& held);

  // Steps back (forward): records an open action first, restores the
  // state before (after) the step and gives the edit's name in label.
  // False when there is nothing to undo (redo).
  bool Undo(std::string* label);
  bool Redo(std::string* label);
  // While a restore runs: what it makes the controls report is no edit.
  bool IsRestoring() const { return restoring_; }

  bool IsDirty() const { return history_.IsDirty(); }
  void MarkClean() { history_.MarkClean(); }
  const CEditHistory& History() const { return history_; }

 private:
  bool Step(const std::string* (CEditHistory::*step)(std::string*), std::string* label);
  // The document now in place of latest_; what changed goes to drift_ while
  // an action is open.
  void CatchUp();

  DocumentFn document_;
  RestoreFn restore_;
  CEditHistory history_;
  // The document after the last input the recorder looked at, and whether
  // frames ran since.
  std::string latest_;
  bool framesSinceLook_ = false;
  // The open action: the document before it, whether input changed it,
  // and what frames changed meanwhile.
  bool actionOpen_ = false;
  bool actionEdited_ = false;
  std::string actionStart_;
  std::set<std::string> drift_;
  bool restoring_ = false;
};

}  // namespace Mosa
