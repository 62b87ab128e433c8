// The editor's history of document states: recording, runs, undo, redo and
// the bounds.
#include "editor/edit_history.h"

#include <utility>

namespace Mosa {

void CEditHistory::Reset(std::string document) {
  states_.clear();
  cursor_ = 0;
  bytes_ = 0;
  runKey_.clear();
  Push(State{std::move(document), {}, 0});
  cleanSerial_ = states_.back().serial;
}

void CEditHistory::Push(State state) {
  state.serial = ++nextSerial_;
  bytes_ += state.document.size();
  states_.push_back(std::move(state));
}

void CEditHistory::DropOldest() {
  bytes_ -= states_.front().document.size();
  states_.pop_front();
  --cursor_;
}

bool CEditHistory::Record(std::string document, const std::string& label,
                          const std::string& runKey) {
  if (states_.empty()) {
    Reset(std::move(document));
    return true;
  }
  const bool continuesRun = !runKey.empty() && runKey == runKey_ && cursor_ > 0;
  runKey_ = runKey;
  if (document == Current()) return false;

  // Redo is gone once the demo takes another way.
  while (CanRedo()) {
    bytes_ -= states_.back().document.size();
    states_.pop_back();
  }
  if (continuesRun) {
    State& last = states_.back();
    if (document == states_[cursor_ - 1].document) {
      // The run came back to where it started: no edit is left of it.
      bytes_ -= last.document.size();
      states_.pop_back();
      --cursor_;
      runKey_.clear();
      return true;
    }
    bytes_ += document.size();
    bytes_ -= last.document.size();
    last.document = std::move(document);
    last.serial = ++nextSerial_;
    return true;
  }
  Push(State{std::move(document), label, 0});
  ++cursor_;
  while (cursor_ > kMostSteps || (bytes_ > kMostBytes && cursor_ > 0)) DropOldest();
  return true;
}

const std::string* CEditHistory::Undo(std::string* label) {
  runKey_.clear();
  if (!CanUndo()) return nullptr;
  if (label) *label = states_[cursor_].label;
  --cursor_;
  return &states_[cursor_].document;
}

const std::string* CEditHistory::Redo(std::string* label) {
  runKey_.clear();
  if (!CanRedo()) return nullptr;
  ++cursor_;
  if (label) *label = states_[cursor_].label;
  return &states_[cursor_].document;
}

const std::string& CEditHistory::Current() const {
  static const std::string kNone;
  return states_.empty() ? kNone : states_[cursor_].document;
}

bool CEditHistory::IsDirty() const {
  return !states_.empty() && states_[cursor_].serial != cleanSerial_;
}

void CEditHistory::MarkClean() {
  if (!states_.empty()) cleanSerial_ = states_[cursor_].serial;
}

}  // namespace Mosa
