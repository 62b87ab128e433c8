// Mosa::CEditHistory: the editor's undo and redo history, kept as whole
// documents. Each step holds the demo document as the writer gives it (a
// few tens of kilobytes for a demo like the sample) just before the edit
// and just after it, so going back and saving gives exactly the bytes of
// a save made just before the edit, and going forward those of one made
// just after it.
//
// The two documents of a step are kept apart, not chained: between two
// edits the demo may change by itself (an effect that writes what it
// measures into its own parameters while it plays), and that is no edit.
//
// An edit recorded after an undo drops the steps that redo would have
// given back. The history keeps at most kMostSteps steps and kMostBytes of
// documents: past that, the oldest steps go first.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace Mosa {

class CEditHistory {
 public:
  static constexpr size_t kMostSteps = 200;
  static constexpr size_t kMostBytes = size_t{64} << 20;

  // An empty history (a load, "New Demo"), clean.
  void Reset();

  // Records an edit named label that turned before into after (nothing
  // when they are equal). Edits with the same non-empty run key that follow
  // one another directly (the characters typed into one box) make one step:
  // the later one's after replaces the step's, which keeps its before and
  // its label; a run that comes back to where it began leaves no step at
  // all. Any other record, undo or redo ends the run. True when a step was
  // made or changed.
  bool Record(std::string before, std::string after, const std::string& label,
              const std::string& runKey = {});
  // Ends the current run of edits, so that the next one is a step of its
  // own.
  void EndRun() { runKey_.clear(); }

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Steps back (or forward) one edit: the document to restore and, in
  // label, the name of the edit undone (or redone). Null when there is
  // nothing to undo (or redo); the history is then unchanged.
  const std::string* Undo(std::string* label);
  const std::string* Redo(std::string* label);

  // Steps that undo can reach, and steps that redo can.
  size_t UndoSteps() const { return done_; }
  size_t RedoSteps() const { return steps_.size() - done_; }
  // Bytes of all documents held.
  size_t Bytes() const { return bytes_; }
  // Whether the steps done differ from those done at the last MarkClean
  // (or Reset): the demo has edits not saved.
  bool IsDirty() const { return clean_ != done_; }
  void MarkClean() { clean_ = done_; }

 private:
  struct Step {
    std::string before, after, label;
  };
  static constexpr size_t kNever = static_cast<size_t>(-1);
  void DropRedo();

  std::deque<Step> steps_;
  size_t done_ = 0;  // steps_[0, done_) are done
  size_t bytes_ = 0;
  // The value of done_ at the clean point; kNever once the steps that led
  // there are gone.
  size_t clean_ = 0;
  std::string runKey_;
};

}  // namespace Mosa
