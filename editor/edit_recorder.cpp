// The edit recorder: actions, the looks at the document, undo and redo.
#include "editor/edit_recorder.h"

#include <utility>

#include "editor/document_change.h"
#include "platform/window_message.h"

namespace Mosa {

namespace VK = Orka::Platform::VK;

CEditRecorder::CEditRecorder(DocumentFn document, RestoreFn restore)
    : document_(std::move(document)), restore_(std::move(restore)) {
  Start();
}

void CEditRecorder::Start() {
  history_.Reset();
  latest_ = document_();
  framesSinceLook_ = false;
  actionOpen_ = false;
  actionStart_.clear();
}

void CEditRecorder::CatchUp() {
  framesSinceLook_ = false;
  std::string now = document_();
  if (now == latest_) return;
  // What the demo changed by itself while it rendered is no edit; while an
  // action is open it is kept out of the action's name.
  if (actionOpen_) {
    for (std::string& change : DocumentChanges(latest_, now)) drift_.insert(std::move(change));
  }
  latest_ = std::move(now);
}

void CEditRecorder::BeforeInput(bool mayEdit) {
  if (restoring_ || !framesSinceLook_ || (!mayEdit && !actionOpen_)) return;
  CatchUp();
}

void CEditRecorder::BeginAction() {
  if (restoring_ || actionOpen_) return;
  actionOpen_ = true;
  actionEdited_ = false;
  actionStart_ = latest_;
  drift_.clear();
}

void CEditRecorder::NoteInput() {
  if (restoring_) return;
  // Frames ran and no input arrived since (a command called directly): what
  // changed is theirs.
  if (framesSinceLook_) {
    CatchUp();
    return;
  }
  std::string now = document_();
  if (now == latest_) return;
  BeginAction();
  actionEdited_ = true;
  latest_ = std::move(now);
}

void CEditRecorder::EndAction(const std::string& runKey) {
  if (!actionOpen_) return;
  actionOpen_ = false;
  if (actionEdited_) {
    const std::vector<std::string> changes = DocumentChanges(actionStart_, latest_);
    const std::string label = DescribeChanges(changes, drift_);
    history_.Record(std::move(actionStart_), latest_, label, runKey);
    if (onStep) onStep(changes);
  }
  actionStart_.clear();
}

void CEditRecorder::Record(const std::string& runKey) {
  NoteInput();
  EndAction(runKey);
}

CEditRecorder::Chord CEditRecorder::ChordOf(int key, const Orka::App::CModifierKeys& held) {
  if (key == VK::kControl || key == VK::kShift) return Chord::kModifier;
  if (!held.control) return Chord::kNone;
  if (key == 'Z' && !held.shift) return Chord::kUndo;
  if (key == 'Y' || key == 'Z') return Chord::kRedo;
  return Chord::kNone;
}

bool CEditRecorder::Undo(std::string* label) { return Step(&CEditHistory::Undo, label); }

bool CEditRecorder::Redo(std::string* label) { return Step(&CEditHistory::Redo, label); }

bool CEditRecorder::Step(const std::string* (CEditHistory::*step)(std::string*),
                         std::string* label) {
  // An action still open (a drag) is a step before it is undone.
  Record();
  const std::string* state = (history_.*step)(label);
  if (!state) return false;
  restoring_ = true;
  restore_(*state);
  restoring_ = false;
  latest_ = document_();
  framesSinceLook_ = false;
  return true;
}

}  // namespace Mosa
