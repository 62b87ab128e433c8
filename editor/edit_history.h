// Mosa::CEditHistory: the editor's undo and redo history, kept as whole
// documents. Each state is the demo document as the writer gives it (a few
// tens of kilobytes for a demo like the sample), so going back to a state
// and saving gives exactly the bytes of the save made in that state.
//
// The history holds the state before the first edit and one state after
// each edit; the state at the cursor is the demo as it stands. An edit
// recorded after an undo drops the states that redo would have given back.
// It keeps at most kMostSteps edits and kMostBytes of documents: past that,
// the oldest states go first (the cursor's state always stays).
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace Mosa {

class CEditHistory {
 public:
  static constexpr size_t kMostSteps = 200;
  static constexpr size_t kMostBytes = size_t{64} << 20;

  // A new history whose only state is document (a load, "New Demo").
  void Reset(std::string document);

  // Records document as the state after an edit named label, unless it is
  // the current state. Edits with the same non-empty run key that follow
  // one another directly (the characters typed into one box) make one
  // step: the later replaces the earlier's state and keeps its label, and
  // a run that comes back to the state before it leaves no step at all.
  // Any other record, undo or redo ends the run. True when the current
  // state changed.
  bool Record(std::string document, const std::string& label, const std::string& runKey = {});
  // Ends the current run of edits, so that the next one is a step of its
  // own.
  void EndRun() { runKey_.clear(); }

  bool CanUndo() const { return cursor_ > 0; }
  bool CanRedo() const { return cursor_ + 1 < states_.size(); }
  // Steps back (or forward) one edit: the document to restore and, in
  // label, the name of the edit undone (or redone). Null when there is
  // nothing to undo (or redo); the history is then unchanged.
  const std::string* Undo(std::string* label);
  const std::string* Redo(std::string* label);

  // The document of the current state (empty before the first Reset).
  const std::string& Current() const;
  // Edits that undo can reach, and edits that redo can.
  size_t UndoSteps() const { return cursor_; }
  size_t RedoSteps() const { return states_.empty() ? 0 : states_.size() - 1 - cursor_; }
  // Bytes of all documents held.
  size_t Bytes() const { return bytes_; }
  // Whether the current state differs from the one the last MarkClean
  // (or Reset) saw: the demo has edits not saved.
  bool IsDirty() const;
  void MarkClean();

 private:
  struct State {
    std::string document;
    std::string label;  // the edit that led here; empty for the first state
    unsigned long long serial = 0;
  };
  void Push(State state);
  void DropOldest();

  std::deque<State> states_;
  size_t cursor_ = 0;
  size_t bytes_ = 0;
  std::string runKey_;
  unsigned long long nextSerial_ = 0;
  unsigned long long cleanSerial_ = 0;
};

}  // namespace Mosa
