// The edit history on its own: steps, runs of typed edits, redo dropped by
// a new edit, the bounds, and the clean point.
#include "editor/edit_history.h"

#include <gtest/gtest.h>

#include <string>

namespace Mosa {
namespace {

TEST(EditHistoryTest, UndoGivesEachStepsBeforeAndRedoItsAfter) {
  CEditHistory history;
  EXPECT_TRUE(history.Record("A", "B", "first"));
  // The demo changed by itself between the edits (B became B'): each step
  // keeps its own two documents.
  EXPECT_TRUE(history.Record("B'", "C", "second"));
  EXPECT_FALSE(history.Record("C", "C", "nothing changed"));
  EXPECT_EQ(history.UndoSteps(), 2u);

  std::string label;
  EXPECT_EQ(*history.Undo(&label), "B'");
  EXPECT_EQ(label, "second");
  EXPECT_EQ(*history.Undo(&label), "A");
  EXPECT_EQ(label, "first");
  EXPECT_EQ(history.Undo(&label), nullptr);  // nothing to undo: nothing moves
  EXPECT_EQ(history.UndoSteps(), 0u);

  EXPECT_EQ(*history.Redo(&label), "B");
  EXPECT_EQ(label, "first");
  EXPECT_EQ(*history.Redo(&label), "C");
  EXPECT_EQ(label, "second");
  EXPECT_EQ(history.Redo(&label), nullptr);
  EXPECT_EQ(history.RedoSteps(), 0u);
}

TEST(EditHistoryTest, AnEditAfterAnUndoDropsWhatRedoWouldHaveGiven) {
  CEditHistory history;
  history.Record("A", "B", "b");
  history.Record("B", "C", "c");
  history.Undo(nullptr);
  history.Record("B", "D", "d");
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(*history.Undo(nullptr), "B");
  EXPECT_EQ(*history.Undo(nullptr), "A");
  EXPECT_EQ(history.Bytes(), 4u);  // A-B and B-D
}

TEST(EditHistoryTest, EditsOfOneRunAreOneStepUntilSomethingElseHappens) {
  struct Case {
    const char* what;
    void (*between)(CEditHistory&);
    size_t steps;
    const char* lastBefore;  // what undoing the last step gives
  };
  const Case cases[] = {
      {"the run goes on", [](CEditHistory&) {}, 1, "0"},
      {"the run is ended", [](CEditHistory& h) { h.EndRun(); }, 2, "012"},
      {"another edit comes between", [](CEditHistory& h) { h.Record("012", "X", "other"); }, 3,
       "012"},
      {"an undo comes between", [](CEditHistory& h) { h.Undo(nullptr); }, 1, "012"},
  };
  for (const Case& c : cases) {
    CEditHistory history;
    history.Record("0", "01", "typed", "box");
    history.Record("01", "012", "typed again", "box");
    c.between(history);
    history.Record("012", "0123", "typed more", "box");
    EXPECT_EQ(history.UndoSteps(), c.steps) << c.what;
    std::string label;
    history.Undo(&label);
    EXPECT_NE(label, "typed again") << c.what << ": a run keeps its first name";
    history.Redo(nullptr);
    EXPECT_EQ(*history.Undo(nullptr), c.lastBefore) << c.what;
  }
}

TEST(EditHistoryTest, ARunThatComesBackToWhereItBeganLeavesNoStep) {
  CEditHistory history;
  history.Record("1", "", "typed", "box");  // backspace
  history.Record("", "1", "typed", "box");  // the same value again
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.IsDirty());
}

TEST(EditHistoryTest, TheOldestStepsGoPastTheStepBound) {
  CEditHistory history;
  for (size_t k = 0; k < CEditHistory::kMostSteps + 5; ++k)
    history.Record(std::to_string(k), std::to_string(k + 1), "k");
  EXPECT_EQ(history.UndoSteps(), CEditHistory::kMostSteps);
  const std::string* state = nullptr;
  while (history.CanUndo()) state = history.Undo(nullptr);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(*state, "5");  // the steps from 0 to 5 fell off
}

TEST(EditHistoryTest, TheOldestStepsGoPastTheByteBound) {
  CEditHistory history;
  const std::string big(CEditHistory::kMostBytes / 8 + 1, 'x');
  for (int k = 0; k < 6; ++k)
    history.Record(big + std::to_string(k), big + std::to_string(k + 1), "k");
  EXPECT_LE(history.Bytes(), CEditHistory::kMostBytes);
  EXPECT_EQ(history.UndoSteps(), 3u);  // three steps of two documents fit
  EXPECT_EQ(*history.Undo(nullptr), big + "5");
}

TEST(EditHistoryTest, DirtyUntilMarkedCleanAndAgainAfterAnUndoPastTheMark) {
  CEditHistory history;
  EXPECT_FALSE(history.IsDirty());
  history.Record("A", "B", "b");
  EXPECT_TRUE(history.IsDirty());
  history.MarkClean();
  EXPECT_FALSE(history.IsDirty());
  history.Undo(nullptr);
  EXPECT_TRUE(history.IsDirty());
  history.Redo(nullptr);
  EXPECT_FALSE(history.IsDirty());
  // Undone and replaced by another edit: the saved state is out of reach.
  history.Undo(nullptr);
  history.Record("A", "C", "c");
  history.Undo(nullptr);
  EXPECT_TRUE(history.IsDirty());
  history.Reset();
  EXPECT_FALSE(history.IsDirty());
}

}  // namespace
}  // namespace Mosa
