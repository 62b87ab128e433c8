// Undo and redo in the editor's real window, as a user works: the program
// runs under an Xvfb server of its own and xdotool clicks, drags and
// presses keys. An effect box is made on the timeline and dragged to
// another time and row; Ctrl+Z puts it back where it was, Ctrl+Y moves it
// again, and the window title says so each time; the saves made on the way
// are byte for byte the saves made before and after the drag. A save past
// the file-size limit fails and keeps the edits. Every step waits for what it expects on the screen
// (or on disk) with a deadline; screenshots go to undo-window-out/ of the
// build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "app/builder_set.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/effect.h"
#include "patterns/object_registry.h"
#include "tests/support/child_process.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;
using Clock = std::chrono::steady_clock;

constexpr const char* kShots = "undo-window-out";

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "Save Demo" under fileName (the save box holds "demo.dem" or the name of
// the last save, nameLength characters); the document once it is written.
std::string SaveAs(EditorSession& editor, const std::string& folder, const std::string& fileName,
                   int nameLength) {
  EXPECT_TRUE(editor.SaveAs(folder, fileName, nameLength)) << fileName << " was not saved";
  return FileBytes(folder + "/" + fileName);
}

class UndoWindowTest : public XWindowTest {};

TEST_F(UndoWindowTest, CtrlZPutsADraggedEffectBackAndCtrlYMovesItAgain) {
  const int cameraRow = EffectClassRow("Mosa::CEffectCamera");
  ASSERT_GE(cameraRow, 0);
  TempFolder work;

  EditorSession editor(display->Display(), screen.get(), work.Path());
  Image first;
  ASSERT_TRUE(editor.StartOnEmptyFolder(&first));
  SessionSteps steps(editor, kShots, first);

  // A camera clicked into the top row, then saved.
  editor.Click(Row(0.0f, 0.05f, cameraRow));
  editor.Click(Place{0.40f, RowY(0)});
  const Image created = steps.Step("01_effect_created", kTimeline);
  const std::string beforeDrag = SaveAs(editor, work.Path(), "before.dem", 8);

  // Dragged right and two rows down, then saved.
  editor.Drag(Place{0.45f, RowY(0)}, Place{0.60f, RowY(2)});
  const Image dragged = steps.Step("02_effect_dragged", kTimeline);
  const std::string afterDrag = SaveAs(editor, work.Path(), "after.dem", 10);
  ASSERT_NE(afterDrag, beforeDrag);

  // Ctrl+Z: the box is back where it was made, and a save gives the
  // document saved before the drag.
  editor.Key("ctrl+z");
  const Image undone = steps.Step("03_ctrl_z", kTimeline);
  EXPECT_EQ(DifferingShare(undone, created, kTimeline), 0.0)
      << "the timeline after Ctrl+Z differs from the one before the drag";
  // The demo differs from the last save: the title carries the mark.
  EXPECT_TRUE(editor.WaitForTitle(
      [](const std::string& title) { return title == "Undo: Move effect IEffect0 *"; }));
  EXPECT_EQ(SaveAs(editor, work.Path(), "undone.dem", 9), beforeDrag);

  // Ctrl+Y: moved again, and saved as after the drag.
  editor.Key("ctrl+y");
  const Image redone = steps.Step("04_ctrl_y", kTimeline);
  EXPECT_EQ(DifferingShare(redone, dragged, kTimeline), 0.0)
      << "the timeline after Ctrl+Y differs from the one after the drag";
  EXPECT_TRUE(editor.WaitForTitle(
      [](const std::string& title) { return title == "Redo: Move effect IEffect0 *"; }));
  EXPECT_EQ(SaveAs(editor, work.Path(), "redone.dem", 10), afterDrag);

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

// A save past the program's file-size limit is a failed save like any
// other: the editor says "Could not save demo.dem" and lives on, the
// document on disk is the one it loaded and no "demo.dem.saving" stays
// beside it; once the limit is raised, the next save holds the edit made
// before the failed one.
TEST_F(UndoWindowTest, ASavePastTheFileSizeLimitFailsAndTheEditsStay) {
  const int cameraRow = EffectClassRow("Mosa::CEffectCamera");
  ASSERT_GE(cameraRow, 0);
  TempFolder work;
  // A document of 300 KB (a long string parameter) under a limit of 256 KiB,
  // which the program's own output stays well within.
  constexpr uint64_t kLimit = 256 << 10;
  std::string loaded;
  {
    Orka::App::CBuilderSet builders;
    CDemo demo;
    IEffect* replay = demo.AddEffect("Mosa::CEffectDrawGroup", "replay", "main", 0.0, 1.0, 7);
    ASSERT_NE(replay, nullptr);
    replay->Orka::Patterns::CParametrizableAgregation<std::string>::SetValue(
        "group_id", std::string(300000, 'x'));
    std::ostringstream bytes(std::ios::binary);
    ASSERT_TRUE(WriteDemoDocument(bytes, demo));
    loaded = bytes.str();
    Orka::Patterns::ClearObjects();
  }
  ASSERT_GT(loaded.size(), kLimit);
  std::ofstream(work.File("demo.dem"), std::ios::binary) << loaded;

  EditorSession editor(display->Display(), screen.get(), work.Path(), {"--edit", "--windowed"},
                       kLimit);
  ASSERT_TRUE(editor.Started());
  ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();
  ASSERT_FALSE(editor.Settle().argb.empty()) << "the editor does not take clicks";

  // A camera clicked into the top row, then "Save Demo".
  editor.Click(Row(0.0f, 0.05f, cameraRow));
  editor.Click(Place{0.40f, RowY(0)});
  ASSERT_FALSE(editor.Settle().argb.empty());
  editor.Click(kFileTab);
  editor.Click(kSaveDemo);
  ASSERT_TRUE(editor.DismissMessage(kShots, "10_save_past_the_limit"))
      << "no message box after the save; the program "
      << (editor.Program().Running() ? "runs" : "ended") << "\n"
      << editor.Program().ErrSoFar();
  EXPECT_TRUE(editor.Program().Running());
  EXPECT_NE(editor.Program().ErrSoFar().find("Could not save demo.dem: File too large"),
            std::string::npos)
      << editor.Program().ErrSoFar();
  EXPECT_EQ(FileBytes(work.File("demo.dem")), loaded);
  EXPECT_FALSE(std::filesystem::exists(work.File("demo.dem.saving")));

  // The limit raised, the same save holds the camera.
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(prlimit(editor.Program().Pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
  editor.Click(kFileTab);
  editor.Click(kSaveDemo);
  const auto deadline = Clock::now() + std::chrono::seconds(int(kEditorDeadline));
  while (FileBytes(work.File("demo.dem")) == loaded && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string saved = FileBytes(work.File("demo.dem"));
  EXPECT_NE(saved.find("Mosa::CEffectCamera"), std::string::npos) << "the edit was lost";
  EXPECT_NE(saved.find(std::string(300000, 'x')), std::string::npos);

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

}  // namespace
}  // namespace Mosa::Testing
