// The edit recorder on a document of plain text, without the editor's
// controls: what input changes is a step, what frames change is not, the
// document is read only where input arrives (never in a frame), undo and
// redo restore through the callback, and the Ctrl chords.
#include "editor/edit_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/window_message.h"

namespace Mosa {
namespace {

namespace VK = Orka::Platform::VK;

class EditRecorderTest : public ::testing::Test {
 protected:
  EditRecorderTest()
      : recorder([this] { return Read(); },
                 [this](const std::string& state) {
                   document = state;
                   // A control's report while the state comes back is no edit.
                   recorder.Record();
                 }) {}

  std::string Read() {
    ++reads;
    return document;
  }
  // What the frames change: the demo's own doing.
  void Frames(int count, const std::string& changeTo) {
    for (int k = 0; k < count; ++k) {
      document = changeTo;
      recorder.FrameDone();
    }
  }
  // A key press that changes the document to to, routed as the editor does.
  void KeyEdit(const std::string& to) {
    recorder.BeforeInput(true);
    document = to;
    recorder.Record();
    recorder.EndRun();
  }

  std::string document = "A";
  int reads = 0;
  CEditRecorder recorder;
};

TEST_F(EditRecorderTest, AnInputEditIsAStepThatUndoAndRedoRestore) {
  KeyEdit("B");
  ASSERT_EQ(recorder.History().UndoSteps(), 1u);
  EXPECT_TRUE(recorder.IsDirty());
  std::string label;
  EXPECT_TRUE(recorder.Undo(&label));
  EXPECT_EQ(document, "A");
  EXPECT_FALSE(recorder.IsDirty());
  EXPECT_TRUE(recorder.Redo(&label));
  EXPECT_EQ(document, "B");
  EXPECT_EQ(recorder.History().UndoSteps(), 1u) << "the restore's own report is no step";
  EXPECT_FALSE(recorder.Redo(&label));
  EXPECT_EQ(document, "B");
}

TEST_F(EditRecorderTest, FramesAreNeverReadAndWhatTheyChangeIsNoEdit) {
  const int before = reads;
  Frames(1000, "A'");
  EXPECT_EQ(reads, before) << "a frame costs no look at the document";
  // Pointer moves with no button down do not look either.
  for (int k = 0; k < 10; ++k) recorder.BeforeInput(false);
  EXPECT_EQ(reads, before);

  // The next edit's before is the document as the frames left it, so an
  // undo gives back exactly what a save just before the edit wrote.
  KeyEdit("B");
  ASSERT_EQ(recorder.History().UndoSteps(), 1u);
  std::string label;
  ASSERT_TRUE(recorder.Undo(&label));
  EXPECT_EQ(document, "A'");
  // A key that edits nothing, after frames changed the document: no step.
  Frames(3, "A''");
  KeyEdit("A''");
  EXPECT_EQ(recorder.History().UndoSteps(), 0u);
  EXPECT_EQ(recorder.History().RedoSteps(), 1u) << "and redo is kept";
}

TEST_F(EditRecorderTest, ADragOverFramesIsOneStepWithoutWhatTheFramesDid) {
  recorder.BeforeInput(true);
  recorder.BeginAction();
  recorder.NoteInput();
  document = "B";  // the press moved something
  recorder.NoteInput();
  Frames(2, "B'");  // the demo playing meanwhile
  recorder.BeforeInput(false);
  document = "C";
  recorder.NoteInput();
  Frames(2, "C'");
  recorder.BeforeInput(true);
  recorder.NoteInput();
  recorder.EndAction();
  EXPECT_EQ(recorder.History().UndoSteps(), 1u);
  std::string label;
  ASSERT_TRUE(recorder.Undo(&label));
  EXPECT_EQ(document, "A");
}

TEST_F(EditRecorderTest, ACommandCalledAfterFramesWithoutInputIsNoEdit) {
  Frames(2, "A'");
  recorder.Record();  // a save, say, with nothing typed or clicked since
  EXPECT_EQ(recorder.History().UndoSteps(), 0u);
  EXPECT_FALSE(recorder.IsDirty());
}

TEST_F(EditRecorderTest, StartForgetsTheHistoryAndTakesTheDocumentAsItStands) {
  KeyEdit("B");
  document = "loaded";
  recorder.Start();
  EXPECT_EQ(recorder.History().UndoSteps(), 0u);
  EXPECT_FALSE(recorder.IsDirty());
  KeyEdit("edited");
  std::string label;
  ASSERT_TRUE(recorder.Undo(&label));
  EXPECT_EQ(document, "loaded");
}

TEST_F(EditRecorderTest, ChordsOfCtrlAndShift) {
  using Chord = CEditRecorder::Chord;
  struct Case {
    const char* name;
    bool control, shift;
    int key;
    Chord chord;
  };
  const Case cases[] = {
      {"Z alone types", false, false, 'Z', Chord::kNone},
      {"Ctrl+Z undoes", true, false, 'Z', Chord::kUndo},
      {"Ctrl+Y redoes", true, false, 'Y', Chord::kRedo},
      {"Ctrl+Shift+Z redoes", true, true, 'Z', Chord::kRedo},
      {"Ctrl+X is none of them", true, false, 'X', Chord::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Orka::App::CModifierKeys held;
    held.control = c.control;
    held.shift = c.shift;
    EXPECT_EQ(CEditRecorder::ChordOf(VK::kControl, held), Chord::kModifier);
    EXPECT_EQ(CEditRecorder::ChordOf(VK::kShift, held), Chord::kModifier);
    EXPECT_EQ(CEditRecorder::ChordOf(c.key, held), c.chord);
    EXPECT_EQ(CEditRecorder::ChordOf(c.key, Orka::App::CModifierKeys{}), Chord::kNone)
        << "released, the keys are plain";
  }
}

}  // namespace
}  // namespace Mosa
