// The edit history on its own: steps, runs of typed edits, redo dropped by
// a new edit, the bounds, and the dirty mark.
#include "editor/edit_history.h"

#include <gtest/gtest.h>

#include <string>

namespace Mosa {
namespace {

TEST(EditHistoryTest, UndoAndRedoWalkTheStatesAndNameTheEdits) {
  CEditHistory history;
  history.Reset("A");
  EXPECT_TRUE(history.Record("B", "first"));
  EXPECT_TRUE(history.Record("C", "second"));
  EXPECT_FALSE(history.Record("C", "nothing changed"));
  EXPECT_EQ(history.UndoSteps(), 2u);

  std::string label;
  ASSERT_NE(history.Undo(&label), nullptr);
  EXPECT_EQ(history.Current(), "B");
  EXPECT_EQ(label, "second");
  ASSERT_NE(history.Undo(&label), nullptr);
  EXPECT_EQ(history.Current(), "A");
  EXPECT_EQ(label, "first");
  EXPECT_EQ(history.Undo(&label), nullptr);  // nothing to undo: nothing moves
  EXPECT_EQ(history.Current(), "A");

  ASSERT_NE(history.Redo(&label), nullptr);
  EXPECT_EQ(label, "first");
  EXPECT_EQ(*history.Redo(&label), "C");
  EXPECT_EQ(label, "second");
  EXPECT_EQ(history.Redo(&label), nullptr);
  EXPECT_EQ(history.Current(), "C");
}

TEST(EditHistoryTest, AnEditAfterAnUndoDropsWhatRedoWouldHaveGiven) {
  CEditHistory history;
  history.Reset("A");
  history.Record("B", "b");
  history.Record("C", "c");
  history.Undo(nullptr);
  history.Record("D", "d");
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(*history.Undo(nullptr), "B");
  EXPECT_EQ(*history.Undo(nullptr), "A");
  EXPECT_EQ(history.Bytes(), 3u);  // A, B and D
}

TEST(EditHistoryTest, EditsOfOneRunAreOneStepUntilSomethingElseHappens) {
  struct Case {
    const char* what;
    void (*between)(CEditHistory&);
    size_t steps;
  };
  const Case cases[] = {
      {"the run goes on", [](CEditHistory&) {}, 1},
      {"the run is ended", [](CEditHistory& h) { h.EndRun(); }, 2},
      {"another edit comes between", [](CEditHistory& h) { h.Record("X", "other"); }, 3},
      {"an undo comes between", [](CEditHistory& h) { h.Undo(nullptr); }, 1},
  };
  for (const Case& c : cases) {
    CEditHistory history;
    history.Reset("0");
    history.Record("01", "typed", "box");
    history.Record("012", "typed again", "box");
    c.between(history);
    history.Record("0123", "typed more", "box");
    EXPECT_EQ(history.UndoSteps(), c.steps) << c.what;
    EXPECT_EQ(history.Current(), "0123") << c.what;
    std::string label;
    history.Undo(&label);
    EXPECT_NE(label, "typed again") << c.what << ": a run keeps its first name";
  }
}

TEST(EditHistoryTest, ARunThatComesBackToWhereItBeganLeavesNoStep) {
  CEditHistory history;
  history.Reset("1");
  history.Record("", "typed", "box");   // backspace
  history.Record("1", "typed", "box");  // the same value again
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(history.Current(), "1");
}

TEST(EditHistoryTest, TheOldestStepsGoPastTheStepBound) {
  CEditHistory history;
  history.Reset("start");
  for (size_t k = 0; k < CEditHistory::kMostSteps + 5; ++k) history.Record(std::to_string(k), "k");
  EXPECT_EQ(history.UndoSteps(), CEditHistory::kMostSteps);
  const std::string* state = nullptr;
  while (history.CanUndo()) state = history.Undo(nullptr);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(*state, "4");  // 0 to 3 and "start" fell off
}

TEST(EditHistoryTest, TheOldestStepsGoPastTheByteBound) {
  CEditHistory history;
  const std::string big(CEditHistory::kMostBytes / 4 + 1, 'x');
  history.Reset(big + "0");
  for (int k = 1; k <= 6; ++k) history.Record(big + std::to_string(k), "k");
  EXPECT_LE(history.Bytes(), CEditHistory::kMostBytes);
  EXPECT_EQ(history.UndoSteps(), 2u);  // three states fit
  EXPECT_EQ(history.Current(), big + "6");
}

TEST(EditHistoryTest, DirtyUntilMarkedCleanAndAgainAfterAnUndoPastTheMark) {
  CEditHistory history;
  history.Reset("A");
  EXPECT_FALSE(history.IsDirty());
  history.Record("B", "b");
  EXPECT_TRUE(history.IsDirty());
  history.MarkClean();
  EXPECT_FALSE(history.IsDirty());
  history.Undo(nullptr);
  EXPECT_TRUE(history.IsDirty());
  history.Redo(nullptr);
  EXPECT_FALSE(history.IsDirty());
  history.Reset("C");
  EXPECT_FALSE(history.IsDirty());
}

}  // namespace
}  // namespace Mosa
