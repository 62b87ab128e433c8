// The editor's history of edits: recording, runs, undo, redo, the bounds
// and the clean point.
#include "editor/edit_history.h"

#include <utility>

namespace Mosa {

void CEditHistory::Reset() {
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
  clean_ = 0;
  runKey_.clear();
}

void CEditHistory::DropRedo() {
  while (CanRedo()) {
    bytes_ -= steps_.back().before.size() + steps_.back().after.size();
    steps_.pop_back();
  }
  // The clean state lay on the way redo would have taken.
  if (clean_ != kNever && clean_ > done_) clean_ = kNever;
}

bool CEditHistory::Record(std::string before, std::string after, const std::string& label,
                          const std::string& runKey) {
  const bool continuesRun = !runKey.empty() && runKey == runKey_ && done_ > 0 && !CanRedo();
  runKey_ = runKey;
  if (before == after) return false;
  DropRedo();

  if (continuesRun) {
    Step& last = steps_.back();
    // The step's end moves: the state the clean point saw is gone.
    if (clean_ == done_) clean_ = kNever;
    bytes_ -= last.after.size();
    if (after == last.before) {
      // The run came back to where it began: no edit is left of it.
      bytes_ -= last.before.size();
      steps_.pop_back();
      --done_;
      runKey_.clear();
      return true;
    }
    bytes_ += after.size();
    last.after = std::move(after);
    return true;
  }

  bytes_ += before.size() + after.size();
  steps_.push_back(Step{std::move(before), std::move(after), label});
  ++done_;
  while (done_ > 1 && (done_ > kMostSteps || bytes_ > kMostBytes)) {
    bytes_ -= steps_.front().before.size() + steps_.front().after.size();
    steps_.pop_front();
    --done_;
    clean_ = clean_ == kNever || clean_ == 0 ? kNever : clean_ - 1;
  }
  return true;
}

const std::string* CEditHistory::Undo(std::string* label) {
  runKey_.clear();
  if (!CanUndo()) return nullptr;
  --done_;
  if (label) *label = steps_[done_].label;
  return &steps_[done_].before;
}

const std::string* CEditHistory::Redo(std::string* label) {
  runKey_.clear();
  if (!CanRedo()) return nullptr;
  if (label) *label = steps_[done_].label;
  return &steps_[done_++].after;
}

}  // namespace Mosa
